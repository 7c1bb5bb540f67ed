/*
 * Implements `goodsback audit`. It parses the days and the operator, signs that operator in on the
 * data service, queries the deletion trace for the range and prints it as tab-separated text.
 * parseAuditArguments() fills AuditArguments and reports one problem at a time. RunAuditCommand()
 * passes the parse result to CommandLine::answer(), which runs printAudit() on the service only
 * for Parsed::Run. The exit code is kDone, the sign-in's own code, or kFailed.
 */
#include "AuditCommand.h"

#include "CommandLine.h"
#include "CommandSignIn.h"
#include "ServiceOptions.h"

#include "common/DeletionAudit.h"
#include "dataservice/ClientDataSet.h"
#include "dataservice/DataServiceClient.h"

#include <QCommandLineParser>
#include <QDate>

namespace {

struct AuditArguments {
    DataServiceOptions service;
    QString from;
    QString to;
    QString operatorCode;
};

// The text needs both eight characters and a real calendar day: eight digits that name no such day
// fail fromString and are refused.
bool isDay(const QString &text)
{
    return text.size() == 8 && QDate::fromString(text, QStringLiteral("yyyyMMdd")).isValid();
}

Parsed parseAuditArguments(CommandLine &line, const QStringList &arguments, AuditArguments *parsed, QString *error)
{
    QCommandLineParser &parser = line.parser();
    parser.setApplicationDescription(QStringLiteral(
        "Prints the trace of bulk deletions (删除记录: the operation dialog, load-master --replace) from one day to "
        "another, one row per deleted setting or master-data row, as tab-separated text."));
    const ServiceOptions service;
    const QCommandLineOption from(QStringLiteral("from"), QStringLiteral("The first day."), QStringLiteral("YYYYMMDD"));
    const QCommandLineOption to(QStringLiteral("to"), QStringLiteral("The last day."), QStringLiteral("YYYYMMDD"));
    const QCommandLineOption operatorCode(QStringLiteral("operator"),
                                          QStringLiteral("The operator who reads (default GOODSBACK_OPERATOR, else 001)."),
                                          QStringLiteral("code"));
    line.setOptions(service.all() + service.signIn() + QList<QCommandLineOption>{from, to, operatorCode});
    if (const Parsed outcome = line.parse(arguments, error); outcome != Parsed::Run)
        return outcome;
    service.read(parser, &parsed->service);
    service.readSignIn(parser, &parsed->service);
    parsed->service.requireInitialised = true;
    parsed->from = parser.value(from).trimmed();
    parsed->to = parser.value(to).trimmed();
    // Both the trimmed --operator value and whether the option was set go to CommandOperatorCode,
    // with 001 as the fallback it is given.
    parsed->operatorCode = CommandOperatorCode(parser.value(operatorCode).trimmed(), parser.isSet(operatorCode),
                                               QStringLiteral("001"));
    // Every missing option is collected, so one message names them all instead of stopping at the
    // first.
    QStringList missing;
    if (parsed->service.databaseUrl.isEmpty())
        missing << QStringLiteral("--database URL");
    if (parsed->from.isEmpty())
        missing << QStringLiteral("--from YYYYMMDD");
    if (parsed->to.isEmpty())
        missing << QStringLiteral("--to YYYYMMDD");
    *error = line.needs(missing);
    // The dates are checked only once nothing is missing, so at most one message comes back.
    if (error->isEmpty() && (!isDay(parsed->from) || !isDay(parsed->to)))
        *error = QStringLiteral("--from and --to take a date YYYYMMDD");
    else if (error->isEmpty() && parsed->from > parsed->to)
        *error = QStringLiteral("--from lies after --to");
    return error->isEmpty() ? Parsed::Run : Parsed::Error;
}

int printAudit(CommandLine &line, const AuditArguments &args, const DataServiceClient &client)
{
    // Reading the trace needs a signed-in operator. A sign-in that does not end in kDone ends the
    // command with its own code and message.
    if (const CommandSignIn signIn = SignInCommandOperator(client, args.operatorCode, args.service);
        signIn.code != kDone)
        return line.finish(signIn.code, signIn.message);
    ClientDataSet rows;
    QVariant errors;
    // The service's errors arrive in a QVariant, which is read as a string list and joined with
    // spaces.
    if (!client.QueryData(DeletionAudit::QueryStatement(args.from, args.to), rows, &errors))
        return line.fail(QStringLiteral("the trace could not be read: %1").arg(errors.toStringList().join(QLatin1Char(' '))));
    QStringList titles;
    // The header uses the titles of QueryFields in the same order as the values below, so the
    // columns line up.
    for (const QString &field : DeletionAudit::QueryFields())
        titles.append(DeletionAudit::FieldTitle(field));
    line.out() << titles.join(QLatin1Char('\t')) << Qt::endl;
    // ClientDataSet records are numbered from 1 to recordCount().
    for (int rec = 1; rec <= rows.recordCount(); ++rec) {
        QStringList values;
        for (const QString &field : DeletionAudit::QueryFields())
            values.append(rows.asString(rec, field).trimmed().replace(QLatin1Char('\t'), QLatin1Char(' ')));
        line.out() << values.join(QLatin1Char('\t')) << Qt::endl;
    }
    return kDone;
}

} // namespace

int RunAuditCommand(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    CommandLine line(QStringLiteral("audit"), out, err);
    AuditArguments parsed;
    QString error;
    // answer() prints the help or fails on a usage error before this lambda runs, so the service
    // is opened only for Parsed::Run.
    return line.answer(parseAuditArguments(line, arguments, &parsed, &error), error, [&] {
        return line.runOnService(parsed.service,
                                 [&](const DataServiceClient &client) { return printAudit(line, parsed, client); });
    });
}
