// The frame every command shares: its parser with --help, the usage errors
// with their wording, and its messages on standard error, each prefixed
// "goodsback NAME: " and answered with the exit code its kind of outcome gives
// (kDone, kRefused, kFailed).
#pragma once

#include "ServiceOptions.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>

class DataServiceClient;

class CommandLine {
public:
    // Positional arguments that parse() leaves for the command to check.
    static constexpr qsizetype kAnyPositional = -1;

    // `name`: the command as the user types it ("import").
    CommandLine(const QString &name, QTextStream &out, QTextStream &err);

    const QString &name() const { return m_name; }
    QCommandLineParser &parser() { return m_parser; }
    const QCommandLineParser &parser() const { return m_parser; }
    QTextStream &out() { return m_out; }
    QTextStream &err() { return m_err; }

    // Adds `options` in their order, then --help, which the help lists last.
    void setOptions(const QList<QCommandLineOption> &options);

    // Reads `arguments` (program, command, options…). Help: the help text in
    // *text. Error: the parser's reason, or "unexpected argument: X" for the
    // first of more than `maxPositional` positional arguments.
    Parsed parse(const QStringList &arguments, QString *text, qsizetype maxPositional = 0);
    // "unexpected argument: X" for the first positional argument past
    // `allowed`; empty when there is none.
    QString unexpectedArgument(qsizetype allowed) const;
    // "NAME needs A, B (see goodsback NAME --help)"; empty when nothing is missing.
    QString needs(const QStringList &missing) const;

    // The answer to a parse: the help printed (kDone), the usage error
    // (kFailed), or, to run, `run`'s exit code.
    int answer(Parsed parsed, const QString &text, const std::function<int()> &run);
    // Opens the service `options` name and runs `work` on it; a service that
    // cannot be opened, or that fails while `work` runs, fails the command.
    int runOnService(const DataServiceOptions &options, const std::function<int(const DataServiceClient &)> &work);

    // Writes `message` to standard error and gives the exit code: kRefused
    // for a refusal with its reason, kFailed for a bad command line or a
    // data service that failed.
    int refuse(const QString &message);
    int fail(const QString &message);
    // The same for an outcome that carries its exit code; kDone writes nothing.
    int finish(int code, const QString &message);
    // A progress line on standard error.
    void note(const QString &line);

private:
    QString m_name;
    QTextStream &m_out;
    QTextStream &m_err;
    QCommandLineParser m_parser;
};

// "--today takes a date YYYYMMDD" when `today` is given and is no date;
// empty otherwise.
QString TodayProblem(const QString &today);
