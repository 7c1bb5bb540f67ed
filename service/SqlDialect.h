// What differs between database engines on the service side: column types,
// the clock statement, the session set-up and how a write transaction begins. DDL for the schema description is built here, per engine.
#pragma once

#include "service/SchemaModel.h"

#include <QString>
#include <QStringList>

#include <memory>

class SqlDialect {
public:
    virtual ~SqlDialect() = default;

    // The dialect name GetDatabaseType answers ("SQLITE", "POSTGRESQL").
    virtual QString name() const = 0;
    virtual QString columnType(const ColumnSchema &column) const = 0;
    // One row, one column: the engine's local date and time as "yyyy-MM-dd HH:mm:ss".
    virtual QString nowStatement() const = 0;
    // Starts a transaction that will write; empty: the driver's own
    // transaction calls (ODBC, where a "begin" text would bypass the driver).
    virtual QString beginStatement() const { return m_driverTransactions ? QString() : QStringLiteral("begin"); }
    // Run once on every new connection.
    virtual QStringList sessionStatements() const { return {}; }
    // Run first in a transaction that creates tables, so that two services
    // creating the same month's tables at once wait for each other instead of
    // failing; empty where the transaction itself serialises writers.
    virtual QString schemaLockStatement() const { return QString(); }
    // How a month's bill numbers are held for the saver that has read the
    // month's largest number, until its batch is through, so that other
    // savers of the month queue instead of colliding on the same number.
    enum class MonthHold {
        None,             // not held: a saver that loses tries the next number
        WriteTransaction, // the write transaction is begun before the number is read (SQLite)
        Lock,             // an engine lock, monthLockStatements() and monthUnlockStatement()
    };
    virtual MonthHold monthHold() const { return MonthHold::None; }
    // Run in one transaction of their own: take the lock on the month
    // (YYYYMM), waiting a few seconds at most.
    virtual QStringList monthLockStatements(int /*yearMonth*/) const { return {}; }
    virtual QString monthUnlockStatement(int /*yearMonth*/) const { return QString(); }
    // Whether "create table/index if not exists" is understood.
    virtual bool hasIfNotExists() const { return true; }

    // Transactions through the driver's calls instead of statements.
    void useDriverTransactions() { m_driverTransactions = true; }

    // "create table" for `table` under `tableName`, then its indexes; where
    // the engine knows "if not exists", every statement leaves an existing
    // object alone.
    QStringList createTable(const TableSchema &table, const QString &tableName) const;
    QString addColumn(const QString &tableName, const ColumnSchema &column) const;

protected:
    bool m_driverTransactions = false;

private:
    QString columnDefinition(const ColumnSchema &column, bool keyColumn) const;
};

std::unique_ptr<SqlDialect> MakeSqliteDialect();
std::unique_ptr<SqlDialect> MakePostgresDialect();
// The dialect of a name GetDatabaseType answers ("SQLITE", "POSTGRESQL",
// "SQLSERVER", "DB2", "ORACLE"); null for any other name.
std::unique_ptr<SqlDialect> MakeDialect(const QString &name);
