// What a connection runs on, as the host's "about" box and its connection
// test show it: the Qt SQL driver, the engine's name and its version.
#pragma once

#include "dataservice/HalvaneMIS_TLB.h"

#include <QSqlDatabase>
#include <QString>

struct EngineInfo {
    QString driver;  // QSQLITE, QPSQL, QODBC
    QString engine;  // "SQLite", "PostgreSQL", or the engine behind ODBC
    QString version; // as the engine reports it; empty when it cannot be asked
};

// Asks the open connection `db` for its engine and version.
EngineInfo DescribeEngine(const QSqlDatabase &db);

// Asks the data service's own connection (a service made by OpenDataService).
EngineInfo DescribeServiceEngine(HalvaneMIS_TLB::ICoorDisp *service);

// "SQLite 3.40.1 (QSQLITE)".
QString EngineSummary(const EngineInfo &info);
