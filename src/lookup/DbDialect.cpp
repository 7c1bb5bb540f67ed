/*
 * Maps the dialect name the service reports to a Kind and builds each dialect-specific piece of
 * SQL by switching on that Kind. Callers splice the returned text into their statements.
 */
#include "lookup/DbDialect.h"

DbDialect DbDialect::fromName(const QString &name)
{
    static const struct {
        const char *name;
        Kind kind;
    } known[] = {
        {"SQLSERVER", Kind::SqlServer}, {"DB2", Kind::Db2},       {"ORACLE", Kind::Oracle},
        {"POSTGRESQL", Kind::PostgreSql}, {"SQLITE", Kind::Sqlite},
    };
    // Matching is exact and case-sensitive, so "sqlserver" gets Standard; the name is kept as
    // given.
    for (const auto &k : known)
        if (name == QLatin1String(k.name))
            return DbDialect(k.kind, name);
    return DbDialect(Kind::Standard, name);
}

QString DbDialect::topClause(int rows) const
{
    // For example, topClause(10) gives "top 10 ", with its trailing blank, ready to precede the
    // column list.
    return m_kind == Kind::SqlServer ? QStringLiteral("top %1 ").arg(rows) : QString();
}

QString DbDialect::limitClause(int rows) const
{
    switch (m_kind) {
    case Kind::SqlServer: return QString();
    // Only DB2 uses the singular "row"; Oracle and Standard fall through to the plural text below.
    case Kind::Db2: return QStringLiteral(" fetch first %1 row only").arg(rows);
    case Kind::PostgreSql:
    case Kind::Sqlite: return QStringLiteral(" limit %1").arg(rows);
    case Kind::Oracle:
    case Kind::Standard: break;
    }
    return QStringLiteral(" fetch first %1 rows only").arg(rows);
}

QString DbDialect::nullReplace(const QString &expr, const QString &fallback) const
{
    switch (m_kind) {
    case Kind::SqlServer:
    // For example, nullReplace("f_sl", "0") is "isnull(f_sl,0)" here, "nvl(f_sl,0)" on Oracle and
    // "coalesce(f_sl,0)" elsewhere.
    case Kind::Db2: return QStringLiteral("isnull(%1,%2)").arg(expr, fallback);
    case Kind::Oracle: return QStringLiteral("nvl(%1,%2)").arg(expr, fallback);
    case Kind::PostgreSql:
    case Kind::Sqlite:
    case Kind::Standard: break;
    }
    return QStringLiteral("coalesce(%1,%2)").arg(expr, fallback);
}

QString DbDialect::left(const QString &expr, int length) const
{
    switch (m_kind) {
    case Kind::SqlServer:
    case Kind::Db2:
    case Kind::PostgreSql: return QStringLiteral("left(%1,%2)").arg(expr).arg(length);
    case Kind::Oracle:
    case Kind::Sqlite:
    case Kind::Standard: break;
    }
    return QStringLiteral("substr(%1,1,%2)").arg(expr).arg(length);
}

QString DbDialect::nonEmptyText(const QString &expr) const
{
    if (m_kind == Kind::Oracle)
        return expr + QStringLiteral(" is not null");
    return expr + QStringLiteral("<>''");
}
