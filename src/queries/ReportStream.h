// Writing a grid report whose rows arrive one after another: CSV, plain text
// and the Excel workbook. The writer holds what the format needs beyond the
// row at hand, never the rows themselves: a CSV file takes each row as it
// comes, the workbook is written by libxlsxwriter in its constant-memory
// mode (row by row to a temporary file), and the text file, whose columns
// are as wide as their widest cell, keeps its rows in a spool file until the
// widths are known.
//
// As with every export, the file is written beside its final name and put in
// place only when complete.
#pragma once

#include "queries/GridReport.h"
#include "queries/ReportExport.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// A writer destroyed before finish() leaves no file behind.
class ReportRowWriter {
public:
    virtual ~ReportRowWriter() = default;
    // Writes one row (one text per column). False once writing has failed;
    // error() tells why and later rows are ignored.
    virtual bool addRow(const QStringList &cells) = 0;
    // Writes the count footer (the columns' footer texts, none when all are
    // empty) and what follows the rows, and puts the file in place. Returns
    // the error text, empty on success; on failure nothing is left behind.
    virtual QString finish(const std::vector<ReportColumn> &footers) = 0;
    virtual QString error() const = 0;
};

// Whether rows of `format` can be written as they arrive.
bool StreamsRows(ExportFormat format);

// A writer of `report`'s columns, titles, variables and page header into
// `path`; the report's own rows are not written. Null with *error set when
// the file cannot be started or the format is not one that streams.
std::unique_ptr<ReportRowWriter> OpenReportRowWriter(const GridReport &report, ExportFormat format,
                                                     const QString &path, QString *error);

namespace ReportFiles {

QString CannotCreate(const QString &path, const QString &why);
QString CannotWrite(const QString &path, const QString &why);
// The column footer's lines that hold no page number (a file has no pages).
QStringList PrintLines(const GridReport &report);

} // namespace ReportFiles
