#include "ServiceOptions.h"

ServiceOptions::ServiceOptions(const QString &todayHelp)
    : database(QStringLiteral("database"), QStringLiteral("The database (sqlite:PATH, postgresql://…, odbc:…)."),
               QStringLiteral("url")),
      dialect(QStringLiteral("dialect"), QStringLiteral("SQL dialect behind odbc:."), QStringLiteral("name")),
      today(QStringLiteral("today"), todayHelp, QStringLiteral("YYYYMMDD")),
      sqlLog(QStringLiteral("sql-log"), QStringLiteral("Log every data-service call to this file."),
             QStringLiteral("file"))
{
}

void ServiceOptions::read(const QCommandLineParser &parser, DataServiceOptions *options) const
{
    options->databaseUrl = parser.value(database).trimmed();
    options->dialect = parser.value(dialect).toUpper();
    options->today = parser.value(today);
    options->sqlLogFile = parser.value(sqlLog);
}
