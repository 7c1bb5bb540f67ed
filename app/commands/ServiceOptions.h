// The options of every command that opens the data service: --database,
// --dialect, --today and --sql-log, declared once so that the commands name
// and read them alike.
#pragma once

#include "dataservice/DataServiceClient.h"
#include "service/DataServiceFactory.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>

#include <functional>
#include <optional>

class ServiceOptions {
public:
    // `todayHelp`: what pinning the date means for the command.
    explicit ServiceOptions(const QString &todayHelp = QStringLiteral("Pin the service's date."));

    const QCommandLineOption database;
    const QCommandLineOption dialect;
    const QCommandLineOption today;
    const QCommandLineOption sqlLog;
    const QCommandLineOption passwordFile;
    const QCommandLineOption bindOperator;

    QList<QCommandLineOption> all() const { return {database, dialect, today, sqlLog}; }
    // How a command that acts as an operator signs in: --password-file, --bind-operator.
    QList<QCommandLineOption> signIn() const { return {passwordFile, bindOperator}; }
    // The four values of all() into `options` (the URL trimmed, the dialect upper case).
    void read(const QCommandLineParser &parser, DataServiceOptions *options) const;
    // The values of signIn() into `options`; only for a parser that knows them.
    void readSignIn(const QCommandLineParser &parser, DataServiceOptions *options) const;
};

// Outcome of reading a command line: run, print the help, or a usage error.
enum class Parsed { Run, Help, Error };

// Reads `arguments` (program, command, options…) with `parser`, which knows
// the command's options: Help puts the help text, whose usage line names the
// command ("Usage: goodsback import [options] FILE"), in *text; Error the
// parser's reason. The options' values are read from `parser` afterwards.
Parsed ParseCommandLine(QCommandLineParser &parser, const QStringList &arguments, QString *text);

// `helpText` of a parser with its usage line naming `command` as the user
// typed it, whatever the program file is called.
QString CommandHelpText(const QCommandLineParser &parser, const QString &command);

// The exit codes of every command: done (also --help); refused, with the
// reasons (rows or a question refused, conflicts found, init on a database
// that holds data); a bad command line or a data-service error.
inline constexpr int kDone = 0;
inline constexpr int kRefused = 1;
inline constexpr int kFailed = 2;

// Opens the data service `options` name; none, with the reason in *error,
// when it cannot be opened.
std::optional<DataServiceClient> OpenServiceClient(const DataServiceOptions &options, QString *error);

// Opens the data service and runs `work` on it. A service that cannot be
// opened, or that fails while `work` runs, is reported through `fail` and its
// answer returned.
int RunOnService(const DataServiceOptions &options, const std::function<int(const DataServiceClient &)> &work,
                 const std::function<int(const QString &)> &fail);
