// `goodsback history`: every bill line that touched one return setting, from
// the go-live month to today, oldest first, and what was in force on a day.
#pragma once

#include <QStringList>
#include <QTextStream>

// `arguments` as the program received them ("goodsback", "history", ...).
// Returns the exit code: 0 listed (an empty history too), 1 refused (a key
// that cannot be asked, a bad date), 2 a bad command line or a failure of the
// data service.
int RunHistoryCommand(const QStringList &arguments, QTextStream &out, QTextStream &err);
