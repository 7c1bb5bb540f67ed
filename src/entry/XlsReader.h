// Reader of legacy Excel workbooks (.xls, BIFF) through libfreexl.
#pragma once

#include "entry/WorkbookReader.h"

// The active sheet of the .xls file at `path`; on failure a message.
std::optional<SheetText> ReadXls(const QString &path, QString *error);
