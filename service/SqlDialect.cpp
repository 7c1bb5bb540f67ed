#include "service/SqlDialect.h"

namespace {

class SqliteDialect final : public SqlDialect {
public:
    QString name() const override { return QStringLiteral("SQLITE"); }
    QString columnType(const ColumnSchema &column) const override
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
    QString beginStatement() const override
    {
        return m_driverTransactions ? QString() : QStringLiteral("begin immediate");
    }
    // The write-ahead log lets readers go on while a save writes, and a
    // process killed mid-save leaves the file as before the batch.
    QStringList sessionStatements() const override { return {QStringLiteral("pragma journal_mode=wal")}; }
    // One writer at a time anyway: the saver holds the write lock from its
    // number to its commit, the others wait behind the busy timeout.
    MonthHold monthHold() const override { return m_driverTransactions ? MonthHold::None : MonthHold::WriteTransaction; }
};

class PostgresDialect final : public SqlDialect {
public:
    QString name() const override { return QStringLiteral("POSTGRESQL"); }
    QString columnType(const ColumnSchema &column) const override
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
    // Backslashes in quoted texts are plain characters, whatever the server's
    // default: the module's quoting doubles single quotes only.
    QStringList sessionStatements() const override
    {
        return {QStringLiteral("set standard_conforming_strings = on"),
                QStringLiteral("set client_min_messages = warning")};
    }
    QString schemaLockStatement() const override { return QStringLiteral("select pg_advisory_xact_lock(2005070601)"); }
    // A lock of the session on (bill numbers, month): taken in a transaction
    // of its own so that the wait is bounded; it outlives that transaction
    // and is given back after the save's commit.
    MonthHold monthHold() const override { return MonthHold::Lock; }
    QStringList monthLockStatements(int yearMonth) const override
    {
        return {QStringLiteral("set local lock_timeout = '5s'"),
                QStringLiteral("select pg_advisory_lock(2005070602, %1)").arg(yearMonth)};
    }
    QString monthUnlockStatement(int yearMonth) const override
    {
        return QStringLiteral("select pg_advisory_unlock(2005070602, %1)").arg(yearMonth);
    }
};

// The production engines, reached over ODBC, where the schema is normally
// in place already: these create what is missing without "if not exists".
class ProductionDialect final : public SqlDialect {
public:
    ProductionDialect(QString name, QString integer, QString real, QString text, QString now)
        : m_name(std::move(name)), m_integer(std::move(integer)), m_real(std::move(real)), m_text(std::move(text)),
          m_now(std::move(now))
    {
    }
    QString name() const override { return m_name; }
    QString columnType(const ColumnSchema &column) const override
    {
        switch (column.type) {
        case ColumnType::Integer: return m_integer;
        case ColumnType::Real: return m_real;
        case ColumnType::Text: break;
        }
        return m_text.arg(column.size);
    }
    QString nowStatement() const override { return m_now; }
    bool hasIfNotExists() const override { return false; }

private:
    QString m_name, m_integer, m_real, m_text, m_now;
};

QString indexName(const QString &tableName, const IndexSpec &index)
{
    return (index.unique ? QStringLiteral("ux_") : QStringLiteral("ix_")) + tableName + QLatin1Char('_')
        + index.columns.join(QLatin1Char('_'));
}

} // namespace

QString SqlDialect::columnDefinition(const ColumnSchema &column, bool keyColumn) const
{
    const QString defaultValue = column.type == ColumnType::Text ? QStringLiteral("''") : QStringLiteral("0");
    return column.name + QLatin1Char(' ') + columnType(column) + QStringLiteral(" default ") + defaultValue
        + (keyColumn ? QStringLiteral(" not null") : QString());
}

QStringList SqlDialect::createTable(const TableSchema &table, const QString &tableName) const
{
    QStringList parts;
    for (const ColumnSchema &c : table.columns)
        parts.append(columnDefinition(c, table.primaryKey.contains(c.name)));
    if (!table.primaryKey.isEmpty())
        parts.append(QStringLiteral("primary key (") + table.primaryKey.join(QLatin1Char(',')) + QLatin1Char(')'));
    const QString ifNotExists = hasIfNotExists() ? QStringLiteral("if not exists ") : QString();
    QStringList statements{QStringLiteral("create table ") + ifNotExists + tableName + QStringLiteral(" (")
                           + parts.join(QStringLiteral(", ")) + QLatin1Char(')')};
    for (const IndexSpec &index : table.indexes)
        statements.append(QStringLiteral("create ") + (index.unique ? QStringLiteral("unique ") : QString())
                          + QStringLiteral("index ") + ifNotExists + indexName(tableName, index)
                          + QStringLiteral(" on ") + tableName + QStringLiteral(" (")
                          + index.columns.join(QLatin1Char(',')) + QLatin1Char(')'));
    return statements;
}

QString SqlDialect::addColumn(const QString &tableName, const ColumnSchema &column) const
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

std::unique_ptr<SqlDialect> MakeDialect(const QString &name)
{
    if (name == QLatin1String("SQLITE"))
        return MakeSqliteDialect();
    if (name == QLatin1String("POSTGRESQL"))
        return MakePostgresDialect();
    if (name == QLatin1String("SQLSERVER"))
        return std::make_unique<ProductionDialect>(name, QStringLiteral("int"), QStringLiteral("float"),
                                                   QStringLiteral("varchar(%1)"),
                                                   QStringLiteral("select convert(varchar(19),getdate(),120)"));
    if (name == QLatin1String("DB2"))
        return std::make_unique<ProductionDialect>(
            name, QStringLiteral("integer"), QStringLiteral("double"), QStringLiteral("varchar(%1)"),
            QStringLiteral("select varchar_format(current timestamp,'YYYY-MM-DD HH24:MI:SS') from sysibm.sysdummy1"));
    if (name == QLatin1String("ORACLE"))
        return std::make_unique<ProductionDialect>(name, QStringLiteral("number(10)"), QStringLiteral("binary_double"),
                                                   QStringLiteral("varchar2(%1)"),
                                                   QStringLiteral("select to_char(sysdate,'YYYY-MM-DD HH24:MI:SS') from dual"));
    return nullptr;
}
