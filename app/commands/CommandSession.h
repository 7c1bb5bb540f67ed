// The session a command works in, loaded as the forms load it, with the
// command line's verdict on what went wrong.
#pragma once

#include "lookup/SessionParams.h"

#include <QString>

class ClientDataSet;
class DataServiceClient;

struct SessionLoad {
    int code = 0;    // kDone, kRefused (the operator is unknown) or kFailed
    QString message; // why, when not kDone
};

// Loads the `which` values of `session` (its OperatorCode set). The forms
// only say that the operator's name could not be read; a command tells an
// operator the database does not know (a mistyped --operator, refused) from a
// data service that failed.
SessionLoad LoadCommandSession(const DataServiceClient &client, const QString &databaseType, ClientDataSet &scratch,
                               SessionParams &session, const SessionParamSet &which);
