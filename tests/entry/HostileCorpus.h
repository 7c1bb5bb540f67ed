// The corpus of hostile texts (tests/fixtures/hostile/texts.txt, whose head
// describes its format), read with its escapes and generated lines, and the
// harmless twin of a text: a text of the same role that a statement builder
// must turn into a statement of exactly the same shape.
#pragma once

#include "common/GbkText.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

struct HostileText {
    QString text;
    int line = 0;    // in the corpus file
    QString label;   // printable, short: for failure messages
};

namespace HostileCorpus {

// A printable form of `text`: control and invisible characters as \u{..},
// cut to `max` code points with the full length appended.
inline QString Printable(const QString &text, int max = 40)
{
    QString out;
    const QList<uint> points = text.toUcs4();
    for (int i = 0; i < points.size() && i < max; ++i) {
        const uint c = points.at(i);
        const QString ch = QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1);
        if (c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0) || !QChar::isPrint(c))
            out += QStringLiteral("\\u{%1}").arg(c, 0, 16);
        else
            out += ch;
    }
    if (points.size() > max)
        out += QStringLiteral("...(%1 code points)").arg(points.size());
    return out;
}

namespace detail {

inline int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The bytes of an escaped line; false with `error` on an unknown escape.
inline bool unescape(const QByteArray &line, QByteArray &out, QString &error)
{
    out.clear();
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line.at(i);
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i >= line.size()) {
            error = QStringLiteral("a backslash ends the line");
            return false;
        }
        switch (line.at(i)) {
        case '\\': out += '\\'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 's': out += ' '; break;
        case '0': out += '\0'; break;
        case 'x': {
            const int hi = i + 1 < line.size() ? hexValue(line.at(i + 1)) : -1;
            const int lo = i + 2 < line.size() ? hexValue(line.at(i + 2)) : -1;
            if (hi < 0 || lo < 0) {
                error = QStringLiteral("\\x needs two hexadecimal digits");
                return false;
            }
            out += char(hi * 16 + lo);
            i += 2;
            break;
        }
        case 'u': {
            const qsizetype close = line.indexOf('}', i);
            bool ok = false;
            const uint code = i + 1 < line.size() && line.at(i + 1) == '{' && close > i + 2
                                  ? line.mid(i + 2, close - i - 2).toUInt(&ok, 16)
                                  : 0;
            if (!ok || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) {
                error = QStringLiteral("\\u{..} needs a code point");
                return false;
            }
            const char32_t point = code;
            out += QString::fromUcs4(&point, 1).toUtf8();
            i = close;
            break;
        }
        default:
            error = QStringLiteral("unknown escape \\%1").arg(QLatin1Char(line.at(i)));
            return false;
        }
    }
    return true;
}

} // namespace detail

// The texts of the corpus at `path`, in file order; empty with `error` when
// the file cannot be read or a line is malformed.
inline QList<HostileText> Load(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = path + QStringLiteral(": ") + file.errorString();
        return {};
    }
    QList<HostileText> texts;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (int n = 0; n < lines.size(); ++n) {
        QByteArray line = lines.at(n);
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        QString problem;
        QString text;
        if (line == "@empty") {
            text = QString();
        } else if (line.startsWith("@chars ")) {
            const QList<QByteArray> parts = line.mid(7).split(' ');
            bool ok = false;
            const int count = parts.value(0).toInt(&ok);
            QByteArray unit;
            if (!ok || parts.size() < 2 || !detail::unescape(line.mid(7 + parts.at(0).size() + 1), unit, problem)
                || unit.isEmpty()) {
                *error = QStringLiteral("line %1: bad @chars %2").arg(n + 1).arg(problem);
                return {};
            }
            const QList<uint> points = QString::fromUtf8(unit).toUcs4();
            QList<uint> repeated;
            while (repeated.size() < count)
                repeated.append(points.at(repeated.size() % points.size()));
            text = QString::fromUcs4(reinterpret_cast<const char32_t *>(repeated.constData()), repeated.size());
        } else if (line.startsWith('@')) {
            *error = QStringLiteral("line %1: unknown generator").arg(n + 1);
            return {};
        } else {
            QByteArray bytes;
            if (!detail::unescape(line, bytes, problem)) {
                *error = QStringLiteral("line %1: %2").arg(n + 1).arg(problem);
                return {};
            }
            text = QString::fromUtf8(bytes); // invalid bytes become U+FFFD
        }
        texts.append({text, n + 1, QStringLiteral("line %1 \"%2\"").arg(n + 1).arg(Printable(text))});
    }
    return texts;
}

// The harmless twin of `text`: every code point replaced by a plain letter of
// the same width ("a" for ASCII, "中" for any other, so that its length in
// code points and in GBK bytes stays the same), except blanks (which the
// builders trim) and the characters in `kept` (those a builder gives a
// meaning of its own: list separators, the backslash it escapes).
inline QString Twin(const QString &text, const QString &kept = QString())
{
    QString twin;
    for (const uint c : text.toUcs4()) {
        if (QChar::isSpace(c) || (c < 0x10000 && kept.contains(QChar(char16_t(c)))))
            twin += QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1);
        else
            twin += c < 0x80 ? QStringLiteral("a") : QStringLiteral("中");
    }
    return twin;
}

} // namespace HostileCorpus
