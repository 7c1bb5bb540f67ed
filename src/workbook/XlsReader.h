// Reader of legacy Excel workbooks (.xls, BIFF) through libfreexl; the sheet
// that was active when the workbook was saved is found by XlsActiveSheet.
#pragma once

#include "workbook/WorkbookSheet.h"

#include <QString>

#include <optional>

// The active sheet of the .xls file at `path`; on failure a message.
std::optional<SheetText> ReadXls(const QString &path, QString *error);
