/*
 * Runs the bill search or the settings browser from the command line and writes its report to the
 * file --export names. RunSearchCommand and RunBrowseCommand each build a QueryRun. Its run()
 * parses the arguments into m_args and hands runParsed to the CommandLine. runParsed turns the
 * --where texts into m_where and checks the search's date form before any database work. runOn
 * then loads a session, checks the date range against it and sets m_shape. It then either streams
 * the rows chunk by chunk or queries the whole result and exports it in one go. statement() and
 * the header variables read m_where and m_shape, so they are only meaningful after runParsed and
 * runOn have set those.
 */
#include "QueryCommands.h"

#include "CommandLine.h"
#include "CommandSession.h"
#include "CommandSignIn.h"
#include "ServiceOptions.h"
#include "WhereConditions.h"

#include "common/global.h"
#include "dataservice/ClientDataSet.h"
#include "dataservice/DataPacket.h"
#include "dataservice/DataServiceClient.h"
#include "dataservice/QueryStreaming.h"
#include "lookup/SessionParams.h"
#include "queries/QueryKinds.h"
#include "queries/QueryStatements.h"
#include "queries/ReportExport.h"
#include "queries/ReportStream.h"
#include "queries/ResultReport.h"
#include "queries/ReturnabilityCheck.h"
#include "service/DataServiceFactory.h"
#include "ui/QueryGridRules.h"

#include <QCommandLineParser>
#include <QDate>
#include <QFileInfo>

#include <exception>
#include <optional>

using namespace SettingsQuery;

namespace {

// Rows per chunk of a streamed export: large enough that a chunk costs
// little, small enough that it takes a few MiB at most.
constexpr int kStreamChunkRows = 4096;

// The checked command line. from and to stay empty for the browser, and format is the one the
// extension of exportPath picks.
struct QueryArguments {
    DataServiceOptions service;
    QString operatorCode;
    int kind = 0;
    QString from; // YYYYMMDD, the search only
    QString to;
    QStringList wheres;
    QString exportPath;
    ExportFormat format = ExportFormat::Csv;
    bool showCondition = false;
};

// The suffix of every export format with a leading dot, joined by blanks, for the help text and
// the extension error.
QString formatList()
{
    QStringList suffixes;
    for (const ExportFormatInfo &info : ExportFormats())
        suffixes << QLatin1Char('.') + info.suffix;
    return suffixes.join(QLatin1Char(' '));
}

// Matches the lower-cased extension against the export formats, after folding the aliases jpeg to
// jpg and htm to html. For example, "out.HTM" gives "htm", then "html". An extension no format
// lists gives none, which parseArguments turns into an error.
std::optional<ExportFormat> formatOfPath(const QString &path)
{
    QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("jpeg"))
        suffix = QStringLiteral("jpg");
    if (suffix == QLatin1String("htm"))
        suffix = QStringLiteral("html");
    for (const ExportFormatInfo &info : ExportFormats())
        if (info.suffix == suffix)
            return info.format;
    return std::nullopt;
}

// The kind by number (0, 1, 2) or by its caption (非退货商品, 退货商品, 退货日期).
std::optional<int> kindOf(const QString &text)
{
    // Trimmed first, so " 1 " matches QString::number(1). Only 0 to kKindCount - 1, or their exact
    // captions, are accepted.
    const QString t = text.trimmed();
    for (int kind = 0; kind < kKindCount; ++kind)
        if (t == QString::number(kind) || t == KindCaption(kind))
            return kind;
    return std::nullopt;
}

// `common` gets the format list as %1 here, which leaves %2 for each form's refusal reasons. The
// search fills it with three reasons. The browser fills it with an empty string, so its text reads
// "1 refused (a bad --where)".
QString description(Form form)
{
    const QString common = QStringLiteral(
        "\n--where \"FIELD OP VALUE\" (repeatable, joined by AND) names a field by its name (f_spbm) or the caption "
        "the condition builder lists (商品|编码); OP is = <> > >= < <= or like (部分等于, contains), notlike "
        "(部分不等于), starts (左等于, begins with); VALUE as the builder takes it: a;b is a list, low|high a range "
        "(= and <> only).\nThe export format follows the file's extension: %1.\n"
        "Exit codes: 0 exported, 1 refused (%2a bad --where), 2 bad command line, data-service or export error.")
                               .arg(formatList());
    if (form == Form::BillSearch)
        return QStringLiteral("Exports the detail lines of the return-settings bills of one kind dated --from to "
                              "--to, as the bill search (退货设置单明细查询) shows them.")
            + common.arg(QStringLiteral("the search's date checks, a unit that is not the head office, "));
    return QStringLiteral("Exports the live return settings of one kind, as the settings browser "
                          "(配送退货设置信息浏览) shows them.")
        + common.arg(QString());
}

// Declares the form's options, with --from and --to only for the search, and parses. It then
// checks, in order: required options, kind, extension, and the service's --today. `parsed` is
// filled only on Run. On Error, *error holds the reason.
Parsed parseArguments(Form form, CommandLine &line, const QStringList &arguments, QueryArguments *parsed,
                      QString *error)
{
    const bool search = form == Form::BillSearch;
    QCommandLineParser &parser = line.parser();
    parser.setApplicationDescription(description(form));
    const ServiceOptions service;
    const QCommandLineOption kind(QStringLiteral("kind"), QStringLiteral("The kind: 0 非退货商品, 1 退货商品, 2 退货日期."), QStringLiteral("K"));
    const QCommandLineOption from(QStringLiteral("from"), QStringLiteral("The first bill date."), QStringLiteral("YYYYMMDD"));
    const QCommandLineOption to(QStringLiteral("to"), QStringLiteral("The last bill date."), QStringLiteral("YYYYMMDD"));
    const QCommandLineOption where(QStringLiteral("where"), QStringLiteral("A condition FIELD OP VALUE (repeatable)."), QStringLiteral("condition"));
    const QCommandLineOption exportFile(QStringLiteral("export"), QStringLiteral("The file to write; its extension picks the format."), QStringLiteral("file"));
    const QCommandLineOption showCondition(QStringLiteral("show-condition"), QStringLiteral("Print the condition in the page header, as with the condition pane shown."));
    const QCommandLineOption operatorCode(QStringLiteral("operator"), QStringLiteral("Operator code (default 001)."), QStringLiteral("code"), QStringLiteral("001"));
    QList<QCommandLineOption> options{service.database, kind};
    if (search)
        options << from << to;
    options << where << exportFile << showCondition << operatorCode << service.today << service.dialect << service.sqlLog
            << service.passwordFile << service.bindOperator;
    line.setOptions(options);
    // Help and parser errors return here, before the required options are checked, so --help works
    // without --database.
    if (const Parsed outcome = line.parse(arguments, error); outcome != Parsed::Run)
        return outcome;
    // Every missing option is gathered first, so that a single message names them all. line.needs
    // returns an empty text when none is missing.
    QStringList missing;
    if (parser.value(service.database).trimmed().isEmpty())
        missing << QStringLiteral("--database URL");
    if (!parser.isSet(kind))
        missing << QStringLiteral("--kind K");
    if (search && !parser.isSet(from))
        missing << QStringLiteral("--from YYYYMMDD");
    if (search && !parser.isSet(to))
        missing << QStringLiteral("--to YYYYMMDD");
    if (parser.value(exportFile).trimmed().isEmpty())
        missing << QStringLiteral("--export FILE");
    *error = line.needs(missing);
    if (!error->isEmpty())
        return Parsed::Error;
    const std::optional<int> kindNumber = kindOf(parser.value(kind));
    if (!kindNumber) {
        *error = QStringLiteral("--kind takes 0 (非退货商品), 1 (退货商品) or 2 (退货日期), not \"%1\"").arg(parser.value(kind));
        return Parsed::Error;
    }
    const std::optional<ExportFormat> format = formatOfPath(parser.value(exportFile));
    if (!format) {
        *error = QStringLiteral("--export: the file's extension must be one of %1").arg(formatList());
        return Parsed::Error;
    }
    // readSignIn may read --password-file and --bind-operator only because both were added to the
    // parser's options above.
    service.read(parser, &parsed->service);
    service.readSignIn(parser, &parsed->service);
    // A query reads only: it never creates or sets up a database.
    parsed->service.requireInitialised = true;
    *error = TodayProblem(parsed->service.today);
    if (!error->isEmpty())
        return Parsed::Error;
    parsed->operatorCode = CommandOperatorCode(parser.value(operatorCode).trimmed(), parser.isSet(operatorCode), QStringLiteral("001"));
    parsed->kind = *kindNumber;
    // The dates are kept as typed (YYYYMMDD). Their form is checked in runParsed, not here.
    if (search) {
        parsed->from = parser.value(from).trimmed();
        parsed->to = parser.value(to).trimmed();
    }
    parsed->wheres = parser.values(where);
    parsed->exportPath = parser.value(exportFile).trimmed();
    parsed->format = *format;
    parsed->showCondition = parser.isSet(showCondition);
    return Parsed::Run;
}

// The run of one command, with its messages prefixed by the command's name.
class QueryRun {
public:
    // The CommandLine is named "search" or "browse", the prefix of this run's messages.
    QueryRun(Form form, QTextStream &out, QTextStream &err)
        : m_form(form), m_line(form == Form::BillSearch ? QStringLiteral("search") : QStringLiteral("browse"), out, err)
    {
    }

    int run(const QStringList &arguments)
    {
        QString error;
        // The parse outcome, its message and runParsed as the work all go to CommandLine::answer,
        // which settles what is printed and the exit code.
        return m_line.answer(parseArguments(m_form, m_line, arguments, &m_args, &error), error,
                             [this] { return runParsed(); });
    }

private:
    static bool isDate(const QString &date) { return Returnability::IsValidDate(date); }

    // The condition fields depend on the form and the kind. A bad --where is therefore refused
    // only here, and before the data service is opened.
    int runParsed()
    {
        const QList<ResultField> fields = Fields(m_form, m_args.kind);
        const ConditionFields conditionFields = ConditionFieldsOf(fields);
        m_where = BuildWhereConditions(m_args.wheres, conditionFields);
        if (!m_where.error.isEmpty())
            return refuse(m_where.error);
        // The search's dates are checked in their form before the database is
        // opened; against the go-live month and today once it is.
        if (m_form == Form::BillSearch && (!isDate(m_args.from) || !isDate(m_args.to)))
            return refuse(CheckBillSearchRange(m_args.from, m_args.to, QString(), QString())->message);

        return m_line.runOnService(m_args.service, [this](const DataServiceClient &client) { return runOn(client); });
    }

    // Loads the form's session for the operator and stops with its code when the load does not
    // finish with kDone. It then builds the statement and writes the report.
    int runOn(const DataServiceClient &client)
    {
        SessionParams session;
        session.OperatorCode = m_args.operatorCode;
        const SessionLoader loader = m_form == Form::BillSearch ? LoadBillSearchSession : LoadBrowserSession;
        const QString databaseType = client.GetDatabaseType();
        if (const SessionLoad load = LoadCommandSession(client, databaseType, loader, session, m_args.service); load.code != kDone)
            return m_line.finish(load.code, load.message);
        // m_shape must be set before statement() runs, below or in streamRows, since the search
        // statement depends on it.
        m_shape = SearchShapeFor(databaseType);
        if (m_form == Form::BillSearch) {
            // Second range check, now against the session's go-live month (qyny) and its current
            // date.
            if (const auto problem = CheckBillSearchRange(m_args.from, m_args.to, session.qyny, session.CurrentDate))
                return refuse(problem->message);
        }
        progress(QStringLiteral("querying %1…").arg(Title(m_form, m_args.kind)));
        // Streaming happens only when the service object implements QueryStreaming and the format
        // can be written row by row. Otherwise the whole result is held in memory.
        auto *streaming = dynamic_cast<QueryStreaming *>(client.service());
        if (streaming && StreamsRows(m_args.format))
            return streamRows(*streaming, session);
        ClientDataSet result;
        QVariant errors;
        if (!client.QueryData(statement(), result, &errors))
            return fail(QStringLiteral("the query failed: %1").arg(BuildErrorText(errors, QString()).trimmed()));
        // A result without a ready table is rebuilt from its data packet.
        ResultTablePtr rows = result.table();
        if (!rows)
            rows = DataPacket::toTable(result.toPacket());
        GridReport report = ResultReport(m_form, m_args.kind, rows);
        report.setVariables(variables(session));
        // With --show-condition, the page header grows by as many lines as the condition pane
        // would hold.
        report.setHeaderHeight(PageHeaderHeight(m_args.showCondition, ConditionPaneLines(paneText())));
        progress(QStringLiteral("writing %1 rows to %2…").arg(report.rowCount()).arg(m_args.exportPath));
        const ExportResult written = ExportReport(report, m_args.format, m_args.exportPath);
        if (!written.ok)
            return fail(QStringLiteral("the export failed: %1").arg(written.error));
        m_line.out() << QStringLiteral("%1: %2 rows").arg(Title(m_form, m_args.kind)).arg(report.rowCount()) << Qt::endl;
        // One export may write more than one file; each is printed on its own line.
        for (const QString &file : written.files)
            m_line.out() << file << Qt::endl;
        return kDone;
    }

    // The rows go to the file as the engine hands them over, a chunk at a
    // time: memory stays flat whatever the row count.
    int streamRows(QueryStreaming &streaming, const SessionParams &session)
    {
        // A report with no rows supplies the columns and page header for the writer. Each chunk
        // below goes through ResultReport as well, so its cells read as the whole-result export's
        // would.
        GridReport head = ResultReport(m_form, m_args.kind, nullptr);
        head.setVariables(variables(session));
        head.setHeaderHeight(PageHeaderHeight(m_args.showCondition, ConditionPaneLines(paneText())));
        progress(QStringLiteral("writing the rows to %1 as they arrive…").arg(m_args.exportPath));
        QString error;
        const std::unique_ptr<ReportRowWriter> writer =
            OpenReportRowWriter(head, m_args.format, m_args.exportPath, &error);
        if (!writer)
            return fail(QStringLiteral("the export failed: %1").arg(error));
        // Counted across chunks. For example, chunks of 4096, 4096 and 100 rows give 8292, used in
        // the footer and the summary line.
        qint64 rows = 0;
        QStringList errors;
        // Returns false as soon as the writer refuses a row. The writer's error is then reported
        // after StreamQuery returns.
        const auto sink = [&](const ResultTablePtr &chunk) {
            const GridReport part = ResultReport(m_form, m_args.kind, chunk);
            const int columns = int(part.columns().size());
            QStringList cells;
            for (int r = 0; r < part.rowCount(); ++r) {
                cells.clear();
                for (int c = 0; c < columns; ++c)
                    cells.append(part.cellText(r, c));
                if (!writer->addRow(cells))
                    return false;
            }
            rows += part.rowCount();
            return true;
        };
        const bool queried = streaming.StreamQuery(statement(), kStreamChunkRows, sink, &errors);
        // A writer error is reported ahead of the query's own outcome.
        if (!writer->error().isEmpty())
            return fail(QStringLiteral("the export failed: %1").arg(writer->error()));
        if (!queried) // the writer goes without finishing: it leaves no file behind
            return fail(QStringLiteral("the query failed: %1")
                            .arg(BuildErrorText(QVariant(QVariantList(errors.begin(), errors.end())), QString())
                                     .trimmed()));
        // The row count goes into the first column's footer. finish writes the footers and
        // completes the file.
        std::vector<ReportColumn> footers = head.columns();
        if (!footers.empty())
            footers.front().footer = CountFooterText(rows);
        error = writer->finish(footers);
        if (!error.isEmpty())
            return fail(QStringLiteral("the export failed: %1").arg(error));
        m_line.out() << QStringLiteral("%1: %2 rows").arg(Title(m_form, m_args.kind)).arg(rows) << Qt::endl;
        m_line.out() << m_args.exportPath << Qt::endl;
        return kDone;
    }

    // The search's statement takes the dates, the condition and m_shape. The browser's wraps its
    // base statement for the kind in the condition, then finalises it.
    QString statement() const
    {
        const int kind = m_args.kind;
        if (m_form == Form::BillSearch)
            return BillSearchStatement(kind, m_args.from, m_args.to, m_where.condition, m_shape);
        return BrowserFinal(WrapWithCondition(BrowserBase(kind), m_where.condition));
    }

    // The search's prefix names its date range, parsed from YYYYMMDD. The browser's names the
    // kind.
    QString conditionPrefix() const
    {
        if (m_form == Form::BillSearch)
            return BillSearchConditionPrefix(QDate::fromString(m_args.from, QStringLiteral("yyyyMMdd")),
                                             QDate::fromString(m_args.to, QStringLiteral("yyyyMMdd")));
        return BrowserConditionPrefix(m_args.kind);
    }

    QString conditionText() const { return GetConditionText(conditionPrefix(), m_where.items, {}); }
    // What the form's condition pane would hold.
    QString paneText() const { return conditionText().replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed(); }

    // The page header's variables come from the session. condi stays empty unless --show-condition
    // is set.
    ReportVariables variables(const SessionParams &session) const
    {
        ReportVariables v;
        v.oper = session.OperatorName;
        v.date = session.CurrentDate;
        v.time = TimeOfDateTime(session.CurrentDateTime);
        v.title = Title(m_form, m_args.kind);
        v.condi = m_args.showCondition ? conditionText() : QString();
        return v;
    }

    void progress(const QString &line) { m_line.note(line); }
    int refuse(const QString &message) { return m_line.refuse(message); }
    int fail(const QString &message) { return m_line.fail(message); }

    // m_where is set by runParsed. m_shape keeps Established until runOn sets it from the database
    // type.
    Form m_form;
    CommandLine m_line;
    QueryArguments m_args;
    WhereConditions m_where;
    SearchShape m_shape = SearchShape::Established;
};

} // namespace

int RunSearchCommand(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    return QueryRun(Form::BillSearch, out, err).run(arguments);
}

int RunBrowseCommand(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    return QueryRun(Form::Browser, out, err).run(arguments);
}
