// Lengths and sizes that the system counts in GBK bytes: one byte for an ASCII
// character, two for any other character.
#pragma once

#include <QString>

int GbkLength(const QString &text);
// The longest leading part of `text` that fits in `bytes` GBK bytes; a
// character that would straddle the limit is left out whole.
QString GbkTruncate(const QString &text, int bytes);
