/*
 * Dispatches the program's window-free commands by name through one fixed table of runners and
 * summaries, and prints the usage listing from the same table. It also decides, from the arguments
 * alone, whether a command will draw reports, so the caller can set up graphics before any command
 * runs.
 */
#include "Commands.h"

#include "AuditCommand.h"
#include "CheckCommand.h"
#include "HistoryCommand.h"
#include "ImportCommand.h"
#include "InitCommand.h"
#include "MasterLoadCommand.h"
#include "OperatorCommand.h"
#include "QueryCommands.h"

#include <QFileInfo>

namespace {

using CommandRunner = int (*)(const QStringList &, QTextStream &, QTextStream &);

// One table entry; `run` receives the full argument list, the program name and the command name
// included.
struct Command {
    const char *name;
    CommandRunner run;
    const char *summary;
};

// The usage lists commands in this order; a name is matched exactly and the first match runs.
const Command kCommands[] = {
    {"init", RunInitCommand, "set an empty database up for the module"},
    {"audit", RunAuditCommand, "print the trace of bulk deletions (删除记录) over a range of days"},
    {"operator", RunOperatorCommand, "add, disable or list operators, set a password (head office)"},
    {"load-master", RunMasterLoadCommand, "load goods, departments or suppliers from a CSV or workbook file"},
    {"check", RunCheckCommand, "may this store return this goods?"},
    {"history", RunHistoryCommand, "every change of one return setting, and what was in force on a day"},
    {"import", RunImportCommand, "check a workbook against a page of the entry form and save it as a bill"},
    {"search", RunSearchCommand, "export the settings bills' lines of a kind over a range of dates"},
    {"browse", RunBrowseCommand, "export the live return settings of a kind"},
};

void printUsage(QTextStream &stream)
{
    stream << "usage: goodsback COMMAND [options]   (goodsback COMMAND --help for its options)\n";
    // Names are padded to 13 columns so the summaries line up; summaries are read as UTF-8 because
    // some contain Chinese text.
    for (const Command &command : kCommands)
        stream << "  " << QString::fromLatin1(command.name).leftJustified(13) << QString::fromUtf8(command.summary)
               << '\n';
    stream.flush();
}

} // namespace

bool CommandDrawsReports(const QStringList &arguments)
{
    // With no command, `value(1)` gives an empty name, which is neither search nor browse.
    const QString name = arguments.value(1);
    if (name != QLatin1String("search") && name != QLatin1String("browse"))
        return false;
    // CSV, text and workbooks are written without drawing: such a command
    // starts without loading the graphics platform and its fonts.
    QString file;
    // The last --export wins. Both "--export FILE" and "--export=FILE" are accepted, and a
    // trailing --export with no value is ignored.
    for (qsizetype i = 2; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--export") && i + 1 < arguments.size())
            file = arguments.at(i + 1);
        else if (argument.startsWith(QLatin1String("--export=")))
            file = argument.mid(9);
    }
    // The suffix is lowercased, so "R.XLSX" counts as a workbook. With no --export the suffix is
    // empty and the command is taken to draw.
    const QString suffix = QFileInfo(file.trimmed()).suffix().toLower();
    return suffix != QLatin1String("csv") && suffix != QLatin1String("txt") && suffix != QLatin1String("xlsx");
}

int RunCommand(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    // A missing command gives an empty name, which matches no entry and ends as an unknown command
    // with exit 2.
    const QString name = arguments.value(1);
    for (const Command &command : kCommands)
        if (name == QLatin1String(command.name))
            return command.run(arguments, out, err);
    // Help is checked after the table; its usage goes to `out` with exit 0, while an unknown name
    // sends it to `err`.
    if (name == QLatin1String("help") || name == QLatin1String("--help")) {
        printUsage(out);
        return 0;
    }
    err << "goodsback: unknown command \"" << name << "\"\n";
    printUsage(err);
    return 2;
}
