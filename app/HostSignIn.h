// The host's sign-in on a database it has just opened: a demo database's
// operator goes straight in; anyone else answers the 登录 dialog.
#pragma once

#include "HostSession.h"
#include "dataservice/HalvaneMIS_TLB.h"

#include <QString>

#include <optional>

class QWidget;

// The operator who signed in on `service` (`code` offered), or none when the
// dialog was cancelled or, with `bindOperator`, the login is bound to no
// operator (*error says why). A service that keeps no passwords admits `code`.
std::optional<HostOperator> SignInOnService(HalvaneMIS_TLB::ICoorDisp *service, const QString &code, bool bindOperator,
                                            QWidget *parent, QString *error);
