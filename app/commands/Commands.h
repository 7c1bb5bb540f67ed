// The commands that open no window (goodsback init, load-master, check,
// search, browse): they run in goodsback-cli, which links the module's
// widget-free rules, so that the host program itself links none of the
// module's code.
#pragma once

#include <QStringList>
#include <QTextStream>

// `arguments` as the program received them ("goodsback", COMMAND, ...).
// Returns the command's exit code; 2 for a missing or unknown command.
int RunCommand(const QStringList &arguments, QTextStream &out, QTextStream &err);

// Whether the command of `arguments` (as the program received them) draws
// reports (PDF, pictures; CSV, text and workbooks are written without
// drawing) and so needs Qt's graphics, on the offscreen
// platform: it never opens a window.
bool CommandDrawsReports(const QStringList &arguments);
