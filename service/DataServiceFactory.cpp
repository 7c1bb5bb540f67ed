/*
 * Turns DataServiceOptions into an open SQL data service. checkOptions validates the date, month
 * and demo values first. connectionOf then picks the URL (falling back to the default demo file),
 * parses it, checks the dialect name, and for SQLite checks the folder and, when required, the
 * file. OpenDataService copies the options into the service's settings, starts the statement log
 * if asked, and opens the service. A failure at any step returns null with its message, and the
 * caller owns a returned service and ends it with Release.
 */
#include "service/DataServiceFactory.h"

#include "service/MonthRange.h"
#include "service/ServiceClock.h"
#include "service/SqlDataService.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <memory>

namespace {

// Lets a unique_ptr end the service through Release, so any early return in OpenDataService frees
// the service it created.
struct Releaser {
    void operator()(HalvaneMIS_TLB::ICoorDisp *service) const { service->Release(); }
};
using ServicePtr = std::unique_ptr<SqlDataService, Releaser>;

// Only the first failing check writes `error`. For example, a demoMonthsBack of 601 is refused
// even when every other option is valid.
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

// The connection the options name. A SQLite file's folder must exist (only
// the demo's own folder is created), and a file that must be set up already
// must exist.
bool connectionOf(const DataServiceOptions &options, DatabaseConnection *connection, QString *error)
{
    QString url = options.databaseUrl.trimmed();
    // True only when no URL was given and the demo is asked for; only this case may create the
    // folder below.
    const bool defaultDemo = url.isEmpty() && options.demo;
    if (url.isEmpty()) {
        if (!options.demo) {
            *error = QStringLiteral("no database given (sqlite:PATH, postgresql://…, odbc:…)");
            return false;
        }
        url = QStringLiteral("sqlite:") + DefaultDemoDatabasePath();
    }
    if (!ParseDatabaseUrl(url, connection, error))
        return false;
    // The dialect name is checked after the URL parse, so a bad URL is reported before a bad
    // dialect.
    if (!options.dialect.isEmpty() && !IsKnownDialect(options.dialect)) {
        *error = QStringLiteral("unknown dialect \"%1\": use SQLSERVER, DB2, ORACLE, POSTGRESQL or SQLITE").arg(options.dialect);
        return false;
    }
    // Only SQLite gets the folder and file checks; other drivers are checked when the service
    // opens.
    if (connection->driver != QLatin1String("QSQLITE"))
        return true;
    const QFileInfo file(connection->databaseName);
    const QString folder = file.absolutePath();
    if (defaultDemo && !QDir().mkpath(folder)) {
        *error = QStringLiteral("cannot create the folder %1").arg(folder);
        return false;
    }
    if (!QFileInfo(folder).isDir()) {
        *error = QStringLiteral("the folder %1 does not exist (the database file %2 would go there)")
                     .arg(folder, connection->databaseName);
        return false;
    }
    // A read-only service must also find an existing file, since it cannot set one up.
    if ((options.requireInitialised || options.readOnly) && !file.exists()) {
        *error = QStringLiteral("the database file %1 does not exist. Create it with: goodsback init --database %2 "
                                "--operator CODE --operator-name NAME [--unit-type 00]  (or try the demo database: "
                                "goodsback --demo)")
                     .arg(connection->databaseName, connection->display);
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
    // Lets callers pass a null `error`; the messages then go to a local string and are dropped.
    QString &why = error ? *error : ignored;
    ServiceOpenSettings settings;
    if (!checkOptions(options, &why) || !connectionOf(options, &settings.connection, &why))
        return nullptr;
    settings.dialect = options.dialect;
    ServicePtr service(new SqlDataService);
    settings.today = options.today;
    settings.goLiveMonth = options.goLiveMonth;
    settings.demo = options.demo;
    settings.requireInitialised = options.requireInitialised || options.readOnly;
    settings.readOnly = options.readOnly;
    settings.initialise = options.initialise;
    settings.demoScale = options.demoScale;
    settings.demoMonthsBack = options.demoMonthsBack;
    // The log first, so that what the opening creates (tables, indexes) is in it too.
    if (!options.sqlLogFile.isEmpty() && !service->setStatementLog(options.sqlLogFile, &why)) {
        why = QStringLiteral("cannot write the statement log %1: %2").arg(options.sqlLogFile, why);
        return nullptr;
    }
    if (!service->open(settings, &why))
        return nullptr;
    // Hands ownership to the caller, who must end the service with Release.
    return service.release();
}
