/*
 * Declares the data-service and sign-in options shared by the commands and copies their values
 * into DataServiceOptions. It also parses a command line with the command word taken out and
 * rewrites the help's usage line to name the command. Finally, it opens the data service for a
 * piece of work, turning a std::exception thrown while that work runs into the caller's failure
 * answer.
 */
#include "ServiceOptions.h"

ServiceOptions::ServiceOptions(const QString &todayHelp)
    : database(QStringLiteral("database"), QStringLiteral("The database (sqlite:PATH, postgresql://…, odbc:…)."),
               QStringLiteral("url")),
      dialect(QStringLiteral("dialect"), QStringLiteral("SQL dialect behind odbc:."), QStringLiteral("name")),
      today(QStringLiteral("today"), todayHelp, QStringLiteral("YYYYMMDD")),
      sqlLog(QStringLiteral("sql-log"), QStringLiteral("Log every data-service call to this file."),
             QStringLiteral("file")),
      passwordFile(QStringLiteral("password-file"),
                   QStringLiteral("The operator's password: this file's first line (else GOODSBACK_PASSWORD, "
                                  "else asked on the terminal)."),
                   QStringLiteral("file")),
      bindOperator(QStringLiteral("bind-operator"),
                   QStringLiteral("PostgreSQL: act as the operator bound to the database login of --database "
                                  "(goodsback operator bind); no password of the module is asked."))
{
}

void ServiceOptions::read(const QCommandLineParser &parser, DataServiceOptions *options) const
{
    options->databaseUrl = parser.value(database).trimmed();
    // The dialect is upper-cased and the URL trimmed. --today and --sql-log are copied as given.
    options->dialect = parser.value(dialect).toUpper();
    options->today = parser.value(today);
    options->sqlLogFile = parser.value(sqlLog);
}

void ServiceOptions::readSignIn(const QCommandLineParser &parser, DataServiceOptions *options) const
{
    options->passwordFile = parser.value(passwordFile);
    options->bindOperator = parser.isSet(bindOperator);
}

// For example, "Usage: ./bin/goodsback-cli [options]\n…" becomes "Usage: goodsback search
// [options]\n…".
QString CommandHelpText(const QCommandLineParser &parser, const QString &command)
{
    // Qt names the program file as started (./bin/goodsback-cli); the user
    // typed the host's name and the command.
    QString help = parser.helpText();
    const QString usage = QStringLiteral("Usage: ");
    const qsizetype end = help.indexOf(QLatin1String(" [options]"));
    const qsizetype lineEnd = help.indexOf(QLatin1Char('\n'));
    const QString named = QStringLiteral("goodsback %1").arg(command);
    // The rewrite happens only when " [options]" lies on the first line, after "Usage: ".
    // Otherwise a usage line is put in front of the parser's text.
    if (help.startsWith(usage) && end > 0 && (lineEnd < 0 || end < lineEnd))
        return help.replace(usage.size(), end - usage.size(), named);
    return usage + named + QStringLiteral(" [options]\n") + help;
}

Parsed ParseCommandLine(QCommandLineParser &parser, const QStringList &arguments, QString *text)
{
    // The command's name is the second word; the parser sees the program and the options.
    QStringList withoutCommand = arguments;
    // The second word is taken out, so the parser never sees it as a positional argument. With
    // only the program name, the command is empty.
    const QString command = withoutCommand.size() > 1 ? withoutCommand.takeAt(1) : QString();
    if (!parser.parse(withoutCommand)) {
        *text = parser.errorText();
        return Parsed::Error;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        *text = CommandHelpText(parser, command);
        return Parsed::Help;
    }
    return Parsed::Run;
}

std::optional<DataServiceClient> OpenServiceClient(const DataServiceOptions &options, QString *error)
{
    HalvaneMIS_TLB::ICoorDisp *service = OpenDataService(options, error);
    if (!service)
        return std::nullopt;
    const DataServiceClient client(service);
    service->Release(); // the client holds it now
    return client;
}

int RunOnService(const DataServiceOptions &options, const std::function<int(const DataServiceClient &)> &work,
                 const std::function<int(const QString &)> &fail)
{
    QString error;
    const std::optional<DataServiceClient> client = OpenServiceClient(options, &error);
    if (!client)
        return fail(error);
    // Only std::exception is caught and reported through `fail`. Other throws propagate.
    try {
        return work(*client);
    } catch (const std::exception &e) {
        return fail(QStringLiteral("the data service failed: %1").arg(QString::fromUtf8(e.what())));
    }
}
