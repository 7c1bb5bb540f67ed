/*
 * Implements the history command. It parses the command line into a setting key, an optional as-of
 * day and an output form. Keys or days that cannot be asked are refused before the database is
 * opened. Every bill line for the key is then read from the go-live month through the service's
 * current month and printed as tab-separated text or as JSON, with what was in force on the as-of
 * day. RunHistoryCommand hands the parse outcome and the run to CommandLine::answer.
 */
#include "HistoryCommand.h"

#include "CommandLine.h"
#include "ServiceOptions.h"

#include "common/ReturnCodes.h"
#include "common/ReturnSchema.h"
#include "dataservice/DataServiceClient.h"
#include "queries/ReturnabilityCheck.h"
#include "queries/SettingHistory.h"
#include "service/DataServiceFactory.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>

using namespace SettingHistory;

namespace {

// What parsing hands to the run; `key.type` and `key.department` follow from --store, --class or
// neither.
struct HistoryArguments {
    DataServiceOptions service;
    SettingKey key;
    QString asOf; // YYYYMMDD, or empty
    bool json = false;
};

// Fills `parsed` and returns Run only when every check passes. Otherwise *error holds the reason,
// or the outcome of `line.parse` is passed on unchanged.
Parsed parseHistoryArguments(CommandLine &line, const QStringList &arguments, HistoryArguments *parsed,
                             QString *error)
{
    QCommandLineParser &parser = line.parser();
    parser.setApplicationDescription(QStringLiteral(
        "Lists every bill line that touched one return setting, from the go-live month to today, oldest first: "
        "the goods of a centre for kind 0 (非退货商品); a store's, a class's or all stores' goods for kind 1 "
        "(退货商品, the default); a store's or a class's return day for kind 2 (退货日期). With --as-of, says "
        "what the history shows in force on that day (无记录 before its first line).\n"
        "Exit codes: 0 listed, 1 refused (a key that cannot be asked, a bad date), 2 bad command line or "
        "data-service error."));
    // Only the shared service options are added; this command reads and offers no sign-in options.
    const ServiceOptions service;
    const QCommandLineOption centre(QStringLiteral("centre"), QStringLiteral("The distribution centre's code."), QStringLiteral("code"));
    const QCommandLineOption goods(QStringLiteral("goods"), QStringLiteral("The goods code (kinds 0 and 1)."), QStringLiteral("code"));
    const QCommandLineOption store(QStringLiteral("store"), QStringLiteral("A store's setting (kinds 1 and 2)."), QStringLiteral("code"));
    const QCommandLineOption storeClass(QStringLiteral("class"), QStringLiteral("A class's setting (kinds 1 and 2)."), QStringLiteral("code"));
    const QCommandLineOption kind(QStringLiteral("kind"), QStringLiteral("0, 1 or 2 (default 1)."), QStringLiteral("K"), QStringLiteral("1"));
    const QCommandLineOption asOf(QStringLiteral("as-of"), QStringLiteral("Say what was in force on this day."), QStringLiteral("YYYYMMDD"));
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("Print the history as JSON."));
    line.setOptions(service.all() + QList<QCommandLineOption>{centre, goods, store, storeClass, kind, asOf, json});
    if (const Parsed outcome = line.parse(arguments, error); outcome != Parsed::Run)
        return outcome;
    // As the search does, the service makes a month's empty tables when a
    // month of the range has none yet (no bill was saved in it).
    service.read(parser, &parsed->service);
    bool kindOk = false;
    // Text that is not a number becomes kind -1, and parsing does not fail on it here.
    parsed->key.kind = parser.value(kind).trimmed().toInt(&kindOk);
    if (!kindOk)
        parsed->key.kind = -1;
    parsed->key.centre = parser.value(centre).trimmed();
    parsed->key.goods = parser.value(goods).trimmed();
    // A key names at most one kind of department.
    if (parser.isSet(store) && parser.isSet(storeClass)) {
        *error = QStringLiteral("give --store or --class, not both");
        return Parsed::Error;
    }
    // --store gives the specific-department type with the store's code, --class the class type
    // with its code, and neither gives the all-stores type with the department left empty. The
    // braces rebuild the key as kind, centre, type, department, goods.
    if (parser.isSet(store))
        parsed->key = {parsed->key.kind, parsed->key.centre, QLatin1String(ReturnSchema::kDeptSpecific),
                       parser.value(store).trimmed(), parsed->key.goods};
    else if (parser.isSet(storeClass))
        parsed->key = {parsed->key.kind, parsed->key.centre, QLatin1String(ReturnSchema::kDeptClass),
                       parser.value(storeClass).trimmed(), parsed->key.goods};
    else
        parsed->key.type = QLatin1String(ReturnSchema::kDeptAll);
    parsed->asOf = parser.value(asOf).trimmed();
    parsed->json = parser.isSet(json);
    QStringList missing;
    if (parsed->service.databaseUrl.isEmpty())
        missing << QStringLiteral("--database URL");
    // --centre is checked with isSet, so an empty value is not reported as missing.
    if (!parser.isSet(centre))
        missing << QStringLiteral("--centre D");
    *error = line.needs(missing);
    // The pinned date is checked only once the required options are present.
    if (error->isEmpty())
        *error = TodayProblem(parsed->service.today);
    return error->isEmpty() ? Parsed::Run : Parsed::Error;
}

// A header row, then one tab-separated row per line, then the line count, then the as-of answer
// when a day was given.
void printText(QTextStream &out, const QList<HistoryLine> &lines, const QString &asOf, const InForce &inForce)
{
    out << QStringLiteral("单据号\t行号\t制单日期\t制单人\t操作\t部门类型\t部门\t商品\t起始日期\t结束日期\t退货日期\t备注")
        << Qt::endl;
    for (const HistoryLine &l : lines)
        out << QStringList{l.billMonth() + QLatin1Char('-') + l.bill, QString::number(l.line), l.date, l.makerName, l.operationCaption(),
                           ReturnSchema::CaptionOf(ReturnSchema::kDepartmentTypes, l.type), l.department, l.goods,
                           l.from, l.to, l.returnDay, l.remark}
                   .join(QLatin1Char('\t'))
            << Qt::endl;
    // The count line is printed even for an empty history.
    out << QStringLiteral("共 %1 行").arg(lines.size()) << Qt::endl;
    if (!asOf.isEmpty())
        out << QStringLiteral("%1: %2").arg(asOf, inForce.text()) << Qt::endl;
}

void printJson(QTextStream &out, const SettingKey &key, const QList<HistoryLine> &lines, const QString &asOf,
               const InForce &inForce)
{
    QJsonArray array;
    for (const HistoryLine &l : lines)
        array.append(l.toJson());
    QJsonObject json{{QStringLiteral("kind"), key.kind},
                     {QStringLiteral("centre"), key.centre},
                     {QStringLiteral("lines"), array}};
    // Department fields are left out for the non-returnable kind and goods for the return-date
    // kind, since those keys carry no such parts.
    if (key.kind != ReturnSchema::KindNonReturnable) {
        json.insert(QStringLiteral("departmentType"), ReturnSchema::CaptionOf(ReturnSchema::kDepartmentTypes, key.type));
        json.insert(QStringLiteral("department"), key.department);
    }
    if (key.kind != ReturnSchema::KindReturnDate)
        json.insert(QStringLiteral("goods"), key.goods);
    if (!asOf.isEmpty())
        json.insert(QStringLiteral("asOf"), QJsonObject{{QStringLiteral("date"), asOf}, {QStringLiteral("answer"), inForce.toJson()}});
    out << QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Indented));
    out.flush();
}

int history(CommandLine &line, const HistoryArguments &parsed)
{
    // A key or a day that cannot be asked is refused before the database is opened.
    if (const QString problem = CheckKey(parsed.key); !problem.isEmpty())
        return line.refuse(problem);
    // An empty as-of day skips the date check.
    if (!parsed.asOf.isEmpty() && !Returnability::IsValidDate(parsed.asOf))
        return line.refuse(QStringLiteral("日期应写作 YYYYMMDD：%1").arg(parsed.asOf));
    QString error;
    const std::optional<DataServiceClient> client = OpenServiceClient(parsed.service, &error);
    if (!client)
        return line.fail(error);
    QString today;
    // Today comes from the service rather than the local clock; its first six characters give the
    // last month to read.
    if (!client->GetCurrentDate(&today))
        return line.fail(QStringLiteral("the data service gave no date"));
    const QString firstMonth = GoLiveMonth(*client, &error);
    QList<HistoryLine> lines;
    // An empty go-live month counts as a failure of the service, exit 2.
    if (firstMonth.isEmpty() || !ReadLines(*client, parsed.key, firstMonth, today.left(6), &lines, &error))
        return line.fail(QStringLiteral("the data service failed: %1").arg(error));
    // Computed even without an as-of day, but printed only when one was given.
    const InForce inForce = InForceOn(lines, parsed.asOf);
    if (parsed.json)
        printJson(line.out(), parsed.key, lines, parsed.asOf, inForce);
    else
        printText(line.out(), lines, parsed.asOf, inForce);
    // An empty history also returns kDone.
    return kDone;
}

} // namespace

int RunHistoryCommand(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    CommandLine line(QStringLiteral("history"), out, err);
    HistoryArguments parsed;
    QString error;
    // The lambda runs the history only through `answer`, which receives the parse outcome and its
    // error.
    return line.answer(parseHistoryArguments(line, arguments, &parsed, &error), error,
                       [&] { return history(line, parsed); });
}
