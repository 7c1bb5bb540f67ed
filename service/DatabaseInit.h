// Setting up a database of one's own for the module: the system parameters
// it reads and its first operator, written once; and the checks that tell an
// initialised database from an empty, half-made or foreign one.
#pragma once

#include <QSqlDatabase>
#include <QString>

struct DatabaseInitialisation {
    QString operatorCode;
    QString operatorName;
    QString unitType = QStringLiteral("00"); // "00": the head office
    // Also on a database that holds data: adds what is missing, keeps the rows.
    bool force = false;
    // The first operator's password as typed; stored only as its hash (none when empty).
    QString password{};
};

// True when the database has the system parameters the forms need (the unit
// type) and at least one operator.
bool IsInitialised(const QSqlDatabase &db);

// True when the database holds rows in any of the module's tables, or tables
// that are not the module's: initialising it would mix with what is there.
bool HoldsData(const QSqlDatabase &db);

// Writes the system parameters (qyny = goLive when the database has none yet,
// dqny = month, dwlx = the unit type, lxckkc = "0" when absent) and the
// operator, inside the caller's transaction. The tables must exist.
bool WriteInitialRows(const QSqlDatabase &db, const DatabaseInitialisation &init, const QString &goLive,
                      const QString &month, QString *error);

// Why the checks above refuse, in the words the host prints.
QString NotInitialisedMessage(const QString &database);
QString HoldsDataMessage(const QString &database);
