/*
 * Manages the operators who may sign in: it adds them, sets passwords, disables them, lists them
 * and binds them to a login. Parsing checks the action, the number of positional arguments and the
 * lengths of the values. OperatorRun::runOn then needs a SqlDataService and the head office unit
 * type. It reads every account first, to decide whether the run may skip signing in and to serve
 * `list`. It then signs the operator in and sends the action to OperatorAccounts. Each result ends
 * through `done` or `list`.
 */
#include "OperatorCommand.h"

#include "CommandLine.h"
#include "CommandSignIn.h"
#include "ServiceOptions.h"

#include "dataservice/ClientDataSet.h"
#include "dataservice/DataServiceClient.h"
#include "service/OperatorChecks.h"
#include "service/SqlDataService.h"

#include <QCommandLineParser>

#include <algorithm>

namespace {

// For `bind`, `name` carries the login; an empty login unbinds.
struct OperatorArguments {
    DataServiceOptions service;
    QString action;     // add, passwd, disable, list
    QString signInCode; // who runs the command
    QString code;       // whom it is about
    QString name;
    QString newPasswordFile;
};

// The accepted action names; the parser checks membership only.
const QStringList &actions()
{
    static const QStringList names{QStringLiteral("add"), QStringLiteral("passwd"), QStringLiteral("disable"),
                                   QStringLiteral("list"), QStringLiteral("bind")};
    return names;
}

// The count includes the action itself: "add CODE NAME" and "bind CODE LOGIN" make 3, "list" makes
// 1 and the rest make 2.
qsizetype positionalCount(const QString &action)
{
    if (action == QLatin1String("add") || action == QLatin1String("bind"))
        return 3;
    if (action == QLatin1String("list"))
        return 1;
    return 2;
}

Parsed parseOperatorArguments(CommandLine &line, const QStringList &arguments, OperatorArguments *parsed,
                              QString *error)
{
    QCommandLineParser &parser = line.parser();
    parser.setApplicationDescription(QStringLiteral(
        "Manages the operators who may sign in (head office only): add CODE NAME, passwd CODE, disable CODE, list, "
        "bind CODE LOGIN (the PostgreSQL login --bind-operator signs in as CODE; \"\" unbinds). "
        "A new password comes from GOODSBACK_NEW_PASSWORD, --new-password-file or the terminal."));
    parser.addPositionalArgument(QStringLiteral("action"), QStringLiteral("add, passwd, disable, list or bind."));
    const ServiceOptions service;
    const QCommandLineOption operatorCode(QStringLiteral("operator"),
                                          QStringLiteral("The operator running the command (default GOODSBACK_OPERATOR, else 001)."),
                                          QStringLiteral("code"));
    const QCommandLineOption newPasswordFile(QStringLiteral("new-password-file"),
                                             QStringLiteral("The new password on this file's first line."),
                                             QStringLiteral("file"));
    line.setOptions(service.all() + service.signIn() + QList<QCommandLineOption>{operatorCode, newPasswordFile});
    if (const Parsed outcome = line.parse(arguments, error, CommandLine::kAnyPositional); outcome != Parsed::Run)
        return outcome;
    service.read(parser, &parsed->service);
    service.readSignIn(parser, &parsed->service);
    parsed->service.requireInitialised = true;
    const QStringList positional = parser.positionalArguments();
    // value() gives an empty string for a missing position, so reading before the count check is
    // harmless.
    parsed->action = positional.value(0);
    parsed->code = positional.value(1).trimmed();
    parsed->name = positional.value(2).trimmed();
    parsed->signInCode = CommandOperatorCode(parser.value(operatorCode).trimmed(), parser.isSet(operatorCode),
                                             QStringLiteral("001"));
    parsed->newPasswordFile = parser.value(newPasswordFile);
    // The first failing check sets the error; with every check passing, the error stays empty and
    // the command runs.
    if (parsed->service.databaseUrl.isEmpty())
        *error = QStringLiteral("operator needs --database URL");
    else if (!actions().contains(parsed->action))
        *error = QStringLiteral("operator needs an action: add CODE NAME, passwd CODE, disable CODE, list or bind CODE LOGIN");
    else if (positional.size() != positionalCount(parsed->action))
        *error = QStringLiteral("operator %1 takes %2").arg(parsed->action,
                                                            parsed->action == QLatin1String("add") ? QStringLiteral("CODE NAME")
                                                            : parsed->action == QLatin1String("bind") ? QStringLiteral("CODE LOGIN")
                                                            : parsed->action == QLatin1String("list") ? QStringLiteral("nothing more")
                                                                                                      : QStringLiteral("CODE"));
    else if (parsed->action != QLatin1String("bind") && parsed->action != QLatin1String("add") && !parsed->name.isEmpty())
        *error = QStringLiteral("unexpected argument: %1").arg(parsed->name);
    else if (const QString tooLong = OperatorValueTooLong(OperatorField::Code, QStringLiteral("CODE"), parsed->code);
             !tooLong.isEmpty())
        *error = tooLong;
    else if (const QString nameTooLong = parsed->action == QLatin1String("add")
                 ? OperatorValueTooLong(OperatorField::Name, QStringLiteral("NAME"), parsed->name)
                 : QString();
             !nameTooLong.isEmpty())
        *error = nameTooLong;
    return error->isEmpty() ? Parsed::Run : Parsed::Error;
}

// Finds the `dwlx` parameter, ignoring case. If the parameters cannot be read or `dwlx` is
// missing, the result is false, so such a database is never treated as the head office.
bool isHeadOffice(const DataServiceClient &client)
{
    ClientDataSet parameters;
    if (!client.GetSystemParameters(parameters))
        return false;
    for (int r = 1; r <= parameters.recordCount(); ++r)
        if (parameters.asString(r, QStringLiteral("f_Csmc")).compare(QLatin1String("dwlx"), Qt::CaseInsensitive) == 0)
            return parameters.asString(r, QStringLiteral("f_csz")).trimmed() == QLatin1String("00");
    return false;
}

// Holds references to the CommandLine and the arguments, so it must not outlive them.
// RunOperatorCommand creates it inside the lambda where both are alive.
class OperatorRun {
public:
    OperatorRun(CommandLine &line, const OperatorArguments &args) : m_line(line), m_args(args) {}

    int runOn(const DataServiceClient &client)
    {
        // Only the SQL service keeps operator accounts, so any other service fails here.
        auto *service = dynamic_cast<SqlDataService *>(client.service());
        if (!service)
            return m_line.fail(QStringLiteral("this data service keeps no operators' passwords"));
        if (!isHeadOffice(client))
            return m_line.refuse(QStringLiteral("only the head office (unit type 00) manages operators"));
        OperatorAccounts accounts = service->operatorAccounts();
        QString error;
        // The accounts are read before signing in, because they decide the bootstrap case and are
        // the output of `list`.
        const QList<OperatorAccount> all = accounts.list(&error);
        if (!error.isEmpty())
            return m_line.fail(error);
        // A demo account counts as usable without a password, so it also blocks the bootstrap.
        const bool anyPassword = std::any_of(all.begin(), all.end(),
                                             [](const OperatorAccount &a) { return a.hasPassword || a.demo; });
        // The first password of an older database is set without signing in:
        // there is nobody who could.
        const bool bootstrap = !anyPassword && m_args.action == QLatin1String("passwd");
        // Without any password or demo account, `passwd` runs unsigned. Every other action,
        // including `passwd` once any password exists, requires the sign-in.
        if (!bootstrap) {
            const CommandSignIn signIn = SignInCommandOperator(client, m_args.signInCode, m_args.service);
            if (signIn.code != kDone)
                return m_line.finish(signIn.code, signIn.message);
        }
        if (m_args.action == QLatin1String("list"))
            return list(all);
        if (m_args.action == QLatin1String("disable"))
            return done(accounts.disable(m_args.code, &error), error, QStringLiteral("operator %1 disabled"));
        if (m_args.action == QLatin1String("bind"))
            return done(accounts.bindLogin(m_args.code, m_args.name, &error), error,
                        m_args.name.isEmpty() ? QStringLiteral("operator %1 bound to no login")
                                              : QStringLiteral("operator %1 bound to the login ") + m_args.name);
        // Reached only by `add` and `passwd`, because the other actions have returned; `list`,
        // `disable` and `bind` never ask for a password.
        const std::optional<QString> password = ReadNewOperatorPassword(m_args.newPasswordFile, m_args.code, &error);
        if (!password)
            return m_line.fail(error);
        if (m_args.action == QLatin1String("add"))
            return done(accounts.add(m_args.code, m_args.name, *password, &error), error,
                        QStringLiteral("operator %1 added"));
        // Only `passwd` reaches this point, because parsing accepted nothing but the five actions.
        return done(accounts.setPassword(m_args.code, *password, &error), error,
                    QStringLiteral("password of operator %1 set"));
    }

private:
    int list(const QList<OperatorAccount> &all)
    {
        for (const OperatorAccount &a : all) {
            // The first matching state wins, so a disabled account shows "disabled" even when it
            // has a password.
            const QString state = a.disabled ? QStringLiteral("disabled")
                : a.demo                     ? QStringLiteral("demo, no password")
                : a.hasPassword              ? QStringLiteral("password set")
                                             : QStringLiteral("no password yet");
            m_line.out() << a.code << '\t' << a.name << '\t' << state;
            // The login column is printed only for a bound operator.
            if (!a.login.isEmpty())
                m_line.out() << "\tlogin " << a.login;
            m_line.out() << Qt::endl;
        }
        return kDone;
    }

    // A service refusal is returned with the service's own error. On success, `%1` in the message
    // becomes the operator code. For `bind`, the login is appended after the template, so the `%1`
    // it holds is filled in the same way.
    int done(bool ok, const QString &error, const QString &what)
    {
        if (!ok)
            return m_line.refuse(error);
        m_line.out() << what.arg(m_args.code) << Qt::endl;
        return kDone;
    }

    CommandLine &m_line;
    const OperatorArguments &m_args;
};

} // namespace

int RunOperatorCommand(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    CommandLine line(QStringLiteral("operator"), out, err);
    OperatorArguments parsed;
    QString error;
    return line.answer(parseOperatorArguments(line, arguments, &parsed, &error), error, [&] {
        // `run` lives in this lambda for the whole runOnService call, and its references stay
        // valid throughout.
        OperatorRun run(line, parsed);
        return line.runOnService(parsed.service, [&run](const DataServiceClient &client) { return run.runOn(client); });
    });
}
