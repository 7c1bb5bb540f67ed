#include "common/SqlText.h"

QString SqlEscape(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\''), QLatin1String("''"));
    // A NUL would cut the statement short in some drivers; drop it.
    escaped.remove(QChar(u'\0'));
    return escaped;
}

QString SqlQuote(const QString &text)
{
    return QLatin1Char('\'') + SqlEscape(text) + QLatin1Char('\'');
}

bool SqlAcceptable(const QString &text)
{
    return !text.contains(QChar(u'\0'));
}
