#include "service/SchemaBuilder.h"

#include "service/MonthRange.h"
#include "service/SqlDialect.h"
#include "service/SqlRun.h"

#include <QSqlRecord>

SchemaBuilder::SchemaBuilder(const QSqlDatabase &db, const SqlDialect &dialect) : m_db(db), m_dialect(dialect)
{
    for (const QString &table : m_db.tables(QSql::Tables))
        m_tables.insert(table.toLower());
}

bool SchemaBuilder::run(const QString &statement, QString *error)
{
    if (RunStatement(m_db, statement, error))
        return true;
    if (error)
        *error = statement + QStringLiteral(": ") + *error;
    return false;
}

bool SchemaBuilder::createBaseTables(QString *error)
{
    for (const TableSpec &spec : SchemaTables())
        if (!spec.isMonthly() && !ensureTable(spec, spec.name, error))
            return false;
    return true;
}

bool SchemaBuilder::createMonthTables(const QString &first, const QString &last, QString *error, Existing existing)
{
    for (const QString &month : MonthsFromTo(first, last)) {
        for (const TableSpec &spec : SchemaTables()) {
            if (!spec.isMonthly())
                continue;
            const QString name = spec.nameFor(month);
            if (existing == Existing::Skip && m_tables.contains(name.toLower()))
                continue;
            if (!ensureTable(spec, name, error))
                return false;
        }
    }
    return true;
}

bool SchemaBuilder::hasMonthTables(const QString &yearMonth) const
{
    for (const TableSpec &spec : SchemaTables())
        if (spec.isMonthly() && !m_tables.contains(spec.nameFor(yearMonth).toLower()))
            return false;
    return true;
}

bool SchemaBuilder::ensureTable(const TableSpec &spec, const QString &tableName, QString *error)
{
    const bool existed = m_tables.contains(tableName.toLower());
    if (existed && !addMissingColumns(spec, tableName, error))
        return false;
    // "if not exists" keeps an existing table and its indexes; missing indexes are added.
    for (const QString &statement : m_dialect.createTable(spec, tableName))
        if (!run(statement, error))
            return false;
    m_tables.insert(tableName.toLower());
    return true;
}

bool SchemaBuilder::addMissingColumns(const TableSpec &spec, const QString &tableName, QString *error)
{
    const QSqlRecord existing = m_db.record(tableName);
    for (const ColumnSpec &column : spec.columns)
        if (existing.indexOf(column.name) < 0 && !run(m_dialect.addColumn(tableName, column), error))
            return false;
    return true;
}
