// Creates what the schema description asks for and the database lacks:
// tables, columns added to older tables, indexes. Existing rows and objects
// are left as they are.
#pragma once

#include "service/SchemaModel.h"

#include <QSet>
#include <QSqlDatabase>
#include <QString>

class SqlDialect;
class StatementLog;

class SchemaBuilder {
public:
    // Every statement that changes the schema is written to `log` when given.
    SchemaBuilder(const QSqlDatabase &db, const SqlDialect &dialect, StatementLog *log = nullptr);

    // What to do with a table that exists already.
    enum class Existing { Complete, Skip };

    bool createBaseTables(QString *error, Existing existing = Existing::Complete);
    // The month tables of every month from `first` to `last` (YYYYMM, both included).
    bool createMonthTables(const QString &first, const QString &last, QString *error,
                           Existing existing = Existing::Complete);
    bool hasMonthTables(const QString &yearMonth) const;
    // Whether every plain table and the month tables from `first` to `last` exist.
    bool hasAllTables(const QString &first, const QString &last) const;
    // The schema fingerprint the database was last brought up to; empty when none.
    QString storedFingerprint() const;
    bool storeFingerprint(QString *error);

private:
    bool mustUseMonthFunction() const;
    bool ensureTable(const TableSchema &table, const QString &tableName, QString *error);
    bool addMissingColumns(const TableSchema &table, const QString &tableName, QString *error);
    bool run(const QString &statement, QString *error, const QString &argument = QString());

    QSqlDatabase m_db;
    const SqlDialect &m_dialect;
    StatementLog *m_log = nullptr;
    QSet<QString> m_tables; // existing tables, lower case
};
