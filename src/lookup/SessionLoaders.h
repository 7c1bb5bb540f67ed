// The sessions the forms and commands load, each by its name: which values a
// form needs is said here once, and so is the rule that only the head office
// may use the entry form and the bill search.
#pragma once

#include "lookup/SessionParams.h"

#include <QString>

class ClientDataSet;
class DataServiceClient;

struct SessionOutcome {
    enum class Status {
        Loaded,
        Failed,  // the service failed or a parameter is missing or bad
        Refused, // loaded, but this unit may not use the form
    };
    Status status = Status::Loaded;
    QString message; // why, when not Loaded

    bool loaded() const { return status == Status::Loaded; }
};

// A named loader: fills the fields of `params` its form needs (the caller sets
// OperatorCode first), the service's answers going to `scratch`.
using SessionLoader = SessionOutcome (*)(const DataServiceClient &client, const QString &databaseType,
                                         ClientDataSet &scratch, SessionParams &params);

// The entry form's session (also the import command's): the current
// year-month and date, the operator's name, the unit type and the chain code.
// Refused for a unit that is not the head office.
SessionOutcome LoadEntrySession(const DataServiceClient &client, const QString &databaseType, ClientDataSet &scratch,
                                SessionParams &params);

// The bill search's session: the go-live month, the current year-month, date
// and time, the operator's name and the unit type. Refused for a unit that is
// not the head office.
SessionOutcome LoadBillSearchSession(const DataServiceClient &client, const QString &databaseType,
                                     ClientDataSet &scratch, SessionParams &params);

// The settings browser's session: the bill search's values, for every unit.
SessionOutcome LoadBrowserSession(const DataServiceClient &client, const QString &databaseType,
                                  ClientDataSet &scratch, SessionParams &params);
