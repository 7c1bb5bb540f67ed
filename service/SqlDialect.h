// What differs between database engines on the service side: the QtSql
// driver, column types, the clock statement and how a write transaction
// begins. DDL for the schema description is built here, per engine.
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
    virtual QString driver() const = 0;
    virtual QString connectOptions() const { return QString(); }
    virtual QString columnType(const ColumnSpec &column) const = 0;
    // One row, one column: the engine's local date and time as "yyyy-MM-dd HH:mm:ss".
    virtual QString nowStatement() const = 0;
    // Starts a transaction that will write.
    virtual QString beginStatement() const { return QStringLiteral("begin"); }

    // "create table" for `table` under `tableName`, then its indexes; every
    // statement leaves an existing object alone.
    QStringList createTable(const TableSpec &table, const QString &tableName) const;
    QString addColumn(const QString &tableName, const ColumnSpec &column) const;

private:
    QString columnDefinition(const ColumnSpec &column, bool keyColumn) const;
};

std::unique_ptr<SqlDialect> MakeSqliteDialect();
std::unique_ptr<SqlDialect> MakePostgresDialect();
