/*
 * Writes a GridReport to a file in one of the formats listed in ExportFormats. ExportReport
 * chooses the writer. PDF and HTML go through saveAtomically. CSV, text and Excel go row by row
 * through the row writer from ReportStream. The image formats write one file per page, under the
 * names ExportFiles derives. Each writer returns an error text, empty on success. Only a
 * successful export returns the file list.
 */
#include "queries/ReportExport.h"

#include "common/GbkText.h"
#include "queries/ReportStream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <QTemporaryFile>
#include <QTextStream>


#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

// ---- Formats ---------------------------------------------------------------------

QString ExportFormatInfo::filter() const
{
    // For example, "PDF 文件 (*.pdf)", in the form file dialogs take as a filter.
    return QStringLiteral("%1 (*.%2)").arg(name, suffix);
}

const std::vector<ExportFormatInfo> &ExportFormats()
{
    // Built once. The last value marks the formats that write one file per page.
    static const std::vector<ExportFormatInfo> formats = {
        {ExportFormat::Pdf, QStringLiteral("PDF 文件"), QStringLiteral("pdf"), false},
        {ExportFormat::Xlsx, QStringLiteral("Excel 工作簿"), QStringLiteral("xlsx"), false},
        {ExportFormat::Csv, QStringLiteral("CSV 文件"), QStringLiteral("csv"), false},
        {ExportFormat::Text, QStringLiteral("文本文件"), QStringLiteral("txt"), false},
        {ExportFormat::Html, QStringLiteral("HTML 网页"), QStringLiteral("html"), false},
        {ExportFormat::Png, QStringLiteral("PNG 图片"), QStringLiteral("png"), true},
        {ExportFormat::Jpeg, QStringLiteral("JPEG 图片"), QStringLiteral("jpg"), true},
        {ExportFormat::Bmp, QStringLiteral("BMP 图片"), QStringLiteral("bmp"), true},
        {ExportFormat::Svg, QStringLiteral("SVG 图形"), QStringLiteral("svg"), true},
    };
    return formats;
}

const ExportFormatInfo &ExportFormatOf(ExportFormat format)
{
    for (const ExportFormatInfo &info : ExportFormats())
        if (info.format == format)
            return info;
    // A format missing from the list falls back to the first entry, PDF.
    return ExportFormats().front();
}

QString WithExportSuffix(const QString &path, ExportFormat format)
{
    const QString suffix = ExportFormatOf(format).suffix;
    // The suffix comparison ignores case. For example, "a.PDF" stays as it is for Pdf, while
    // "a.txt" becomes "a.txt.csv" for Csv. An empty path stays empty, and ExportReport then
    // refuses it.
    if (path.isEmpty() || QFileInfo(path).suffix().compare(suffix, Qt::CaseInsensitive) == 0)
        return path;
    // ".jpeg" is also accepted as a JPEG suffix, so no ".jpg" is added to it.
    if (format == ExportFormat::Jpeg && QFileInfo(path).suffix().compare(QLatin1String("jpeg"), Qt::CaseInsensitive) == 0)
        return path;
    return path + QLatin1Char('.') + suffix;
}

QStringList ExportFiles(const GridReport &report, ExportFormat format, const QString &path)
{
    const ExportFormatInfo &info = ExportFormatOf(format);
    if (!info.perPage)
        return {path};
    const QFileInfo file(path);
    // A suffix given in the path is kept even when it differs from the format's own. For example,
    // "out/rep.jpeg" gives "out/rep-1.jpeg", and "out/rep" gives "out/rep-1.png" for Png.
    const QString suffix = file.suffix().isEmpty() ? info.suffix : file.suffix();
    const QString base = file.suffix().isEmpty() ? file.fileName() : file.completeBaseName();
    QStringList files;
    // File names count pages from 1, while writePages indexes the list from 0. With no pages, the
    // list is empty and nothing is written.
    for (int page = 1; page <= report.pageCount(); ++page)
        files.append(file.dir().filePath(QStringLiteral("%1-%2.%3").arg(base).arg(page).arg(suffix)));
    return files;
}

// ---- Writing ---------------------------------------------------------------------

namespace {

using ReportFiles::CannotCreate;
using ReportFiles::CannotWrite;


// Writes `path` through a file beside it that replaces it only when complete.
// `write` fills the device and returns an error text, empty on success.
QString saveAtomically(const QString &path, const std::function<QString(QIODevice &)> &write)
{
    // QSaveFile writes beside `path` and renames over it only on commit. cancelWriting discards
    // the partial file, so a failed export leaves any earlier file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return CannotCreate(path, file.errorString());
    const QString error = write(file);
    // Both the writer's own text and a device error count as failure. The writer's text is
    // reported in preference.
    if (!error.isEmpty() || file.error() != QFileDevice::NoError) {
        const QString why = error.isEmpty() ? CannotWrite(path, file.errorString()) : error;
        file.cancelWriting();
        return why;
    }
    if (!file.commit())
        return CannotWrite(path, file.errorString());
    return {};
}

QStringList rowTexts(const GridReport &report, int row)
{
    QStringList texts;
    for (int c = 0; c < int(report.columns().size()); ++c)
        texts.append(report.cellText(row, c));
    return texts;
}

QStringList footerTexts(const GridReport &report)
{
    QStringList texts;
    for (const ReportColumn &column : report.columns())
        texts.append(column.footer);
    return texts;
}

// ---- HTML ----

QString cellHtml(const QString &text)
{
    // Escaping must come before the breaks are added, or each "<br>" would be escaped into visible
    // text. "\r\n" is replaced before "\n" so that a CRLF gives one break and no stray "\r".
    QString html = text.toHtmlEscaped();
    html.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    html.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return html;
}

QString writeHtml(const GridReport &report, QIODevice &device)
{
    const std::vector<ReportColumn> &columns = report.columns();
    QTextStream out(&device);
    out.setEncoding(QStringConverter::Utf8);
    out << "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n<title>"
        << report.pageHeaderTitle().toHtmlEscaped() << "</title>\n"
        << "<style>\nbody{font-family:\"SimSun\",\"宋体\",\"WenQuanYi Micro Hei\",sans-serif;font-size:9pt}\n"
           "h1{font-family:\"SimHei\",\"黑体\",\"WenQuanYi Micro Hei\",sans-serif;font-size:22pt;font-weight:normal;"
           "text-align:center;margin:0}\n"
           "table{border-collapse:collapse}\nth,td{border:1px solid #000;padding:2px 3px}\n"
           "th{font-weight:normal}\n.r{text-align:right}\n.c{text-align:center}\n</style>\n</head>\n<body>\n";
    out << "<h1>" << cellHtml(report.pageHeaderTitle()) << "</h1>\n";
    if (!report.pageHeaderCondition().isEmpty())
        out << "<p class=\"condition\">" << cellHtml(report.pageHeaderCondition()) << "</p>\n";
    out << "<table>\n<thead>\n";
    // A cell spanning several title levels is written once, in the row of its top level, with
    // rowspan. The rows below then skip its columns.
    const std::vector<TitleCell> titles = ReportTitleCells(columns);
    for (int level = 0; level < report.titleLevels(); ++level) {
        out << "<tr>";
        for (const TitleCell &cell : titles) {
            if (cell.row != level)
                continue;
            out << "<th";
            if (cell.rowSpan > 1)
                out << " rowspan=\"" << cell.rowSpan << '"';
            if (cell.columnSpan > 1)
                out << " colspan=\"" << cell.columnSpan << '"';
            out << '>' << cellHtml(cell.text) << "</th>";
        }
        out << "</tr>\n";
    }
    out << "</thead>\n<tbody>\n";
    auto writeRow = [&](const QStringList &texts) {
        out << "<tr>";
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const Qt::Alignment align = columns[c].alignment;
            // Right alignment takes precedence over centre. Any other alignment gets a plain cell.
            // The classes "r" and "c" are defined in the style above.
            out << (align & Qt::AlignRight ? "<td class=\"r\">" : align & Qt::AlignHCenter ? "<td class=\"c\">" : "<td>")
                << cellHtml(texts.at(qsizetype(c))) << "</td>";
        }
        out << "</tr>\n";
    };
    for (int r = 0; r < report.printedRowCount(); ++r)
        writeRow(rowTexts(report, r));
    out << "</tbody>\n";
    // The footer texts go in a tfoot row, aligned like the data.
    if (report.hasFooterRow()) {
        out << "<tfoot>\n";
        writeRow(footerTexts(report));
        out << "</tfoot>\n";
    }
    out << "</table>\n<p class=\"footer\">" << cellHtml(ReportFiles::PrintLines(report).join(QLatin1Char('\n')))
        << "</p>\n</body>\n</html>\n";
    out.flush();
    // The status is read after flush, so a write that failed while flushing is still reported.
    return out.status() == QTextStream::Ok ? QString() : QStringLiteral("写入失败");
}

// ---- PDF ----

QString writePdf(const GridReport &report, QIODevice &device)
{
    QPdfWriter writer(&device);
    writer.setResolution(300);
    writer.setTitle(report.pageHeaderTitle());
    writer.setCreator(QStringLiteral("GoodsBack"));
    // The report draws its pages onto the writer at 300 dpi. A refused page becomes the error
    // text.
    return report.print(writer) ? QString() : QStringLiteral("无法生成 PDF 页面");
}

// ---- CSV, plain text, Excel: row by row ----

QString writeRows(const GridReport &report, ExportFormat format, const QString &path)
{
    if (format == ExportFormat::Xlsx) {
        // The count includes the title rows and the footer. For example, two title levels and a
        // footer add 3 to the printed rows. The check runs before any file is opened.
        const qint64 rows = qint64(report.titleLevels()) + report.printedRowCount() + (report.hasFooterRow() ? 1 : 0);
        if (rows > kXlsxMaxRows)
            return CannotWrite(path, QStringLiteral("共 %1 行，超过 Excel 工作表的上限 %2 行，请先过滤或改用 CSV 导出。")
                                         .arg(rows)
                                         .arg(kXlsxMaxRows));
    }
    QString error;
    const std::unique_ptr<ReportRowWriter> writer = OpenReportRowWriter(report, format, path, &error);
    if (!writer)
        return error;
    // The loop stops at the first row the writer refuses. finish then produces the result text.
    for (int r = 0; r < report.printedRowCount(); ++r)
        if (!writer->addRow(rowTexts(report, r)))
            break;
    return writer->finish(report.columns());
}

// ---- One file per page ----

QString writePages(const GridReport &report, ExportFormat format, const QStringList &files)
{
    const char *imageFormat = format == ExportFormat::Png ? "PNG" : format == ExportFormat::Jpeg ? "JPEG" : "BMP";
    // Both rectangles are in pixels at 96 dpi. `sheet` is the whole page, and `origin` is where
    // the printable area begins, so pages are drawn inside the margins.
    const QRect sheet = report.pageLayout().fullRectPixels(96);
    const QPoint origin = report.pageLayout().paintRectPixels(96).topLeft();
    // `page` is 0-based and runs over the list from ExportFiles, so file "name-1" holds page 0.
    for (int page = 0; page < files.size(); ++page) {
        QString error = saveAtomically(files.at(page), [&](QIODevice &device) -> QString {
            if (format == ExportFormat::Svg) {
                QSvgGenerator svg;
                svg.setOutputDevice(&device);
                svg.setResolution(96);
                svg.setSize(sheet.size());
                svg.setViewBox(QRect(QPoint(), sheet.size()));
                svg.setTitle(report.pageHeaderTitle());
                QPainter painter;
                if (!painter.begin(&svg))
                    return QStringLiteral("无法生成 SVG 图形");
                // The whole sheet is filled white before the painter moves to the margin, so the
                // margins are painted too.
                painter.fillRect(QRect(QPoint(), sheet.size()), Qt::white);
                painter.translate(origin);
                report.paintPage(painter, page);
                return painter.end() ? QString() : QStringLiteral("无法生成 SVG 图形");
            }
            // A null image counts as a failure, just like a failed save.
            const QImage image = report.pageImage(page, 96);
            if (image.isNull() || !image.save(&device, imageFormat))
                return CannotWrite(files.at(page), QStringLiteral("无法生成图片"));
            return {};
        });
        if (!error.isEmpty()) {
            // The pages written so far go too: an export is complete or absent.
            for (int done = 0; done < page; ++done)
                QFile::remove(files.at(done));
            return error;
        }
    }
    return {};
}

} // namespace

ExportResult ExportReport(const GridReport &report, ExportFormat format, const QString &path)
{
    ExportResult result;
    // An empty path is refused before anything is opened.
    if (path.isEmpty()) {
        result.error = QStringLiteral("没有指定文件名。");
        return result;
    }
    // The names are worked out before writing. For formats that are not per page, this is just
    // {path}.
    const QStringList files = ExportFiles(report, format, path);
    switch (format) {
    case ExportFormat::Pdf:
        result.error = saveAtomically(path, [&](QIODevice &device) { return writePdf(report, device); });
        break;
    case ExportFormat::Xlsx:
    case ExportFormat::Csv:
    case ExportFormat::Text: result.error = writeRows(report, format, path); break;
    case ExportFormat::Html:
        result.error = saveAtomically(path, [&](QIODevice &device) { return writeHtml(report, device); });
        break;
    case ExportFormat::Png:
    case ExportFormat::Jpeg:
    case ExportFormat::Bmp:
    case ExportFormat::Svg: result.error = writePages(report, format, files); break;
    }
    // `files` stays empty on failure, so callers list files only for a complete export.
    result.ok = result.error.isEmpty();
    if (result.ok)
        result.files = files;
    return result;
}

// The separator here is ';', so only ';', '"', CR and LF force quoting. Quotes are doubled. For
// example, a"b;c becomes "a""b;c".
QString CsvField(const QString &text)
{
    // One pass over the characters: this runs for every cell of an export.
    const auto special = [](QChar ch) {
        const char16_t c = ch.unicode();
        return c == u';' || c == u'"' || c == u'\r' || c == u'\n';
    };
    // A field without any of those characters is returned unchanged.
    if (std::none_of(text.begin(), text.end(), special))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}
