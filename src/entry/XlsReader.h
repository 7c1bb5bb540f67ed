// Reader of legacy Excel workbooks (.xls, BIFF) through libfreexl; the sheet
// that was active when the workbook was saved is found by XlsActiveSheet.
#pragma once

#include "entry/WorkbookReader.h"

// The active sheet of the .xls file at `path`; on failure a message.
std::optional<SheetText> ReadXls(const QString &path, QString *error);
