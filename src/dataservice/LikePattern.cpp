/*
 * Implements LikePattern: the constructor sorts a pattern into a direct shape when its only
 * wildcards are a leading and/or trailing "%", and matches then uses one QStringView call or falls
 * back to matchesGeneral, a loop with one backtrack point.
 */
#include "dataservice/LikePattern.h"

namespace {

constexpr QChar anyRun = u'%';
constexpr QChar anyOne = u'_';

bool hasWildcard(QStringView text)
{
    return text.contains(anyRun) || text.contains(anyOne);
}

// Units taken by the character starting at `i`: 2 for a surrogate pair, else 1.
qsizetype charLength(QStringView text, qsizetype i)
{
    // Lets "_" consume a whole surrogate pair; literal characters still compare one code unit at a
    // time.
    return i + 1 < text.size() && text[i].isHighSurrogate() && text[i + 1].isLowSurrogate() ? 2 : 1;
}

} // namespace

LikePattern::LikePattern(const QString &pattern)
    : m_pattern(pattern)
{
    const QStringView p(m_pattern);
    // Contains is tested before Prefix and Suffix. A lone "%" becomes Prefix with an empty
    // literal, matching every text; "%%" becomes Contains with an empty literal. Any "_" or inner
    // "%" leaves the shape General.
    if (!hasWildcard(p)) {
        m_shape = Shape::Exact;
        m_literal = m_pattern;
    } else if (p.size() >= 2 && p.startsWith(anyRun) && p.endsWith(anyRun)
               && !hasWildcard(p.mid(1, p.size() - 2))) {
        m_shape = Shape::Contains;
        m_literal = p.mid(1, p.size() - 2).toString();
    } else if (p.endsWith(anyRun) && !hasWildcard(p.chopped(1))) {
        m_shape = Shape::Prefix;
        m_literal = p.chopped(1).toString();
    } else if (p.startsWith(anyRun) && !hasWildcard(p.mid(1))) {
        m_shape = Shape::Suffix;
        m_literal = p.mid(1).toString();
    }
}

bool LikePattern::matches(QStringView text) const
{
    switch (m_shape) {
    case Shape::Exact:
        return text == m_literal;
    case Shape::Prefix:
        return text.startsWith(m_literal);
    case Shape::Suffix:
        return text.endsWith(m_literal);
    case Shape::Contains:
        return text.contains(m_literal);
    case Shape::General:
        break;
    }
    return matchesGeneral(text);
}

// The classic two-pointer wildcard match: on a mismatch after a "%", retry
// with that "%" swallowing one more character.
bool LikePattern::matchesGeneral(QStringView text) const
{
    const QStringView p(m_pattern);
    qsizetype t = 0;
    qsizetype k = 0;
    qsizetype starAt = -1; // pattern position after the last "%"
    qsizetype starText = 0; // text position that "%" has reached
    while (t < text.size()) {
        if (k < p.size() && p[k] == anyOne) {
            t += charLength(text, t);
            ++k;
        } else if (k < p.size() && p[k] == anyRun) {
            // Only the latest "%" is remembered as the point to resume from.
            starAt = ++k;
            starText = t;
        } else if (k < p.size() && p[k] == text[t]) {
            ++t;
            ++k;
        } else if (starAt >= 0) {
            // Example: "a%c" on "abc": after "a", "%" sets starAt 2 and starText 1; "c" fails
            // against "b", so "%" takes "b", t becomes 2 and "c" matches.
            starText += charLength(text, starText);
            t = starText;
            k = starAt;
        } else {
            return false;
        }
    }
    // Trailing "%" match the empty rest; any other leftover pattern means no match.
    while (k < p.size() && p[k] == anyRun)
        ++k;
    return k == p.size();
}
