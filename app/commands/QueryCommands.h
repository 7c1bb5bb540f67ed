// `goodsback search` and `goodsback browse`: the bill search and the settings
// browser without a window. They build the forms' statements with the forms'
// date checks and the condition builder, run them through the data service,
// and export the report the forms' preview would export with the default
// column layout, in the format the file's extension names.
#pragma once

#include <QStringList>
#include <QTextStream>

// `arguments` as the program received them ("goodsback", "search", ...).
// Exit codes: 0 exported, 1 refused (the search's date checks, a bad
// --where, a unit that is not the head office), 2 a bad command line or a
// failure of the data service or of the export.
int RunSearchCommand(const QStringList &arguments, QTextStream &out, QTextStream &err);
int RunBrowseCommand(const QStringList &arguments, QTextStream &out, QTextStream &err);
