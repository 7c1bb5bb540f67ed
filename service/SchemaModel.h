// The database schema the data service needs, described once: tables, columns,
// keys and indexes. Each engine's dialect turns this description into DDL.
// Month tables are described under the placeholder name "tb000000_..." and
// exist once per month as "tbYYYYMM_...".
#pragma once

#include "common/ReturnSchema.h"

#include <QList>
#include <QString>
#include <QStringList>

enum class ColumnType { Text, Integer, Real };

struct ColumnSchema {
    QString name;
    ColumnType type = ColumnType::Text;
    int size = 0; // text columns: width in GBK bytes
};

struct IndexSpec {
    QStringList columns;
    bool unique = false;
};

struct TableSchema {
    QString name;
    QList<ColumnSchema> columns;
    QStringList primaryKey;
    QList<IndexSpec> indexes;

    bool isMonthly() const;
    // The table's name for `yearMonth` (YYYYMM); plain tables keep their name.
    QString nameFor(const QString &yearMonth) const;
    const ColumnSchema *column(const QString &columnName) const;
};

using ReturnSchema::kSchemaVersionTable;

// Every table of the service: plain tables first, then the month tables.
const QList<TableSchema> &SchemaTables();
// Changes whenever the description of any table, column, key or index does:
// a database whose stored fingerprint equals it lacks at most whole tables.
QString SchemaFingerprint();
const TableSchema *SchemaTable(const QString &name);
// The widest declared size of a text column of that name anywhere in the
// schema (letter case ignored); 0 when no table has such a text column.
int SchemaTextSize(const QString &columnName);
// Month tables are named as the module names them.
using ReturnSchema::MonthTableName;
