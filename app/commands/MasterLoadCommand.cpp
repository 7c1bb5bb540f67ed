/*
 * Loads one kind of master data from one file into a database that init has already set up. The
 * command line gives the kind, the file, a mode for rows that already exist and a progress step.
 * The file must exist before any service is opened. With the service open, the operator signs in,
 * and the file is handed to LoadMasterFile together with progress callbacks that write notes
 * through the CommandLine. The load's outcome then becomes a summary, a problem list, a refusal or
 * a failure.
 */
#include "MasterLoadCommand.h"

#include "CommandLine.h"
#include "CommandSignIn.h"
#include "ServiceOptions.h"

#include "dataservice/DataServiceClient.h"
#include "masterdata/MasterData.h"
#include "masterdata/MasterLoad.h"
#include "masterdata/MasterPlan.h"
#include "service/DataServiceFactory.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <algorithm>

namespace {

// More problems than this are counted, not listed: the first ones show what
// is wrong with the file.
constexpr int kListedProblems = 200;

// Filled by parseLoadArguments and then only read; `kind` stays null until a kind name matches.
struct LoadArguments {
    DataServiceOptions service;
    const MasterKindInfo *kind = nullptr;
    QString file;
    ExistingRows existing = ExistingRows::Refuse;
    int progressStep = 10000;
    QString operatorCode;
};

// Reads the command line into `parsed`; the help text or the reason in *error.
Parsed parseLoadArguments(CommandLine &line, const QStringList &arguments, LoadArguments *parsed, QString *error)
{
    QCommandLineParser &parser = line.parser();
    parser.setApplicationDescription(
        QStringLiteral("Loads master data into a database set up with goodsback init, one kind per file (CSV with a "
                       "header row, .xlsx, .xls or .ods), all rows or none. Kinds, in loading order: %1.")
            .arg(MasterKindNames()));
    parser.addPositionalArgument(QStringLiteral("kind"), QStringLiteral("What the file holds: %1.").arg(MasterKindNames()));
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The file: a header row naming the columns, then one row per record."));
    const ServiceOptions service(QStringLiteral("Pin the service's date (a new goods item's date by default)."));
    const QCommandLineOption merge(QStringLiteral("merge"), QStringLiteral("Update rows the database has, add the others."));
    const QCommandLineOption replace(QStringLiteral("replace"), QStringLiteral("Delete the kind's rows first, then add the file's (refused when other rows name a deleted code)."));
    const QCommandLineOption progress(QStringLiteral("progress-every"), QStringLiteral("Report progress every N rows (default 10000)."), QStringLiteral("n"), QStringLiteral("10000"));
    const QCommandLineOption operatorCode(QStringLiteral("operator"),
                                          QStringLiteral("The operator who loads (default GOODSBACK_OPERATOR, else 001)."),
                                          QStringLiteral("code"));
    line.setOptions(service.all() + service.signIn() + QList<QCommandLineOption>{merge, replace, progress, operatorCode});
    // The count of KIND and FILE is checked after --database.
    if (const Parsed outcome = line.parse(arguments, error, CommandLine::kAnyPositional); outcome != Parsed::Run)
        return outcome;
    const QStringList positional = parser.positionalArguments();
    bool stepOk = false;
    // A value that is not a number leaves `stepOk` false, as "abc" does. "0" parses but is refused
    // later for being below 1.
    parsed->progressStep = parser.value(progress).toInt(&stepOk);
    service.read(parser, &parsed->service);
    service.readSignIn(parser, &parsed->service);
    parsed->operatorCode = CommandOperatorCode(parser.value(operatorCode).trimmed(), parser.isSet(operatorCode),
                                               QStringLiteral("001"));
    // The schema and the parameters come from goodsback init; a load creates nothing else.
    parsed->service.requireInitialised = true;
    // When both flags are set, replace would win, but that pairing is refused below anyway.
    parsed->existing = parser.isSet(replace) ? ExistingRows::Replace
        : parser.isSet(merge)                ? ExistingRows::Merge
                                             : ExistingRows::Refuse;
    // The first failing check sets the error. The assignment inside the kind check stores the
    // matched kind as it tests it.
    if (parsed->service.databaseUrl.isEmpty())
        *error = QStringLiteral("load-master needs --database URL");
    else if (positional.size() < 2)
        *error = QStringLiteral("load-master needs KIND and FILE (kinds: %1)").arg(MasterKindNames());
    else if (positional.size() > 2)
        *error = line.unexpectedArgument(2);
    else if (!(parsed->kind = MasterKindNamed(positional.first())))
        *error = QStringLiteral("unknown kind \"%1\"; the kinds are, in loading order: %2").arg(positional.first(), MasterKindNames());
    else if (parser.isSet(merge) && parser.isSet(replace))
        *error = QStringLiteral("--merge and --replace exclude each other");
    else if (!stepOk || parsed->progressStep < 1)
        *error = QStringLiteral("--progress-every takes a whole number from 1 up");
    else {
        // The file path is stored only when every check has passed.
        parsed->file = positional.at(1);
        return Parsed::Run;
    }
    return Parsed::Error;
}

// The suffix for the summary line; the default refuse mode adds nothing.
QString modeName(ExistingRows existing)
{
    switch (existing) {
    case ExistingRows::Merge: return QStringLiteral(" (merge)");
    case ExistingRows::Replace: return QStringLiteral(" (replace)");
    case ExistingRows::Refuse: break;
    }
    return QString();
}

// Lists at most kListedProblems. With 250 problems, 200 lines are printed and then "... and 50
// more".
void listProblems(const MasterPlan &plan, const QString &file, QTextStream &err)
{
    err << "goodsback load-master: " << file << ": " << plan.problems.size()
        << (plan.problems.size() == 1 ? " problem" : " problems") << "; nothing was written:" << Qt::endl;
    const qsizetype listed = std::min<qsizetype>(plan.problems.size(), kListedProblems);
    for (qsizetype i = 0; i < listed; ++i)
        err << "  " << MasterProblemText(plan.problems.at(i)) << Qt::endl;
    if (plan.problems.size() > listed)
        err << "  ... and " << plan.problems.size() - listed << " more" << Qt::endl;
}

// The counts come from the plan; the "already present" and "adjusted" parts appear only when they
// are above zero.
void printSummary(const LoadArguments &args, const MasterPlan &plan, QTextStream &out)
{
    out << "Loaded " << args.kind->name << " from " << args.file << " into " << args.kind->table << modeName(args.existing)
        << ": " << plan.rows << " rows read, " << plan.added << " added, " << plan.updated << " updated, " << plan.deleted
        << " deleted";
    if (plan.unchanged > 0)
        out << ", " << plan.unchanged << " already present";
    if (plan.adjusted > 0)
        out << ", " << plan.adjusted << " other rows given a new level or leaf flag";
    out << Qt::endl;
}

int load(CommandLine &line, const LoadArguments &args, const DataServiceClient &client)
{
    // Master data is changed by an operator who signed in.
    const CommandSignIn signIn = SignInCommandOperator(client, args.operatorCode, args.service);
    // A failed sign-in ends the command with the sign-in's own exit code and message, before the
    // file is read.
    if (signIn.code != kDone)
        return line.finish(signIn.code, signIn.message);
    MasterLoadOptions options;
    options.operatorCode = signIn.operatorCode;
    options.existing = args.existing;
    options.progressStep = args.progressStep;
    // Called during checking. The callbacks hold references to `line` and `args`, which stay alive
    // for the synchronous call below.
    options.progress = [&line](int checked, int total) {
        line.note(QStringLiteral("checked %1 of %2 rows").arg(checked).arg(total));
    };
    // With the default step of 10000, writing 500 rows prints no note and writing 20000 rows
    // prints one.
    options.writing = [&line, &args](int rows) {
        if (rows >= args.progressStep)
            line.note(QStringLiteral("writing %1 rows in one transaction").arg(rows));
    };
    const MasterLoadOutcome outcome = LoadMasterFile(*args.kind, args.file, client, options);
    switch (outcome.result) {
    case MasterLoadOutcome::Result::Loaded:
        printSummary(args, outcome.plan, line.out());
        return kDone;
    case MasterLoadOutcome::Result::Unreadable:
        return line.refuse(outcome.error); // a file that cannot be read is bad input, like bad rows
    // The problems are printed here in full, so kRefused is returned directly rather than through
    // refuse with a single message.
    case MasterLoadOutcome::Result::Refused:
        listProblems(outcome.plan, args.file, line.err());
        return kRefused;
    // A failure leaves the switch and is reported by fail below with the outcome's error.
    case MasterLoadOutcome::Result::Failed:
        break;
    }
    return line.fail(outcome.error);
}

} // namespace

int RunMasterLoadCommand(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    CommandLine line(QStringLiteral("load-master"), out, err);
    LoadArguments parsed;
    QString error;
    return line.answer(parseLoadArguments(line, arguments, &parsed, &error), error, [&] {
        // A missing file is refused before the database is opened.
        if (!QFileInfo(parsed.file).isFile())
            return line.refuse(QStringLiteral("there is no file %1").arg(parsed.file));
        return line.runOnService(parsed.service,
                                 [&](const DataServiceClient &client) { return load(line, parsed, client); });
    });
}
