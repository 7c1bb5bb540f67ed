// Reading the shape of an SQL text without running it: its words outside
// literals, quoted names and comments, the parenthesis depth of each word,
// and whether more than one statement follows the first.
#pragma once

#include <QString>

// True when the text is one query that only reads: it begins with SELECT, or
// with WITH and its main statement is a SELECT, carries no second statement
// and no SELECT ... INTO.
bool IsSingleSelect(const QString &sql);
// True when the statement begins or ends a transaction (BEGIN, COMMIT, END,
// ROLLBACK, SAVEPOINT, RELEASE): such a statement inside a batch would break
// the batch's own transaction.
bool IsTransactionControl(const QString &sql);
// True when another statement follows the first one (after a ';'). Some
// drivers run every statement of such a text, others only the first.
bool HoldsSeveralStatements(const QString &sql);
