// A LIKE pattern: "%" matches any run of characters (also none), "_" exactly
// one character; everything else matches itself, with letter case. There is
// no escape character. The common shapes ("abc", "abc%", "%abc%") take a
// direct route; the rest use a backtracking matcher that is linear in
// practice and never recursive.
#pragma once

#include <QString>
#include <QStringView>

class LikePattern {
public:
    explicit LikePattern(const QString &pattern);

    bool matches(QStringView text) const;
    const QString &pattern() const { return m_pattern; }

private:
    enum class Shape { Exact, Prefix, Suffix, Contains, General };

    bool matchesGeneral(QStringView text) const;

    QString m_pattern;
    QString m_literal; // the pattern's literal part for the direct shapes
    Shape m_shape = Shape::General;
};
