// A fast reader of a worksheet part's cells. The sheet of a large workbook
// is tens of megabytes of XML of a handful of element kinds; this scanner
// walks the bytes once and hands each cell over, where a general XML reader
// would spend most of its time building tokens and attribute lists. It
// understands what a worksheet part may hold around the cells: namespace
// prefixes, comments, processing instructions, CDATA sections, character
// and entity references, rich-text runs and phonetic guides (skipped).
#pragma once

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>

#include <functional>

struct ScannedCell {
    qint64 row = -1;     // 0-based, after the row's and the cell's references
    qint64 column = -1;
    QLatin1StringView type; // the t attribute (valid during the call)
    int style = 0;       // the s attribute
    QString value;       // the text of <v>
    QString inlineText;  // the text runs of <is>
};

// Called with each cell; false stops the scan (the callback has then put
// its own message).
using SheetCellSink = std::function<bool(const ScannedCell &)>;
// Fills `buffer` with up to `size` further bytes of the part: how many, 0 at
// its end, -1 when it cannot be read (the source then says why).
using SheetByteSource = std::function<qint64(char *buffer, qint64 size)>;

// Calls `onCell` for every cell of the part's sheetData in document order.
// False, with a message naming `part`, when the XML breaks off or is not
// well formed where the scanner looks, or when `onCell` stops it.
bool ScanSheetCells(const QByteArray &xml, const QString &part, const SheetCellSink &onCell, QString *error);
// The same, the part read from `source` a piece at a time: the scanner holds
// a piece and the cell it is in, never the whole part. On a failed read it
// returns false and leaves the message to the caller.
bool ScanSheetCells(const SheetByteSource &source, const QString &part, const SheetCellSink &onCell, QString *error);
