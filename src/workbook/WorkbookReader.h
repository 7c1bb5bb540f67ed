// Reads the active sheet of a workbook (.xlsx, .xls, .ods or .csv) as text,
// straight from the file: nothing is written to it and it is not locked. The
// format is told by the file's content, and the reader of that format reads it.
#pragma once

#include "workbook/WorkbookSheet.h"

#include <QString>

#include <optional>

// The active sheet of the workbook at `path`: the sheet that was active when the
// workbook was saved (the first sheet when the file does not say which),
// trimmed to the rectangle from its first to its last non-empty row and column.
// Cells come as text: numbers in plain decimal (20050706), dates as YYYYMMDD,
// Booleans as TRUE/FALSE, text as written (leading zeros kept); empty, error
// and covered (merged) cells are empty texts. The format is taken from the
// file's content; a file whose content is not a binary workbook is read as
// UTF-8 CSV when its name ends in .csv. On failure returns nothing and puts a
// message naming the file into `*error`.
std::optional<SheetText> ReadWorkbook(const QString &path, QString *error);

// The same for a workbook's bytes already read: `path` names the file, whose
// extension tells a CSV file, and which the .xls reader opens again. The
// message names no file.
std::optional<SheetText> ReadWorkbookContent(const QByteArray &data, const QString &path, QString *error);

// The filter of the workbook chooser: every format ReadWorkbook reads.
QString WorkbookFileFilter();
