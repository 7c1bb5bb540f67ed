// Reader of OpenDocument spreadsheets (.ods).
#pragma once

#include "workbook/WorkbookSheet.h"

#include <QString>

#include <optional>

class WorkbookZip;

// The active sheet of the .ods package in `zip`; on failure a message.
std::optional<SheetText> ReadOds(const WorkbookZip &zip, QString *error);
