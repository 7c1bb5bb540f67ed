// Reader of comma-separated text (.csv).
#pragma once

#include "workbook/WorkbookSheet.h"

#include <QByteArray>
#include <QIODevice>

#include <optional>

// The rows of CSV text in `data` (UTF-8 with or without a byte-order mark;
// text that is not UTF-8 is taken as GB18030, as Chinese spreadsheets save
// CSV). Fields follow RFC 4180: quoted fields may hold commas, quotes ("")
// and line breaks. Cells are taken as they are written, leading zeros kept.
std::optional<SheetText> ReadCsv(const QByteArray &data, QString *error);
// The same from a seekable device, read a piece at a time (and once more
// from its start when the text is not UTF-8): what it costs is the cells
// kept, not the size of the file.
std::optional<SheetText> ReadCsv(QIODevice &device, QString *error);
