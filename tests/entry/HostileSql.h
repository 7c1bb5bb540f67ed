// Reading statements as the engines under test read them, to tell whether a
// typed text changed a statement's structure: the token sequence outside
// string literals (standard SQL strings, '' inside a literal being a quote
// and a backslash a plain character, as on SQLite and on PostgreSQL with
// standard_conforming_strings on), and the LIKE match the searches promise.
// Compiled apart from the tests, with the build's optimisation: the checks
// read tens of thousands of statements.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace HostileSql {

// The statement as tokens: words in lower case ("w:select"), numbers
// ("n:1000"), every string literal as "'" whatever it holds, quoted names
// with their text, comments as "comment", other characters one by one
// ("s:("), and "unterminated" for a literal, name or comment left open.
QStringList Shape(const QString &sql);

// Why the statement is not one closed statement ("" when it is): a literal,
// name or comment left open, a comment, or a ";".
QString Problem(const QString &sql);

// The shape with numbers blanked: statements of one kind that differ only in
// a level, a row limit or a prefix length.
QString Kind(const QString &sql);

// `value` LIKE `pattern` as the searches mean it: "%" any run, "_" any one
// character (code point), everything else literal (a backslash too), letter
// case ignored for ASCII letters when `foldCase` (SQLite does, PostgreSQL not).
bool Like(const QString &value, const QString &pattern, bool foldCase);

// Whether two statements have the same shape (compared here, optimised,
// for the thousands of pairs the checks compare).
bool SameShape(const QString &a, const QString &b);

} // namespace HostileSql
