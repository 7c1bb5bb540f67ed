// Reader of Office Open XML workbooks (.xlsx).
#pragma once

#include "workbook/WorkbookSheet.h"

#include <QString>

#include <optional>

class WorkbookZip;

// The active sheet of the .xlsx package in `zip`; on failure a message.
std::optional<SheetText> ReadXlsx(const WorkbookZip &zip, QString *error);
