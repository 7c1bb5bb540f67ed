/*
 * Tokenises SQL so that tests can compare statement structure while ignoring what string literals
 * hold, and matches LIKE patterns on code points. Shape is the base. Problem scans its tokens for
 * marks of an unclosed or multi-part statement, Kind blanks numbers, and SameShape compares two
 * token lists. Like works on its own.
 */
#include "HostileSql.h"

namespace HostileSql {

QStringList Shape(const QString &sql)
{
    QStringList tokens;
    const qsizetype n = sql.size();
    const auto isWordStart = [](QChar c) { return c.isLetter() || c == u'_'; };
    // After a letter or underscore, words may also hold digits and '$'. A leading digit starts a
    // number instead.
    const auto isWordChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f') {
            ++i;
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            tokens << QStringLiteral("comment");
            const qsizetype end = sql.indexOf(u'\n', i);
            i = end < 0 ? n : end + 1;
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            tokens << (end < 0 ? QStringLiteral("unterminated") : QStringLiteral("comment"));
            i = end < 0 ? n : end + 2;
        } else if (c == u'\'' || c == u'"') {
            // A doubled closing character stays inside.
            qsizetype j = i + 1;
            bool closed = false;
            for (; j < n; ++j) {
                if (sql.at(j) != c)
                    continue;
                // In 'it''s', the pair at j is skipped, so the literal closes only at the last
                // quote.
                if (j + 1 < n && sql.at(j + 1) == c) {
                    ++j;
                    continue;
                }
                closed = true;
                break;
            }
            // String literals collapse to "'" so their content never alters the shape. Quoted
            // names keep their full text, quotes included, since another name is another
            // statement.
            if (!closed)
                tokens << QStringLiteral("unterminated");
            else if (c == u'\'')
                tokens << QStringLiteral("'");
            else
                tokens << QStringLiteral("q:") + sql.mid(i, j - i + 1);
            i = closed ? j + 1 : n;
        } else if (c.isDigit()) {
            const qsizetype start = i;
            // Dots join numbers, so "1.5" and "1.2.3" are each one token.
            while (i < n && (sql.at(i).isDigit() || sql.at(i) == u'.'))
                ++i;
            tokens << QStringLiteral("n:") + sql.mid(start, i - start);
        } else if (isWordStart(c)) {
            const qsizetype start = i;
            while (i < n && isWordChar(sql.at(i)))
                ++i;
            tokens << QStringLiteral("w:") + sql.mid(start, i - start).toLower();
        } else {
            // Every other character, ';' and operators included, is a token of its own.
            tokens << QStringLiteral("s:") + c;
            ++i;
        }
    }
    return tokens;
}

QString Problem(const QString &sql)
{
    const QStringList tokens = Shape(sql);
    // The first offending token wins: "select 1; drop t" gives "s:;".
    for (const QString &t : tokens)
        if (t == QLatin1String("unterminated") || t == QLatin1String("comment") || t == QLatin1String("s:;"))
            return t;
    return QString();
}

QString Kind(const QString &sql)
{
    QStringList tokens = Shape(sql);
    for (QString &t : tokens)
        if (t.startsWith(QLatin1String("n:")))
            t = QStringLiteral("n");
    return tokens.join(QLatin1Char(' '));
}

bool Like(const QString &value, const QString &pattern, bool foldCase)
{
    const QList<uint> v = value.toUcs4();
    const QList<uint> p = pattern.toUcs4();
    // Only ASCII A–Z fold. Other letters compare exactly.
    const auto fold = [foldCase](uint c) { return foldCase && c >= 'A' && c <= 'Z' ? c + 32 : c; };
    // Iterative match with one backtrack point per "%".
    qsizetype vi = 0, pi = 0, starP = -1, starV = 0;
    while (vi < v.size()) {
        if (pi < p.size() && p.at(pi) == '%') {
            starP = pi++;
            starV = vi;
        } else if (pi < p.size() && (p.at(pi) == '_' || fold(p.at(pi)) == fold(v.at(vi)))) {
            ++pi;
            ++vi;
        } else if (starP >= 0) {
            // The last "%" absorbs one more value character and matching resumes after it. Value
            // "abab" with pattern "%ab" fails at vi 2, retries from vi 1 and then vi 2, and
            // matches.
            pi = starP + 1;
            vi = ++starV;
        } else {
            // Without an earlier "%", any mismatch, or a pattern used up before the value, fails.
            return false;
        }
    }
    // Trailing "%" match the empty remainder, so "ab%" matches "ab".
    while (pi < p.size() && p.at(pi) == '%')
        ++pi;
    return pi == p.size();
}

bool SameShape(const QString &a, const QString &b)
{
    return Shape(a) == Shape(b);
}

} // namespace HostileSql
