// The session a command works in, loaded as the forms load it, with the
// command line's verdict on what went wrong.
#pragma once

#include "lookup/SessionLoaders.h"
#include "lookup/SessionParams.h"

#include <QString>

class DataServiceClient;
struct DataServiceOptions;

struct SessionLoad {
    int code = 0;    // kDone, kRefused (an unknown operator, a unit the form refuses) or kFailed
    QString message; // why, when not kDone
};

// Signs the operator (session.OperatorCode) in as `service` says (a
// password, or the database login's operator, who then becomes
// session.OperatorCode), then loads
// `session` with the form's named `loader`. The
// forms only say that the operator's name could not be read; a command tells
// an operator the database does not know (a mistyped --operator, refused)
// from a data service that failed.
SessionLoad LoadCommandSession(const DataServiceClient &client, const QString &databaseType, SessionLoader loader,
                               SessionParams &session, const DataServiceOptions &service);
