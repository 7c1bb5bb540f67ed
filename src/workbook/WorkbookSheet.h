// The sheet the workbook readers yield: the active sheet's name and its used
// rectangle of cells as text.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct SheetText {
    QString sheetName;        // the sheet that was read (empty for CSV)
    QList<QStringList> rows;  // the used rectangle, row-major, every row equally wide
};
