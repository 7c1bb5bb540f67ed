// The database a service opens, as the host names it on its command line:
//   sqlite:PATH
//   postgresql://user:password@host:port/dbname?key=value   (or postgres://)
//   postgresql:host=... port=... dbname=... user=...        (libpq key=value form)
//   odbc:DSN=...;UID=...  or  odbc:Driver={...};Server=...  or  odbc:DSN-NAME
#pragma once

#include <QSqlDatabase>
#include <QString>

struct DatabaseConnection {
    QString driver;        // the QtSql driver: QSQLITE, QPSQL, QODBC
    QString databaseName;  // the file, the database, or the ODBC connection string / DSN
    QString hostName;
    int port = -1;
    QString userName;
    QString password;
    QString connectOptions; // further driver options
    // The SQL dialect of the engine ("SQLITE", "POSTGRESQL"); empty for ODBC,
    // where the engine behind the connection decides it.
    QString dialect;
    // The connection as it may be shown and logged: never the password.
    QString display;
};

// Adds a Qt SQL connection named `connectionName` with the connection's
// driver and parameters, not yet opened; invalid when the driver is missing.
QSqlDatabase AddDatabaseConnection(const DatabaseConnection &connection, const QString &connectionName);

// Reads `url` into `out`; on failure says why in *error (the password never
// appears in it).
bool ParseDatabaseUrl(const QString &url, DatabaseConnection *out, QString *error);

// The dialect name for the engine name an ODBC driver reports (SQL_DBMS_NAME
// such as "Microsoft SQL Server", "DB2/LINUXX8664", "Oracle", "PostgreSQL",
// "SQLite"); empty when the engine is not one the module knows.
QString DialectForEngineName(const QString &engineName);

// True for the dialect names the service can serve.
bool IsKnownDialect(const QString &name);
