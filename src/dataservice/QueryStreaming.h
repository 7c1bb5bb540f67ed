// What a data service may offer besides ICoorDisp: the rows of a query handed
// over as they arrive, a chunk at a time, instead of one table of them all.
// A reader that writes rows out (the command line's exports) then holds one
// chunk, not the whole result. Services that cannot stream do not offer it.
#pragma once

#include "dataservice/ResultTable.h"

#include <QString>
#include <QStringList>

#include <functional>

class QueryStreaming {
public:
    // Receives each chunk; false stops the query.
    using ChunkSink = std::function<bool(const ResultTablePtr &chunk)>;

    // Runs `sql` (one SELECT, as QueryData takes it) and hands its rows to
    // `sink` in tables of at most `chunkRows` rows, the first (possibly
    // empty) always. False with the engine's messages in `errors` when the
    // statement is refused or fails.
    virtual bool StreamQuery(const QString &sql, int chunkRows, const ChunkSink &sink, QStringList *errors) = 0;

protected:
    ~QueryStreaming() = default;
};
