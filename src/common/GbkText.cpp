#include "common/GbkText.h"

namespace {

// Width of the character starting at `i`, and how many UTF-16 units it takes.
int charWidth(const QString &text, qsizetype i, qsizetype *units)
{
    const QChar c = text.at(i);
    *units = (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
    return c.unicode() < 0x80 ? 1 : 2;
}

} // namespace

int GbkLength(const QString &text)
{
    int length = 0;
    qsizetype units = 1;
    for (qsizetype i = 0; i < text.size(); i += units)
        length += charWidth(text, i, &units);
    return length;
}

QString GbkTruncate(const QString &text, int bytes)
{
    // No character takes more than two bytes per UTF-16 unit.
    if (text.size() * 2 <= bytes)
        return text;
    int length = 0;
    qsizetype units = 1;
    for (qsizetype i = 0; i < text.size(); i += units) {
        length += charWidth(text, i, &units);
        if (length > bytes)
            return text.left(i);
    }
    return text;
}
