/*
 * Text helpers for SQL literals: doubling quotes, checking that a text can be stored, and escaping
 * typed text for LIKE patterns.
 */
#include "common/SqlText.h"

QString SqlEscape(const QString &text)
{
    QString escaped = text;
    // "O'Brien" becomes "O''Brien", and SqlQuote then gives 'O''Brien'.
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
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == 0 || c == 0xfffe || c == 0xffff || QChar::isLowSurrogate(c))
            return false;
        // A high surrogate must be followed by a low one, and the pair is then skipped as one
        // character; a low surrogate found alone is rejected above.
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= text.size() || !QChar::isLowSurrogate(text.at(i + 1).unicode()))
                return false;
            ++i;
        }
    }
    return true;
}

QString SqlLikeEscape(const QString &text)
{
    QString escaped = SqlEscape(text);
    // "a\b" becomes "a\\b", which matches the literal a\b only together with the escape clause.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    return escaped;
}

QString SqlLikeEscapeClause(const QString &text)
{
    return text.contains(QLatin1Char('\\')) ? QStringLiteral(" escape '\\'") : QString();
}
