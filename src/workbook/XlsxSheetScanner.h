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

// Calls `onCell` for every cell of the part's sheetData in document order.
// False, with a message naming `part`, when the XML breaks off or is not
// well formed where the scanner looks.
bool ScanSheetCells(const QByteArray &xml, const QString &part, const std::function<void(const ScannedCell &)> &onCell,
                    QString *error);
