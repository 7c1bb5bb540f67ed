/*
 * Implements `goodsback check`. It reads the store, goods, centre and dates into a
 * Returnability::Question and refuses a malformed question before any database is opened. It then
 * opens a read-only service client and prints Returnability::Check's answer as text lines or
 * indented JSON. The outcomes map to exit codes: kDone for an answer either way; kRefused, printed
 * on standard error and, with --json, also as a JSON object on standard output; and kFailed for a
 * bad command line, a client that does not open, or a failing data service.
 */
#include "CheckCommand.h"

#include "CommandLine.h"
#include "ServiceOptions.h"

#include "dataservice/DataServiceClient.h"
#include "queries/ReturnabilityCheck.h"
#include "service/DataServiceFactory.h"

#include <QCommandLineParser>
#include <QJsonDocument>

namespace {

struct CheckArguments {
    DataServiceOptions service;
    Returnability::Question question;
    bool json = false;
};

// Reads the command line into `parsed`; the help text or the reason in *error.
Parsed parseCheckArguments(CommandLine &line, const QStringList &arguments, CheckArguments *parsed, QString *error)
{
    QCommandLineParser &parser = line.parser();
    parser.setApplicationDescription(QStringLiteral(
        "Answers whether a store may return a goods item to a distribution centre on a day, from the live "
        "return settings (or, with --as-of, from those the bills' history shows in force on that day), and names "
        "the setting that decided.\n"
        "Exit codes: 0 answered (returnable or not), 1 refused (unknown store, goods or centre, bad date), "
        "2 bad command line or data-service error."));
    const ServiceOptions service;
    const QCommandLineOption store(QStringLiteral("store"), QStringLiteral("The store's department code."), QStringLiteral("code"));
    const QCommandLineOption goods(QStringLiteral("goods"), QStringLiteral("The goods code."), QStringLiteral("code"));
    const QCommandLineOption centre(QStringLiteral("centre"), QStringLiteral("The distribution centre's code."), QStringLiteral("code"));
    const QCommandLineOption date(QStringLiteral("date"), QStringLiteral("The day of the return (default: the service's today)."), QStringLiteral("YYYYMMDD"));
    const QCommandLineOption asOf(QStringLiteral("as-of"), QStringLiteral("Answer from the settings the bills' history shows in force on this day (default for --date)."), QStringLiteral("YYYYMMDD"));
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("Print the answer as JSON."));
    line.setOptions(service.all() + QList<QCommandLineOption>{store, goods, centre, date, asOf, json});
    if (const Parsed outcome = line.parse(arguments, error); outcome != Parsed::Run)
        return outcome;
    service.read(parser, &parsed->service);
    // A check reads only: it never creates or sets up a database, nor a
    // month's tables, whatever --today or the clock says.
    parsed->service.readOnly = true;
    // The question takes the raw option values. An unset --date or --as-of gives an empty string
    // here.
    parsed->question = {parser.value(store), parser.value(goods), parser.value(centre), parser.value(date),
                        parser.value(asOf)};
    parsed->json = parser.isSet(json);
    QStringList missing;
    if (parsed->service.databaseUrl.isEmpty())
        missing << QStringLiteral("--database URL");
    // Store, goods and centre count as given once the option is set, so --store with an empty
    // value passes this check.
    for (const auto &[option, name] : {std::pair{&store, "--store S"}, std::pair{&goods, "--goods G"}, std::pair{&centre, "--centre D"}})
        if (!parser.isSet(*option))
            missing << QString::fromLatin1(name);
    *error = line.needs(missing);
    // --today is checked only when nothing is missing, and only for its form, by TodayProblem.
    if (error->isEmpty())
        *error = TodayProblem(parsed->service.today);
    return error->isEmpty() ? Parsed::Run : Parsed::Error;
}

void printAnswer(const Returnability::Answer &answer, bool json, QTextStream &out)
{
    if (json) {
        // The JSON is written in one piece and then flushed. In the text form each endl flushes
        // its line.
        out << QString::fromUtf8(QJsonDocument(answer.toJson()).toJson(QJsonDocument::Indented));
        out.flush();
        return;
    }
    for (const QString &line : answer.textLines())
        out << line << Qt::endl;
}

int printRefusal(CommandLine &line, const QString &message, bool json)
{
    line.refuse(message);
    if (json) {
        // With --json a refusal also goes to standard output as {"refused": true, "error":
        // message}, so JSON readers get an object either way. The message itself still reaches
        // standard error through refuse().
        const QJsonObject refusal{{QStringLiteral("refused"), true}, {QStringLiteral("error"), message}};
        line.out() << QString::fromUtf8(QJsonDocument(refusal).toJson(QJsonDocument::Indented));
        line.out().flush();
    }
    // refuse() gives kRefused too, so its return value can be dropped here.
    return kRefused;
}

int check(CommandLine &line, const CheckArguments &parsed)
{
    // A question that cannot be asked is refused before the database is opened.
    const QString problem = Returnability::CheckQuestion(parsed.question);
    if (!problem.isEmpty())
        return printRefusal(line, problem, parsed.json);
    QString error;
    // The client is opened only after CheckQuestion passed, so a malformed question never costs a
    // connection.
    const std::optional<DataServiceClient> client = OpenServiceClient(parsed.service, &error);
    if (!client)
        return line.fail(error);
    const Returnability::Result result = Returnability::Check(*client, parsed.question);
    switch (result.status) {
    case Returnability::Result::Status::Answered:
        printAnswer(result.answer, parsed.json, line.out());
        return kDone;
    case Returnability::Result::Status::Refused: return printRefusal(line, result.message, parsed.json);
    // Failed falls out of the switch into the fail() below, as would any status the switch does
    // not name.
    case Returnability::Result::Status::Failed: break;
    }
    return line.fail(QStringLiteral("the data service failed: %1").arg(result.message));
}

} // namespace

int RunCheckCommand(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    CommandLine line(QStringLiteral("check"), out, err);
    CheckArguments parsed;
    QString error;
    // check() runs only when parsing returned Parsed::Run.
    return line.answer(parseCheckArguments(line, arguments, &parsed, &error), error,
                       [&] { return check(line, parsed); });
}
