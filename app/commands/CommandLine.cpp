/*
 * Provides the frame each command builds on. A command creates one CommandLine, sets its options,
 * parses, then passes the outcome to answer(), which prints the help, reports a usage error or
 * runs the command. Messages go to the error stream as "goodsback NAME: ..." through finish(),
 * which writes only for codes other than kDone. refuse() and fail() are finish() with kRefused and
 * kFailed.
 */
#include "CommandLine.h"

#include "dataservice/DataServiceClient.h"
#include "queries/ReturnabilityCheck.h"

CommandLine::CommandLine(const QString &name, QTextStream &out, QTextStream &err)
    : m_name(name), m_out(out), m_err(err)
{
}

void CommandLine::setOptions(const QList<QCommandLineOption> &options)
{
    m_parser.addOptions(options);
    // --help is added after the command's own options, so the help lists it last.
    m_parser.addHelpOption();
}

Parsed CommandLine::parse(const QStringList &arguments, QString *text, qsizetype maxPositional)
{
    if (const Parsed outcome = ParseCommandLine(m_parser, arguments, text); outcome != Parsed::Run)
        return outcome;
    // kAnyPositional skips the count and leaves every positional argument for the command to
    // check.
    if (maxPositional == kAnyPositional)
        return Parsed::Run;
    *text = unexpectedArgument(maxPositional);
    // With the default maxPositional of 0, any positional argument is an error, and the first one
    // is named.
    return text->isEmpty() ? Parsed::Run : Parsed::Error;
}

QString CommandLine::unexpectedArgument(qsizetype allowed) const
{
    const QStringList positional = m_parser.positionalArguments();
    if (positional.size() <= allowed)
        return QString();
    // The first extra argument sits at index `allowed`: with allowed 1 and positionals a, b, the
    // message names b.
    return QStringLiteral("unexpected argument: %1").arg(positional.at(allowed));
}

QString CommandLine::needs(const QStringList &missing) const
{
    if (missing.isEmpty())
        return QString();
    // With name "audit" and missing {"--from YYYYMMDD", "--to YYYYMMDD"}, this gives "audit needs
    // --from YYYYMMDD, --to YYYYMMDD (see goodsback audit --help)".
    return QStringLiteral("%1 needs %2 (see goodsback %1 --help)").arg(m_name, missing.join(QStringLiteral(", ")));
}

int CommandLine::answer(Parsed parsed, const QString &text, const std::function<int()> &run)
{
    switch (parsed) {
    case Parsed::Help:
        // Help goes to standard output and ends the command with kDone, not as an error.
        m_out << text;
        m_out.flush();
        return kDone;
    case Parsed::Error: return fail(text);
    case Parsed::Run: break;
    }
    return run();
}

int CommandLine::runOnService(const DataServiceOptions &options,
                              const std::function<int(const DataServiceClient &)> &work)
{
    // Failures that RunOnService reports go through this object's fail(), so they carry the
    // command's prefix and kFailed.
    return RunOnService(options, work, [this](const QString &message) { return fail(message); });
}

int CommandLine::refuse(const QString &message)
{
    return finish(kRefused, message);
}

int CommandLine::fail(const QString &message)
{
    return finish(kFailed, message);
}

int CommandLine::finish(int code, const QString &message)
{
    if (code != kDone)
        note(message);
    return code;
}

void CommandLine::note(const QString &line)
{
    m_err << "goodsback " << m_name << ": " << line << Qt::endl;
}

QString TodayProblem(const QString &today)
{
    // An empty value means --today was not given and passes. Any other value must satisfy
    // Returnability::IsValidDate.
    if (today.isEmpty() || Returnability::IsValidDate(today))
        return QString();
    return QStringLiteral("--today takes a date YYYYMMDD");
}
