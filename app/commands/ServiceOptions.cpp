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

std::optional<DataServiceClient> OpenServiceClient(const DataServiceOptions &options, QString *error)
{
    HalvaneMIS_TLB::ICoorDisp *service = OpenDataService(options, error);
    if (!service)
        return std::nullopt;
    const DataServiceClient client(service);
    service->Release(); // the client holds it now
    return client;
}

int RunOnService(const DataServiceOptions &options, const std::function<int(const DataServiceClient &)> &work,
                 const std::function<int(const QString &)> &fail)
{
    QString error;
    const std::optional<DataServiceClient> client = OpenServiceClient(options, &error);
    if (!client)
        return fail(error);
    try {
        return work(*client);
    } catch (const std::exception &e) {
        return fail(QStringLiteral("the data service failed: %1").arg(QString::fromUtf8(e.what())));
    }
}
