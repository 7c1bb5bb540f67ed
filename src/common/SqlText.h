// The one quoting routine for text values in SQL statements. Every text that
// comes from a person or a file reaches a statement through it: single quotes
// are doubled, so no typed text can end the literal and change the statement.
#pragma once

#include <QString>

// The text with every single quote doubled, for use inside '...' (LIKE patterns).
QString SqlEscape(const QString &text);
// The text as a complete SQL literal: '...' with single quotes doubled.
QString SqlQuote(const QString &text);
// True when the text can travel in a statement and be stored as it is. A NUL
// cannot; neither can U+FFFE, U+FFFF or half of a surrogate pair, which are
// no characters at all (SQLite reads them back as U+FFFD).
bool SqlAcceptable(const QString &text);

// A typed text for a LIKE pattern '...': as SqlEscape, with each backslash
// doubled when the text holds one. SqlLikeEscapeClause(text) must then follow
// the pattern's closing quote: it names the backslash as the escape character,
// so that a typed backslash is a plain character on every engine (PostgreSQL
// would otherwise take it as an escape of its own, SQLite and SQL Server do
// not). "%" and "_" stay wildcards, as the users of the searches know them.
QString SqlLikeEscape(const QString &text);
// " escape '\'" when `text` holds a backslash, else nothing, so that the
// statements of texts without one stay as they always were.
QString SqlLikeEscapeClause(const QString &text);
