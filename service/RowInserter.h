// A prepared INSERT for one table, run once per row; used for bulk loading.
// Empty texts are stored as '' (never NULL).
// A failing row raises SqlWriteError naming the table and the engine's text.
#pragma once

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <stdexcept>

class SqlWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class RowInserter {
public:
    RowInserter(const QSqlDatabase &db, const QString &table, const QStringList &columns);
    void insert(const QVariantList &values);

private:
    [[noreturn]] void fail(const QString &what) const;

    QSqlQuery m_query;
    QString m_table;
    qsizetype m_columns = 0;
};
