#include "service/SqlDialect.h"

namespace {

class SqliteDialect final : public SqlDialect {
public:
    QString name() const override { return QStringLiteral("SQLITE"); }
    QString driver() const override { return QStringLiteral("QSQLITE"); }
    // A second connection writing at the same moment waits instead of failing at once.
    QString connectOptions() const override { return QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"); }
    QString columnType(const ColumnSpec &column) const override
    {
        switch (column.type) {
        case ColumnType::Integer: return QStringLiteral("integer");
        case ColumnType::Real: return QStringLiteral("real");
        case ColumnType::Text: break;
        }
        return QStringLiteral("varchar(%1)").arg(column.size);
    }
    QString nowStatement() const override
    {
        return QStringLiteral("select strftime('%Y-%m-%d %H:%M:%S','now','localtime')");
    }
    // Takes the write lock at once, so that two writers queue up behind the
    // busy timeout instead of deadlocking on a lock upgrade.
    QString beginStatement() const override { return QStringLiteral("begin immediate"); }
};

class PostgresDialect final : public SqlDialect {
public:
    QString name() const override { return QStringLiteral("POSTGRESQL"); }
    QString driver() const override { return QStringLiteral("QPSQL"); }
    QString columnType(const ColumnSpec &column) const override
    {
        switch (column.type) {
        case ColumnType::Integer: return QStringLiteral("integer");
        case ColumnType::Real: return QStringLiteral("double precision");
        case ColumnType::Text: break;
        }
        return QStringLiteral("varchar(%1)").arg(column.size);
    }
    QString nowStatement() const override
    {
        return QStringLiteral("select to_char(localtimestamp,'YYYY-MM-DD HH24:MI:SS')");
    }
};

QString indexName(const QString &tableName, const IndexSpec &index)
{
    return (index.unique ? QStringLiteral("ux_") : QStringLiteral("ix_")) + tableName + QLatin1Char('_')
        + index.columns.join(QLatin1Char('_'));
}

} // namespace

QString SqlDialect::columnDefinition(const ColumnSpec &column, bool keyColumn) const
{
    const QString defaultValue = column.type == ColumnType::Text ? QStringLiteral("''") : QStringLiteral("0");
    return column.name + QLatin1Char(' ') + columnType(column) + (keyColumn ? QStringLiteral(" not null") : QString())
        + QStringLiteral(" default ") + defaultValue;
}

QStringList SqlDialect::createTable(const TableSpec &table, const QString &tableName) const
{
    QStringList parts;
    for (const ColumnSpec &c : table.columns)
        parts.append(columnDefinition(c, table.primaryKey.contains(c.name)));
    if (!table.primaryKey.isEmpty())
        parts.append(QStringLiteral("primary key (") + table.primaryKey.join(QLatin1Char(',')) + QLatin1Char(')'));
    QStringList statements{QStringLiteral("create table if not exists ") + tableName + QStringLiteral(" (")
                           + parts.join(QStringLiteral(", ")) + QLatin1Char(')')};
    for (const IndexSpec &index : table.indexes)
        statements.append(QStringLiteral("create ") + (index.unique ? QStringLiteral("unique ") : QString())
                          + QStringLiteral("index if not exists ") + indexName(tableName, index)
                          + QStringLiteral(" on ") + tableName + QStringLiteral(" (")
                          + index.columns.join(QLatin1Char(',')) + QLatin1Char(')'));
    return statements;
}

QString SqlDialect::addColumn(const QString &tableName, const ColumnSpec &column) const
{
    return QStringLiteral("alter table ") + tableName + QStringLiteral(" add column ") + columnDefinition(column, false);
}

std::unique_ptr<SqlDialect> MakeSqliteDialect()
{
    return std::make_unique<SqliteDialect>();
}

std::unique_ptr<SqlDialect> MakePostgresDialect()
{
    return std::make_unique<PostgresDialect>();
}
