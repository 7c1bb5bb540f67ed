/*
 * Scans an SQL text once, character by character, into a Shape: lower-cased words outside quotes
 * and comments, each with its parenthesis depth, plus whether the parentheses balance and whether
 * anything follows a top-level ';'. Each public check builds that Shape and judges from it alone;
 * nothing is run. Inside a CREATE TRIGGER, BEGIN/CASE ... END nesting keeps the body's ';' from
 * ending the statement.
 */
#include "service/StatementCheck.h"

#include <QList>
#include <QStringList>

namespace {

struct Word {
    QString text; // lower case
    int depth = 0;
};

struct Shape {
    QList<Word> words;
    bool secondStatement = false; // something follows a ';'
    bool balanced = true;
};

// Index just past a quoted part that starts at `i` and ends with `close`
// (a doubled closing character stays inside).
qsizetype skipQuoted(const QString &s, qsizetype i, QChar close)
{
    for (++i; i < s.size(); ++i) {
        if (s.at(i) != close)
            continue;
        // A doubled closing character, as in 'it''s', is stepped over as part of the text; for ']'
        // the first one always ends the name.
        if (i + 1 < s.size() && s.at(i + 1) == close && close != QLatin1Char(']')) {
            ++i;
            continue;
        }
        return i + 1;
    }
    // An unclosed quote runs to the end of the text, so nothing after it counts as words or
    // statements.
    return s.size();
}

qsizetype skipComment(const QString &s, qsizetype i)
{
    if (s.at(i) == QLatin1Char('-')) {
        const qsizetype end = s.indexOf(QLatin1Char('\n'), i);
        return end < 0 ? s.size() : end + 1;
    }
    const qsizetype end = s.indexOf(QStringLiteral("*/"), i + 2);
    return end < 0 ? s.size() : end + 2;
}

bool startsComment(const QString &s, qsizetype i)
{
    if (i + 1 >= s.size())
        return false;
    return (s.at(i) == QLatin1Char('-') && s.at(i + 1) == QLatin1Char('-'))
        || (s.at(i) == QLatin1Char('/') && s.at(i + 1) == QLatin1Char('*'));
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// True when the words so far open a trigger definition, whose body between
// BEGIN and END holds statements of its own, each ended by ';'.
bool definesTrigger(const QList<Word> &words)
{
    if (words.isEmpty() || words.first().text != QLatin1String("create"))
        return false;
    // TRIGGER must be among the four words after CREATE, as in 'create temp trigger'.
    for (qsizetype i = 1; i < words.size() && i < 5; ++i)
        if (words.at(i).text == QLatin1String("trigger"))
            return true;
    return false;
}

Shape shapeOf(const QString &s)
{
    Shape shape;
    int depth = 0;
    int block = 0; // BEGIN/CASE ... END nesting inside a trigger definition
    bool ended = false;
    qsizetype i = 0;
    while (i < s.size()) {
        const QChar c = s.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (startsComment(s, i)) {
            i = skipComment(s, i);
        } else if (ended) {
            shape.secondStatement = true;
            return shape;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            i = skipQuoted(s, i, c);
        } else if (c == QLatin1Char('[')) {
            i = skipQuoted(s, i, QLatin1Char(']'));
        } else if (c == QLatin1Char(';')) {
            // Inside a trigger body (block > 0) a ';' ends only an inner statement.
            ended = block == 0;
            ++i;
        } else if (c == QLatin1Char('(') || c == QLatin1Char(')')) {
            depth += c == QLatin1Char('(') ? 1 : -1;
            // Once depth goes negative, as in 'a) (b', balanced stays false even though the final
            // depth is zero.
            shape.balanced = shape.balanced && depth >= 0;
            ++i;
        } else if (isWordChar(c)) {
            const qsizetype start = i;
            while (i < s.size() && isWordChar(s.at(i)))
                ++i;
            // Each word keeps the depth at which it starts: in 'select (select x)' the inner
            // select has depth 1.
            shape.words.append({s.mid(start, i - start).toLower(), depth});
            const QString &word = shape.words.last().text;
            // CASE is counted too because its END also decrements block and would otherwise close
            // the BEGIN block early.
            if ((word == QLatin1String("begin") || word == QLatin1String("case")) && definesTrigger(shape.words))
                ++block;
            else if (word == QLatin1String("end") && block > 0)
                --block;
        } else {
            ++i;
        }
    }
    shape.balanced = shape.balanced && depth == 0;
    return shape;
}

const QStringList kStatementWords{QStringLiteral("select"), QStringLiteral("insert"), QStringLiteral("update"),
                                  QStringLiteral("delete"), QStringLiteral("replace"), QStringLiteral("merge")};

// The first top-level statement word after a WITH clause.
QString mainStatementAfterWith(const QList<Word> &words)
{
    // Index 0 is WITH itself; only depth-0 words count, so in 'with t as (select 1) delete from x'
    // the answer is delete, not the inner select.
    for (qsizetype i = 1; i < words.size(); ++i)
        if (words.at(i).depth == 0 && kStatementWords.contains(words.at(i).text))
            return words.at(i).text;
    return QString();
}

} // namespace

bool IsSingleSelect(const QString &sql)
{
    const Shape shape = shapeOf(sql);
    // The first word must sit at depth 0, so '(select 1)' is refused here.
    if (shape.secondStatement || !shape.balanced || shape.words.isEmpty() || shape.words.first().depth != 0)
        return false;
    const QString first = shape.words.first().text;
    if (first == QLatin1String("with")) {
        if (mainStatementAfterWith(shape.words) != QLatin1String("select"))
            return false;
    } else if (first != QLatin1String("select")) {
        return false;
    }
    // SELECT ... INTO creates a table on some engines.
    for (const Word &w : shape.words)
        if (w.text == QLatin1String("into"))
            return false;
    return true;
}

bool IsTransactionControl(const QString &sql)
{
    static const QStringList control{QStringLiteral("begin"), QStringLiteral("commit"), QStringLiteral("end"),
                                     QStringLiteral("rollback"), QStringLiteral("savepoint"),
                                     QStringLiteral("release")};
    const Shape shape = shapeOf(sql);
    return !shape.words.isEmpty() && control.contains(shape.words.first().text);
}

bool HoldsSeveralStatements(const QString &sql)
{
    // 'select 1;' gives false, 'select 1; drop table t' gives true.
    return shapeOf(sql).secondStatement;
}
