/*
 * Reports a connection's Qt driver, engine name and version. SQLite and PostgreSQL drivers name
 * their engine, and each is asked its version by its own statement. Any other driver is probed
 * with a list of engine-specific statements, where the first one that returns a value names the
 * engine. EngineSummary formats the result as one line.
 */
#include "service/EngineInfo.h"

#include "service/SqlDataService.h"

#include <QSqlDriver>
#include <QSqlQuery>

namespace {

QString firstValue(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // A failed statement and an empty result both give an empty text, which callers read as "not
    // this engine".
    if (!query.exec(sql) || !query.next())
        return QString();
    return query.value(0).toString().trimmed();
}

// Behind ODBC the engine is not named by the driver: ask in the ways the
// engines the module serves understand.
EngineInfo describeOdbc(const QSqlDatabase &db, EngineInfo info)
{
    static const struct {
        const char *engine;
        const char *probe;
    } probes[] = {
        {"SQLite", "select sqlite_version()"},
        {"PostgreSQL", "show server_version"},
        {"Microsoft SQL Server", "select serverproperty('ProductVersion')"},
        {"Oracle", "select version from product_component_version where rownum = 1"},
        {"DB2", "select service_level from sysibmadm.env_inst_info"},
    };
    // The probes run in list order; an engine that rejects another engine's syntax fails that
    // query and moves on. When none answers, the engine reads "ODBC" and the version stays empty.
    for (const auto &p : probes) {
        const QString version = firstValue(db, QString::fromLatin1(p.probe));
        if (!version.isEmpty()) {
            info.engine = QString::fromLatin1(p.engine);
            info.version = version;
            return info;
        }
    }
    info.engine = QStringLiteral("ODBC");
    return info;
}

} // namespace

EngineInfo DescribeEngine(const QSqlDatabase &db)
{
    EngineInfo info;
    info.driver = db.driverName();
    // A closed connection is not queried, so only the driver is filled in.
    if (!db.isOpen())
        return info;
    if (info.driver == QLatin1String("QSQLITE")) {
        info.engine = QStringLiteral("SQLite");
        info.version = firstValue(db, QStringLiteral("select sqlite_version()"));
    } else if (info.driver == QLatin1String("QPSQL")) {
        info.engine = QStringLiteral("PostgreSQL");
        info.version = firstValue(db, QStringLiteral("show server_version"));
    } else {
        info = describeOdbc(db, info);
    }
    return info;
}

EngineInfo DescribeServiceEngine(HalvaneMIS_TLB::ICoorDisp *service)
{
    // Services of another implementation yield an empty EngineInfo. The connection is looked up
    // without opening it, so a closed one reports only its driver.
    const auto *sql = dynamic_cast<const SqlDataService *>(service);
    if (!sql)
        return EngineInfo();
    return DescribeEngine(QSqlDatabase::database(sql->connectionName(), false));
}

QString EngineSummary(const EngineInfo &info)
{
    QString text = info.engine.isEmpty() ? QStringLiteral("?") : info.engine;
    if (!info.version.isEmpty())
        text += QLatin1Char(' ') + info.version;
    if (!info.driver.isEmpty())
        text += QStringLiteral(" (%1)").arg(info.driver);
    return text;
}
