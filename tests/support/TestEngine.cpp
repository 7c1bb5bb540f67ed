/*
 * Reads the engine from GOODSBACK_TEST_ENGINE, where only "postgresql" in any case selects
 * PostgreSQL. For PostgreSQL runs it also names what blocks the run: a missing server URL or a
 * missing QPSQL driver.
 */
#include "support/TestEngine.h"

#include <QSqlDatabase>

TestEngine CurrentTestEngine()
{
    return qEnvironmentVariable("GOODSBACK_TEST_ENGINE").compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0
        ? TestEngine::Postgres
        : TestEngine::Sqlite;
}

QString TestEngineName()
{
    return OnPostgres() ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
}

QString TestEngineUnavailable()
{
    // SQLite needs nothing from outside, so it is never reported unavailable.
    if (!OnPostgres())
        return QString();
    if (qEnvironmentVariable("GOODSBACK_TEST_PG").trimmed().isEmpty())
        return QStringLiteral("no server (GOODSBACK_TEST_PG is not set; ./test.sh starts one when the "
                              "PostgreSQL binaries are installed)");
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        return QStringLiteral("the Qt driver QPSQL is missing (package libqt6sql6-psql)");
    return QString();
}
