// Turns the rows of an executed query into a table packet (DataPacket.h): the
// statement's column names, a type per column learnt from the declared types
// and the values, and a size for text columns.
#pragma once

#include "dataservice/ResultTable.h"

#include <QStringList>
#include <QVariant>

#include <functional>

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

// Receives the rows of a query a chunk at a time; false stops the reading.
using ResultChunkSink = std::function<bool(const ResultTablePtr &chunk)>;

// Reads the rows of `query` as ResultPacketFromQuery does, but hands them to
// `sink` in tables of at most `chunkRows` rows as they arrive: the first
// chunk (possibly empty) always comes, so the sink learns the columns. False
// when the engine failed part way (`errors` receives its messages); a sink
// that stops the reading is no failure.
bool ResultChunksFromQuery(QSqlQuery &query, int chunkRows, const ResultChunkSink &sink, int *rowCount = nullptr,
                           QStringList *errors = nullptr);
