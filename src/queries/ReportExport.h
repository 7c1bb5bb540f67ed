// Saving a grid report in the file formats people use: PDF with real text,
// an Excel workbook, CSV, plain text, HTML, and one picture per page (PNG,
// JPEG, BMP, or SVG in place of the Windows metafiles).
//
// Every file is written beside its final name and renamed into place when
// complete, so a failed export leaves no half-written file behind (and an
// existing file of that name as it was).
#pragma once

#include "queries/GridReport.h"

#include <QString>
#include <QStringList>

#include <vector>

enum class ExportFormat { Pdf, Xlsx, Csv, Text, Html, Png, Jpeg, Bmp, Svg };

struct ExportFormatInfo {
    ExportFormat format;
    QString name;   // as the export menu offers it
    QString suffix; // without the dot
    bool perPage;   // one file per page: name-1.png, name-2.png, ...
    // The file dialog's filter, e.g. "PDF 文件 (*.pdf)".
    QString filter() const;
};

// Every format, in the order the export menu offers them.
const std::vector<ExportFormatInfo> &ExportFormats();
const ExportFormatInfo &ExportFormatOf(ExportFormat format);

// `path` with the format's suffix added when it has another one or none.
QString WithExportSuffix(const QString &path, ExportFormat format);

// The files an export to `path` writes: `path` itself, or for a format of one
// file per page base-1.ext ... base-N.ext beside it.
QStringList ExportFiles(const GridReport &report, ExportFormat format, const QString &path);

struct ExportResult {
    bool ok = false;
    QString error;     // why it failed, for a message box
    QStringList files; // the files written
};

// Writes `report` (its rows, or only the count for a totals-only report)
// into `path` in `format`.
ExportResult ExportReport(const GridReport &report, ExportFormat format, const QString &path);

// One field of a CSV file as the export writes them (UTF-8 with a byte-order
// mark, ";" between fields, CR LF after each line): quoted, with its quotes
// doubled, when it holds ";", a quote or a line break.
QString CsvField(const QString &text);

// The largest number of rows an Excel sheet holds.
inline constexpr int kXlsxMaxRows = 1048576;
