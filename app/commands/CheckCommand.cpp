#include "CheckCommand.h"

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
    bool help = false;
};

// Reads the command line into `parsed`; false with the reason (or the help
// text) in *error.
bool parseCheckArguments(const QStringList &arguments, CheckArguments *parsed, QString *error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Answers whether a store may return a goods item to a distribution centre on a day, from the live "
        "return settings, and names the setting that decided.\n"
        "Exit codes: 0 answered (returnable or not), 1 refused (unknown store, goods or centre, bad date), "
        "2 bad command line or data-service error."));
    const ServiceOptions service;
    const QCommandLineOption store(QStringLiteral("store"), QStringLiteral("The store's department code."), QStringLiteral("code"));
    const QCommandLineOption goods(QStringLiteral("goods"), QStringLiteral("The goods code."), QStringLiteral("code"));
    const QCommandLineOption centre(QStringLiteral("centre"), QStringLiteral("The distribution centre's code."), QStringLiteral("code"));
    const QCommandLineOption date(QStringLiteral("date"), QStringLiteral("The day of the return (default: the service's today)."), QStringLiteral("YYYYMMDD"));
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("Print the answer as JSON."));
    parser.addOptions(service.all());
    parser.addOptions({store, goods, centre, date, json});
    parser.addHelpOption();
    if (const Parsed outcome = ParseCommandLine(parser, arguments, error); outcome != Parsed::Run) {
        parsed->help = outcome == Parsed::Help;
        return false;
    }
    if (!parser.positionalArguments().isEmpty()) {
        *error = QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().first());
        return false;
    }
    service.read(parser, &parsed->service);
    // A check reads only: it never creates or sets up a database, nor a
    // month's tables, whatever --today or the clock says.
    parsed->service.readOnly = true;
    parsed->question = {parser.value(store), parser.value(goods), parser.value(centre), parser.value(date)};
    parsed->json = parser.isSet(json);
    QStringList missing;
    if (parsed->service.databaseUrl.isEmpty())
        missing << QStringLiteral("--database URL");
    for (const auto &[option, name] : {std::pair{&store, "--store S"}, std::pair{&goods, "--goods G"}, std::pair{&centre, "--centre D"}})
        if (!parser.isSet(*option))
            missing << QString::fromLatin1(name);
    if (!missing.isEmpty()) {
        *error = QStringLiteral("check needs %1 (see goodsback check --help)").arg(missing.join(QStringLiteral(", ")));
        return false;
    }
    if (!parsed->service.today.isEmpty() && !Returnability::IsValidDate(parsed->service.today)) {
        *error = QStringLiteral("--today takes a date YYYYMMDD");
        return false;
    }
    return true;
}

void printAnswer(const Returnability::Answer &answer, bool json, QTextStream &out)
{
    if (json) {
        out << QString::fromUtf8(QJsonDocument(answer.toJson()).toJson(QJsonDocument::Indented));
        out.flush();
        return;
    }
    for (const QString &line : answer.textLines())
        out << line << Qt::endl;
}

void printRefusal(const QString &message, bool json, QTextStream &out, QTextStream &err)
{
    err << "goodsback check: " << message << Qt::endl;
    if (json) {
        const QJsonObject refusal{{QStringLiteral("refused"), true}, {QStringLiteral("error"), message}};
        out << QString::fromUtf8(QJsonDocument(refusal).toJson(QJsonDocument::Indented));
        out.flush();
    }
}

} // namespace

int RunCheckCommand(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    CheckArguments parsed;
    QString error;
    if (!parseCheckArguments(arguments, &parsed, &error)) {
        if (parsed.help) {
            out << error;
            out.flush();
            return kDone;
        }
        err << "goodsback check: " << error << Qt::endl;
        return kFailed;
    }
    // A question that cannot be asked is refused before the database is opened.
    const QString problem = Returnability::CheckQuestion(parsed.question);
    if (!problem.isEmpty()) {
        printRefusal(problem, parsed.json, out, err);
        return kRefused;
    }
    const std::optional<DataServiceClient> client = OpenServiceClient(parsed.service, &error);
    if (!client) {
        err << "goodsback check: " << error << Qt::endl;
        return kFailed;
    }
    const Returnability::Result result = Returnability::Check(*client, parsed.question);
    switch (result.status) {
    case Returnability::Result::Status::Answered:
        printAnswer(result.answer, parsed.json, out);
        return kDone;
    case Returnability::Result::Status::Refused:
        printRefusal(result.message, parsed.json, out, err);
        return kRefused;
    case Returnability::Result::Status::Failed:
        break;
    }
    err << "goodsback check: the data service failed: " << result.message << Qt::endl;
    return kFailed;
}
