// The one quoting routine for text values in SQL statements. Every text that
// comes from a person or a file reaches a statement through it: single quotes
// are doubled, so no typed text can end the literal and change the statement.
#pragma once

#include <QString>

// The text with every single quote doubled, for use inside '...' (LIKE patterns).
QString SqlEscape(const QString &text);
// The text as a complete SQL literal: '...' with single quotes doubled.
QString SqlQuote(const QString &text);
// True when the text can travel in a statement at all: a NUL character cannot.
bool SqlAcceptable(const QString &text);
