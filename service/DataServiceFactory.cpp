#include "service/DataServiceFactory.h"

#include "service/MonthRange.h"
#include "service/ServiceClock.h"
#include "service/SqlDataService.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <memory>

namespace {

struct Releaser {
    void operator()(HalvaneMIS_TLB::ICoorDisp *service) const { service->Release(); }
};
using ServicePtr = std::unique_ptr<SqlDataService, Releaser>;

bool checkOptions(const DataServiceOptions &options, QString *error)
{
    if (!options.today.isEmpty() && !DateFromDigits(options.today).isValid())
        *error = QStringLiteral("the date to pin is not a date YYYYMMDD: %1").arg(options.today);
    else if (!options.goLiveMonth.isEmpty() && !IsYearMonth(options.goLiveMonth))
        *error = QStringLiteral("the go-live month is not a month YYYYMM: %1").arg(options.goLiveMonth);
    else if (options.demoScale < 1)
        *error = QStringLiteral("the demo scale must be 1 or more");
    else if (options.demoMonthsBack < 0 || options.demoMonthsBack > 600)
        *error = QStringLiteral("the demo's months back must lie between 0 and 600");
    else
        return true;
    return false;
}

// The connection the options name; a SQLite file's folder is created when missing.
bool connectionOf(const DataServiceOptions &options, DatabaseConnection *connection, QString *error)
{
    QString url = options.databaseUrl.trimmed();
    if (url.isEmpty()) {
        if (!options.demo) {
            *error = QStringLiteral("no database given (sqlite:PATH, postgresql://…, odbc:…)");
            return false;
        }
        url = QStringLiteral("sqlite:") + DefaultDemoDatabasePath();
    }
    if (!ParseDatabaseUrl(url, connection, error))
        return false;
    if (!options.dialect.isEmpty() && !IsKnownDialect(options.dialect)) {
        *error = QStringLiteral("unknown dialect \"%1\": use SQLSERVER, DB2, ORACLE, POSTGRESQL or SQLITE").arg(options.dialect);
        return false;
    }
    if (connection->driver != QLatin1String("QSQLITE"))
        return true;
    const QString folder = QFileInfo(connection->databaseName).absolutePath();
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("cannot create the folder %1").arg(folder);
        return false;
    }
    return true;
}

} // namespace

QString DefaultDemoDatabasePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/goodsback-demo.sqlite");
}

HalvaneMIS_TLB::ICoorDisp *OpenDataService(const DataServiceOptions &options, QString *error)
{
    QString ignored;
    QString &why = error ? *error : ignored;
    ServiceOpenSettings settings;
    if (!checkOptions(options, &why) || !connectionOf(options, &settings.connection, &why))
        return nullptr;
    settings.dialect = options.dialect;
    ServicePtr service(new SqlDataService);
    settings.today = options.today;
    settings.goLiveMonth = options.goLiveMonth;
    settings.demo = options.demo;
    settings.demoScale = options.demoScale;
    settings.demoMonthsBack = options.demoMonthsBack;
    if (!service->open(settings, &why))
        return nullptr;
    if (!options.sqlLogFile.isEmpty() && !service->setStatementLog(options.sqlLogFile, &why)) {
        why = QStringLiteral("cannot write the statement log %1: %2").arg(options.sqlLogFile, why);
        return nullptr;
    }
    return service.release();
}
