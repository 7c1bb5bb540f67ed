// How a command signs its operator in: the code from --operator (else
// GOODSBACK_OPERATOR), the password from GOODSBACK_PASSWORD, the first line
// of --password-file, or a prompt on the terminal that does not echo. A
// password never travels on the command line. A demo database's operators
// need none.
#pragma once

#include <QString>

#include <optional>

class DataServiceClient;
struct DataServiceOptions;

// The operator code a command acts as: `typed` when --operator was given,
// else GOODSBACK_OPERATOR, else `fallback`.
QString CommandOperatorCode(const QString &typed, bool given, const QString &fallback);

// The password from the environment, the file or the terminal (`prompt`
// shown there; `confirm` asks twice); none with *error saying where a
// password may come from.
std::optional<QString> ReadCommandPassword(const QString &passwordFile, const QString &prompt, bool confirm,
                                           QString *error);
// The new password of `goodsback operator add|passwd`: GOODSBACK_NEW_PASSWORD,
// --new-password-file, or asked twice on the terminal.
std::optional<QString> ReadNewOperatorPassword(const QString &passwordFile, const QString &code, QString *error);

struct CommandSignIn {
    int code = 0;    // kDone, kRefused (wrong code or password, disabled) or kFailed
    QString message; // why, when not kDone
    QString operatorCode; // who signed in (with --bind-operator, the login's operator)
    bool demo = false;
};

// Signs `operatorCode` in on the client's data service with the password of
// `service.passwordFile`, GOODSBACK_PASSWORD or the terminal; with
// `service.bindOperator`, the operator bound to the database login instead.
// A wrong code or password is answered after a pause (longer for each
// further try on a terminal) with one message that does not say which was
// wrong. A service that keeps no operators' passwords (a test double) admits
// everyone.
CommandSignIn SignInCommandOperator(const DataServiceClient &client, const QString &operatorCode,
                                    const DataServiceOptions &service);
