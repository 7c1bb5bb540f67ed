// `goodsback init`: sets a database of one's own up for the module — the
// schema, the month tables from the go-live month, the system parameters the
// forms read and the first operator — on any engine the service opens.
#pragma once

#include <QStringList>
#include <QTextStream>

// `arguments` as the program received them ("goodsback", "init", ...).
// Returns the exit code: 0 done, 1 refused or failed, 2 a bad command line.
int RunInitCommand(const QStringList &arguments, QTextStream &out, QTextStream &err);
