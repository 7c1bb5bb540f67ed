// `goodsback check`: may this store return this goods item to this
// distribution centre on this day? Answers from the live settings, with the
// setting that decided, as text or as JSON.
#pragma once

#include <QStringList>
#include <QTextStream>

// `arguments` as the program received them ("goodsback", "check", ...).
// Returns the exit code: 0 answered (returnable or not), 1 refused (unknown
// store, goods or centre, a bad date), 2 a bad command line or a failure of
// the data service.
int RunCheckCommand(const QStringList &arguments, QTextStream &out, QTextStream &err);
