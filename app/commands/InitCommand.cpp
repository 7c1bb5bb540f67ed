/*
 * Sets a new database up for the module, or only prints the PostgreSQL roles script. The command
 * line is parsed and checked first. The first operator's password is then read and stored with the
 * other init values inside the service options, so the setup request travels with the options
 * given to RunOnService. Once the service is open, the roles are created if asked for, and the
 * system parameters are read back and printed. A service error is split into a refusal when the
 * database already holds data and a plain failure otherwise.
 */
#include "InitCommand.h"

#include "CommandLine.h"
#include "CommandSignIn.h"
#include "ServiceOptions.h"

#include "dataservice/ClientDataSet.h"
#include "dataservice/DataServiceClient.h"
#include "service/DataServiceFactory.h"
#include "service/OperatorChecks.h"
#include "service/PostgresRoles.h"
#include "service/SqlDataService.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace {

// Everything init takes from the command line; `init` is copied into `service.initialise` only
// once its password has been read.
struct InitArguments {
    DataServiceOptions service;
    DatabaseInitialisation init;
    bool roles = false;       // PostgreSQL: create the three roles and their grants too
    bool rolesScript = false; // print the roles' SQL script and stop
};

// True when `error` is the service's refusal of a database that already
// holds data (a refusal with its reason, not a failure). The service words it
// with HoldsDataMessage around the database's name.
bool isHoldsDataRefusal(const QString &error)
{
    // The marker stands in for the database name, so the refusal's shape can be matched without
    // knowing the name. If HoldsDataMessage(x) reads "A x B", any error that starts with "A" and
    // ends with "B" matches, whatever name lies between. If the text does not contain the marker,
    // `at` is -1 and nothing matches.
    const QString marker = QStringLiteral("\x01");
    const QString shape = HoldsDataMessage(marker);
    const qsizetype at = shape.indexOf(marker);
    return at >= 0 && error.startsWith(shape.left(at)) && error.endsWith(shape.mid(at + marker.size()));
}

// What is missing or wrong in the values of the command line; empty when
// nothing is.
QString initArgumentsProblem(const InitArguments &parsed)
{
    // The checks run in order and only the first problem is returned, so a missing URL is reported
    // before a missing operator.
    if (parsed.service.databaseUrl.isEmpty())
        return QStringLiteral("init needs --database URL");
    if (parsed.init.operatorCode.isEmpty() || parsed.init.operatorName.isEmpty())
        return QStringLiteral("init needs --operator CODE and --operator-name NAME (the first operator)");
    if (const QString tooLong = OperatorValueTooLong(OperatorField::Code, QStringLiteral("--operator"), parsed.init.operatorCode);
        !tooLong.isEmpty())
        return tooLong;
    if (const QString tooLong = OperatorValueTooLong(OperatorField::Name, QStringLiteral("--operator-name"), parsed.init.operatorName);
        !tooLong.isEmpty())
        return tooLong;
    // The value was trimmed and defaults to "00". Exactly two digits pass: "00" and "12" pass,
    // while "0", "001" and "ab" are refused.
    if (!QRegularExpression(QStringLiteral("^\\d{2}$")).match(parsed.init.unitType).hasMatch())
        return QStringLiteral("--unit-type takes two digits (00: head office)");
    return QString();
}

// Reads the command line into `parsed`; the help text or the reason in *error.
Parsed parseInitArguments(CommandLine &line, const QStringList &arguments, InitArguments *parsed, QString *error)
{
    // Every option goes into one parser; each value is read only after parse returns Run, so help
    // and parse errors end here.
    QCommandLineParser &parser = line.parser();
    parser.setApplicationDescription(QStringLiteral("Sets a database up for GoodsBack: schema, month tables, "
                                                    "system parameters and the first operator with their password "
                                                    "(GOODSBACK_PASSWORD, --password-file, or asked on the terminal)."));
    const ServiceOptions service;
    const QCommandLineOption operatorCode(QStringLiteral("operator"), QStringLiteral("Code of the first operator."), QStringLiteral("code"));
    const QCommandLineOption operatorName(QStringLiteral("operator-name"), QStringLiteral("Name of the first operator."), QStringLiteral("name"));
    const QCommandLineOption unitType(QStringLiteral("unit-type"), QStringLiteral("Unit type of the installation (00: head office)."), QStringLiteral("type"), QStringLiteral("00"));
    const QCommandLineOption goLive(QStringLiteral("go-live"), QStringLiteral("The month the system goes into use (default: the current month)."), QStringLiteral("YYYYMM"));
    const QCommandLineOption force(QStringLiteral("force"), QStringLiteral("Also on a database that holds data (its rows are kept)."));
    const QCommandLineOption roles(QStringLiteral("roles"),
                                   QStringLiteral("PostgreSQL: also create the roles goodsback_admin, goodsback_clerk and "
                                                  "goodsback_viewer with least privilege."));
    const QCommandLineOption rolesScript(QStringLiteral("roles-script"),
                                         QStringLiteral("Print the SQL script --roles runs (for psql) and stop."));
    line.setOptions(service.all() + QList<QCommandLineOption>{service.passwordFile, operatorCode, operatorName, unitType, goLive, force, roles, rolesScript});
    if (const Parsed outcome = line.parse(arguments, error); outcome != Parsed::Run)
        return outcome;
    parsed->roles = parser.isSet(roles);
    parsed->rolesScript = parser.isSet(rolesScript);
    // The roles script leaves before the other values are read or checked, so `--roles-script`
    // works without `--database` or an operator.
    if (parsed->rolesScript)
        return Parsed::Run;
    service.read(parser, &parsed->service);
    parsed->service.passwordFile = parser.value(service.passwordFile);
    parsed->service.goLiveMonth = parser.value(goLive);
    parsed->init.operatorCode = parser.value(operatorCode).trimmed();
    parsed->init.operatorName = parser.value(operatorName).trimmed();
    parsed->init.unitType = parser.value(unitType).trimmed();
    parsed->init.force = parser.isSet(force);
    *error = initArgumentsProblem(*parsed);
    return error->isEmpty() ? Parsed::Run : Parsed::Error;
}

// Scans the parameter rows from 1 through recordCount. It returns the `f_csz` of the first row
// whose `f_Csmc` equals `key` ignoring case, and an empty string when no row matches.
QString parameter(const ClientDataSet &parameters, const QString &key)
{
    for (int r = 1; r <= parameters.recordCount(); ++r)
        if (parameters.asString(r, QStringLiteral("f_Csmc")).compare(key, Qt::CaseInsensitive) == 0)
            return parameters.asString(r, QStringLiteral("f_csz"));
    return QString();
}

// Prints what init set up and what to do next.
int reportSetUp(const InitArguments &args, const DataServiceClient &client, QTextStream &out)
{
    // Reached with `roles` set only after createPostgresRoles succeeded, because the caller fails
    // before reporting otherwise.
    if (args.roles)
        out << "Created the roles goodsback_admin, goodsback_clerk and goodsback_viewer and their grants" << Qt::endl;
    ClientDataSet parameters;
    // Its result is not checked; a parameter that cannot be read prints as an empty value.
    client.GetSystemParameters(parameters);
    // The engine is the part of the URL before the first colon; a URL starting "postgresql:"
    // prints "postgresql".
    out << "Set up " << args.service.databaseUrl.section(QLatin1Char(':'), 0, 0) << " database for GoodsBack:" << Qt::endl
        << "  unit type " << parameter(parameters, QStringLiteral("dwlx")) << ", go-live month "
        << parameter(parameters, QStringLiteral("qyny")) << ", current month " << parameter(parameters, QStringLiteral("dqny"))
        << Qt::endl
        << "  operator " << args.init.operatorCode << " " << args.init.operatorName << Qt::endl
        << "Next: load the master data (goodsback load-master --database URL KIND FILE; see examples/),"
        << " then start the host: goodsback --database URL --operator " << args.init.operatorCode << Qt::endl;
    return kDone;
}

} // namespace

int RunInitCommand(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    CommandLine line(QStringLiteral("init"), out, err);
    InitArguments parsed;
    QString error;
    return line.answer(parseInitArguments(line, arguments, &parsed, &error), error, [&] {
        // Handled before the password is read or a service is opened, so the script needs neither
        // a database nor a terminal.
        if (parsed.rolesScript) {
            out << PostgresRoleScript();
            out.flush();
            return kDone;
        }
        const std::optional<QString> password = ReadCommandPassword(
            parsed.service.passwordFile,
            QStringLiteral("第一位操作员 %1 的密码：").arg(parsed.init.operatorCode), true, &error);
        if (!password)
            return line.fail(QStringLiteral("init sets the first operator's password; ") + error);
        // A password that was read but is empty is refused on its own, apart from a failure to
        // read one.
        if (password->isEmpty())
            return line.fail(QStringLiteral("the first operator's password is empty"));
        parsed.init.password = *password;
        // The init values with the password are placed in the service options; without this step
        // the service would be opened with no setup request.
        parsed.service.initialise = parsed.init;
        return RunOnService(
            parsed.service,
            [&](const DataServiceClient &client) {
                // Roles are created only after the service has opened, so a role failure leaves
                // the database set up and the message says so. The reason is set before the cast,
                // so a service that is not a SqlDataService reports it.
                if (parsed.roles) {
                    auto *sql = dynamic_cast<SqlDataService *>(client.service());
                    QString why = QStringLiteral("this data service cannot create roles");
                    if (!sql || !sql->createPostgresRoles(&why))
                        return line.fail(QStringLiteral("the database is set up, but the roles are not: %1 "
                                                        "(run the script of goodsback init --roles-script with psql)")
                                             .arg(why));
                }
                return reportSetUp(parsed, client, out);
            },
            [&line](const QString &message) {
                // A database that already holds data is a refusal with a reason; any other message
                // is a failure.
                return isHoldsDataRefusal(message) ? line.refuse(message) : line.fail(message);
            });
    });
}
