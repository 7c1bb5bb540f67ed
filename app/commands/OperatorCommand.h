// `goodsback operator add|passwd|disable|list`: the head office manages who
// may sign in. The one running it signs in first (--operator or
// GOODSBACK_OPERATOR, with a password as every command takes it); a
// database none of whose operators has a password yet (one made before
// passwords were kept) lets `passwd` set the first one without.
#pragma once

#include <QStringList>
#include <QTextStream>

// `arguments` as the program received them ("goodsback", "operator", ACTION, ...).
int RunOperatorCommand(const QStringList &arguments, QTextStream &out, QTextStream &err);
