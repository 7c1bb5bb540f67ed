/*
 * Brings a database up to SchemaTables(). Missing tables are created through the dialect's
 * statements and missing columns are added to existing tables. A PostgreSQL login without CREATE
 * rights gets its month tables from the roles' function instead. m_tables is filled once from the
 * connection and extended as this class creates tables, and every existence check reads it. Each
 * statement goes through run(), which logs it and turns an engine failure into the error text.
 */
#include "service/SchemaBuilder.h"

#include "service/MonthRange.h"
#include "service/PostgresRoles.h"
#include "service/SqlDialect.h"
#include "service/SqlRun.h"

#include "service/StatementLog.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

SchemaBuilder::SchemaBuilder(const QSqlDatabase &db, const SqlDialect &dialect, StatementLog *log)
    : m_db(db), m_dialect(dialect), m_log(log)
{
    // Names are lower-cased so that later lookups do not depend on how the engine reports their
    // case.
    for (const QString &table : m_db.tables(QSql::Tables))
        m_tables.insert(table.toLower());
}

bool SchemaBuilder::run(const QString &statement, QString *error, const QString &argument)
{
    LogEntry entry;
    entry.at = QDateTime::currentDateTime();
    entry.operation = QStringLiteral("Schema");
    entry.argument = argument;
    entry.statements = {statement};
    QElapsedTimer timer;
    timer.start();
    QSqlQuery query(m_db);
    bool ok = false;
    // Only a non-empty argument is bound, as the single positional value. An empty one runs the
    // statement unprepared, so a statement with a placeholder needs a non-empty argument.
    if (argument.isEmpty()) {
        ok = query.exec(statement);
    } else {
        query.prepare(statement);
        query.addBindValue(argument);
        ok = query.exec();
    }
    entry.ok = ok;
    entry.elapsedMs = timer.elapsed();
    if (ok)
        entry.outcome = QStringLiteral("ok");
    else
        entry.errors = EngineMessages(query.lastError());
    // The entry is built and timed whether or not a log is enabled. Only writing it depends on the
    // log.
    if (m_log && m_log->enabled())
        m_log->write(entry);
    // The error reads as the failing statement followed by the engine's messages joined with
    // spaces.
    if (!ok && error)
        *error = statement + QStringLiteral(": ") + entry.errors.join(QLatin1Char(' '));
    return ok;
}

bool SchemaBuilder::createBaseTables(QString *error, Existing existing)
{
    for (const TableSchema &table : SchemaTables()) {
        // With Skip, an existing table is left alone. With Complete, ensureTable still adds its
        // missing columns and indexes.
        if (table.isMonthly() || (existing == Existing::Skip && m_tables.contains(table.name.toLower())))
            continue;
        if (!ensureTable(table, table.name, error))
            return false;
    }
    return true;
}

bool SchemaBuilder::mustUseMonthFunction() const
{
    // A PostgreSQL login without the right to create tables (a clerk's or a
    // viewer's role) has a new month's tables made by the roles' function.
    if (m_dialect.name() != QLatin1String("POSTGRESQL"))
        return false;
    QSqlQuery query(m_db);
    // True only when the current schema denies CREATE and the function exists. A failed query or a
    // missing row gives false, and the tables are then made directly.
    return query.exec(QStringLiteral("select not has_schema_privilege(current_schema(), 'CREATE') and "
                                     "to_regprocedure('%1(text)') is not null")
                          .arg(QLatin1String(kMonthTablesFunction)))
        && query.next() && query.value(0).toBool();
}

bool SchemaBuilder::createMonthTables(const QString &first, const QString &last, QString *error, Existing existing)
{
    if (mustUseMonthFunction()) {
        // A month whose tables are all in m_tables is skipped. For each other month the function
        // runs once with the YYYYMM text bound.
        for (const QString &month : MonthsFromTo(first, last))
            if (!hasMonthTables(month)
                && !run(QStringLiteral("select %1(?)").arg(QLatin1String(kMonthTablesFunction)), error, month))
                return false;
        return true;
    }
    for (const QString &month : MonthsFromTo(first, last)) {
        for (const TableSchema &table : SchemaTables()) {
            if (!table.isMonthly())
                continue;
            const QString name = table.nameFor(month);
            if (existing == Existing::Skip && m_tables.contains(name.toLower()))
                continue;
            if (!ensureTable(table, name, error))
                return false;
        }
    }
    return true;
}

bool SchemaBuilder::hasMonthTables(const QString &yearMonth) const
{
    // A month counts as present only when every monthly table exists under that month's name.
    for (const TableSchema &table : SchemaTables())
        if (table.isMonthly() && !m_tables.contains(table.nameFor(yearMonth).toLower()))
            return false;
    return true;
}

bool SchemaBuilder::hasAllTables(const QString &first, const QString &last) const
{
    for (const TableSchema &table : SchemaTables())
        if (!table.isMonthly() && !m_tables.contains(table.name.toLower()))
            return false;
    for (const QString &month : MonthsFromTo(first, last))
        if (!hasMonthTables(month))
            return false;
    return true;
}

QString SchemaBuilder::storedFingerprint() const
{
    // A database without the version table has no fingerprint. The empty result never equals
    // SchemaFingerprint(), so storeFingerprint writes the row.
    if (!m_tables.contains(QString::fromLatin1(kSchemaVersionTable)))
        return QString();
    QSqlQuery query(m_db);
    // Only the first row is read, with surrounding spaces dropped before comparing.
    if (!query.exec(QStringLiteral("select f_version from ") + QLatin1String(kSchemaVersionTable)) || !query.next())
        return QString();
    return query.value(0).toString().trimmed();
}

bool SchemaBuilder::storeFingerprint(QString *error)
{
    // Nothing to write when it is stored already: a login that may only
    // create a new month's tables need not write here.
    if (storedFingerprint() == SchemaFingerprint())
        return true;
    // The table is emptied before the insert, so it holds a single row afterwards.
    const QString table = QString::fromLatin1(kSchemaVersionTable);
    return run(QStringLiteral("delete from ") + table, error)
        && run(QStringLiteral("insert into %1 (f_version) values (?)").arg(table), error, SchemaFingerprint());
}

bool SchemaBuilder::ensureTable(const TableSchema &table, const QString &tableName, QString *error)
{
    // An existing table gets its missing columns first. On an engine with "if not exists", the
    // create statements still run afterwards so that missing indexes appear.
    const bool existed = m_tables.contains(tableName.toLower());
    if (existed && !addMissingColumns(table, tableName, error))
        return false;
    // "if not exists" keeps an existing table and its indexes; missing indexes
    // are added. An engine without it gets the statements for a new table only.
    if (existed && !m_dialect.hasIfNotExists())
        return true;
    // The dialect may give several statements, such as the table and then its indexes. The first
    // failure stops the rest.
    for (const QString &statement : m_dialect.createTable(table, tableName))
        if (!run(statement, error))
            return false;
    m_tables.insert(tableName.toLower());
    return true;
}

bool SchemaBuilder::addMissingColumns(const TableSchema &table, const QString &tableName, QString *error)
{
    // Engines fold unquoted names differently (PostgreSQL to lower case):
    // columns are compared without regard to case.
    const QSqlRecord existing = m_db.record(tableName.toLower());
    QSet<QString> present;
    for (int i = 0; i < existing.count(); ++i)
        present.insert(existing.fieldName(i).toLower());
    // Only absent columns are added. A column that exists with another type or size is kept as it
    // is.
    for (const ColumnSchema &column : table.columns)
        if (!present.contains(column.name.toLower()) && !run(m_dialect.addColumn(tableName, column), error))
            return false;
    return true;
}
