// Turns the rows of an executed query into a table packet (DataPacket.h): the
// statement's column names, a type per column learnt from the declared types
// and the values, and a size for text columns.
#pragma once

#include <QStringList>
#include <QVariant>

class QSqlQuery;

// Reads every remaining row of `query` (executed, positioned before the first
// row) straight into a shared result table and returns it as a table packet.
// `rowCount` receives the number of rows. When the engine fails part way
// through the rows, the result is an invalid QVariant and `errors` receives
// the engine's messages.
QVariant ResultPacketFromQuery(QSqlQuery &query, int *rowCount = nullptr, QStringList *errors = nullptr);

// The same, reading every value through QSqlQuery::value(): how the rows of
// drivers other than SQLite are read, where ResultPacketFromQuery steps the
// SQLite statement itself.
QVariant ResultPacketFromQueryValues(QSqlQuery &query, int *rowCount = nullptr, QStringList *errors = nullptr);
