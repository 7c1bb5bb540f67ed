// The SQL dialect the data service reports, and the few pieces of statement
// text that differ between dialects: row limits, null replacement, left
// substrings and the test for a non-empty text. Statements that must match the
// established SQL Server and DB2 texts are written out in full by their
// builders; the other dialects compose theirs from these pieces.
#pragma once

#include <QString>

#include <utility>

class DbDialect {
public:
    enum class Kind { SqlServer, Db2, Oracle, PostgreSql, Sqlite, Standard };

    DbDialect() = default;
    // The dialect for the name the service answers ("SQLSERVER", "DB2",
    // "ORACLE", "POSTGRESQL", "SQLITE", compared exactly). Any other name gets
    // standard SQL (coalesce, "fetch first n rows only").
    static DbDialect fromName(const QString &name);

    Kind kind() const { return m_kind; }
    QString name() const { return m_name; }
    bool isSqlServer() const { return m_kind == Kind::SqlServer; }
    bool isDb2() const { return m_kind == Kind::Db2; }

    // "top n " to follow SELECT (or SELECT DISTINCT) on SQL Server, else empty.
    QString topClause(int rows) const;
    // The row limit that ends a statement: " fetch first n row only" (DB2),
    // " fetch first n rows only" (Oracle, standard), " limit n" (PostgreSQL,
    // SQLite); empty on SQL Server, which limits with topClause.
    QString limitClause(int rows) const;
    // `expr`, or `fallback` where it is null: isnull (SQL Server, DB2), nvl
    // (Oracle), coalesce (others).
    QString nullReplace(const QString &expr, const QString &fallback) const;
    // The first `length` characters of `expr`.
    QString left(const QString &expr, int length) const;
    // A condition true when the text `expr` is neither null nor empty. Oracle
    // stores an empty text as null, so "<>''" would never hold there.
    QString nonEmptyText(const QString &expr) const;

private:
    DbDialect(Kind kind, QString name) : m_kind(kind), m_name(std::move(name)) {}

    Kind m_kind = Kind::SqlServer;
    QString m_name = QStringLiteral("SQLSERVER");
};
