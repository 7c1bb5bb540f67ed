// Inserts rows into one table for bulk loading: on SQLite and PostgreSQL a
// hundred rows per prepared INSERT (one round trip for a hundred rows), on
// other engines one row per statement. Empty texts are stored as '' (never
// NULL). A failing statement raises SqlWriteError naming the table and the
// engine's text.
//
// Rows are buffered: finish() sends the last ones, and so does the
// destructor unless an exception is already on its way (then the caller's
// transaction is rolled back anyway); a failure there raises SqlWriteError
// from the destructor.
#pragma once

#include <QSqlDatabase>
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
    ~RowInserter() noexcept(false);
    RowInserter(const RowInserter &) = delete;
    RowInserter &operator=(const RowInserter &) = delete;

    void insert(const QVariantList &values);
    // Sends the rows not sent yet.
    void finish();

private:
    QString statementFor(qsizetype rows) const;
    void send(QSqlQuery &query, qsizetype rows);
    [[noreturn]] void fail(const QSqlQuery &query, const QString &what) const;

    QSqlDatabase m_db;
    QString m_table;
    QStringList m_columnNames;
    qsizetype m_rowsPerStatement = 1;
    QVariantList m_pending; // the buffered rows' values, row after row
    QSqlQuery m_full;       // the statement for a full batch, prepared once
    bool m_fullPrepared = false;
    int m_exceptionsAtStart = 0;
};
