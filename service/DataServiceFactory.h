// Opens the data service a host hands to the module.
#pragma once

#include "dataservice/HalvaneMIS_TLB.h"
#include "service/DatabaseInit.h"

#include <QString>

#include <optional>

struct DataServiceOptions {
    // "sqlite:PATH" (the embedded default), "postgresql://user:password@host:port/dbname"
    // (or the libpq key=value form after "postgresql:"), "odbc:CONNECTION-STRING".
    QString databaseUrl;
    // States the SQL dialect ("SQLSERVER", "DB2", …) instead of asking the
    // engine behind an ODBC connection.
    QString dialect;
    // Create (when absent) and open the demo database; with no databaseUrl it
    // lies in the user's data folder.
    bool demo = false;
    // Refuse a database that is not set up for the module (no parameters, no
    // operator) or, for SQLite, a file that does not exist; create nothing.
    bool requireInitialised = false;
    // Only read: no table is created (a month without tables has no rows),
    // no schema changed, no row written; a batch is refused. Implies
    // requireInitialised.
    bool readOnly = false;
    // Set the database up for the module: schema, parameters, first operator.
    std::optional<DatabaseInitialisation> initialise;
    // Scales the demo data (1 = the normal demo; larger for benchmarks).
    int demoScale = 1;
    // YYYYMMDD: pins the service's date (the time of day still advances).
    QString today;
    // Every call is appended to this file when it is not empty.
    QString sqlLogFile;
    // A command's --password-file: the operator signs in with its first line.
    QString passwordFile;
    // PostgreSQL: the operator is the one bound to the connection's login.
    bool bindOperator = false;
    // The go-live month for a new, non-demo database (YYYYMM); empty: twelve months back.
    QString goLiveMonth;
    // How many months before the current one the demo's go-live month lies
    // (the demo has bills in every month from then on).
    int demoMonthsBack = 24;
};

// The file of the demo database when no databaseUrl is given.
QString DefaultDemoDatabasePath();

// Opens the service described by `options`. The caller owns the one reference
// the returned object carries (Release() destroys it). On failure returns
// nullptr and sets *error.
HalvaneMIS_TLB::ICoorDisp *OpenDataService(const DataServiceOptions &options, QString *error);
