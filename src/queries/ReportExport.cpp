#include "queries/ReportExport.h"

#include "common/GbkText.h"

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

#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

// ---- Formats ---------------------------------------------------------------------

QString ExportFormatInfo::filter() const
{
    return QStringLiteral("%1 (*.%2)").arg(name, suffix);
}

const std::vector<ExportFormatInfo> &ExportFormats()
{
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
    return ExportFormats().front();
}

QString WithExportSuffix(const QString &path, ExportFormat format)
{
    const QString suffix = ExportFormatOf(format).suffix;
    if (path.isEmpty() || QFileInfo(path).suffix().compare(suffix, Qt::CaseInsensitive) == 0)
        return path;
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
    const QString suffix = file.suffix().isEmpty() ? info.suffix : file.suffix();
    const QString base = file.suffix().isEmpty() ? file.fileName() : file.completeBaseName();
    QStringList files;
    for (int page = 1; page <= report.pageCount(); ++page)
        files.append(file.dir().filePath(QStringLiteral("%1-%2.%3").arg(base).arg(page).arg(suffix)));
    return files;
}

// ---- Writing ---------------------------------------------------------------------

namespace {

QString cannotCreate(const QString &path, const QString &why)
{
    return QStringLiteral("无法创建文件 %1：%2").arg(QDir::toNativeSeparators(path), why);
}

QString cannotWrite(const QString &path, const QString &why)
{
    return QStringLiteral("写入文件 %1 失败：%2").arg(QDir::toNativeSeparators(path), why);
}

// Writes `path` through a file beside it that replaces it only when complete.
// `write` fills the device and returns an error text, empty on success.
QString saveAtomically(const QString &path, const std::function<QString(QIODevice &)> &write)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return cannotCreate(path, file.errorString());
    const QString error = write(file);
    if (!error.isEmpty() || file.error() != QFileDevice::NoError) {
        const QString why = error.isEmpty() ? cannotWrite(path, file.errorString()) : error;
        file.cancelWriting();
        return why;
    }
    if (!file.commit())
        return cannotWrite(path, file.errorString());
    return {};
}

// ---- Rows as the table exports see them ----

// The title rows as a grid of texts: each title in the top-left cell it covers.
std::vector<QStringList> titleRows(const std::vector<ReportColumn> &columns)
{
    std::vector<QStringList> rows(std::size_t(ReportTitleLevels(columns)));
    for (QStringList &row : rows)
        for (std::size_t c = 0; c < columns.size(); ++c)
            row.append(QString());
    for (const TitleCell &cell : ReportTitleCells(columns))
        rows[std::size_t(cell.row)][cell.column] = cell.text;
    return rows;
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

// The title rows, the printed rows and the count footer, in order.
void forEachTableRow(const GridReport &report, const std::function<void(const QStringList &)> &visit)
{
    for (const QStringList &row : titleRows(report.columns()))
        visit(row);
    for (int r = 0; r < report.printedRowCount(); ++r)
        visit(rowTexts(report, r));
    if (report.hasFooterRow())
        visit(footerTexts(report));
}

// The column footer's lines that hold no page number (a file has no pages).
QStringList printLines(const GridReport &report)
{
    QStringList lines;
    for (const QString &line : QString::fromUtf8(kColumnFooterLines).split(QLatin1Char('\n')))
        if (!line.contains(QLatin1String("[Page#]")))
            lines.append(report.expand(line, 1));
    return lines;
}

// ---- CSV ----

QString writeCsv(const GridReport &report, QIODevice &device)
{
    QTextStream out(&device);
    out.setEncoding(QStringConverter::Utf8);
    out.setGenerateByteOrderMark(true);
    forEachTableRow(report, [&](const QStringList &row) {
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (c > 0)
                out << ';';
            out << CsvField(row.at(c));
        }
        out << "\r\n";
    });
    out.flush();
    return out.status() == QTextStream::Ok ? QString() : QStringLiteral("写入失败");
}

// ---- Plain text ----

QString oneLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

QString writeText(const GridReport &report, QIODevice &device)
{
    const std::vector<ReportColumn> &columns = report.columns();
    const int count = int(columns.size());
    const int gap = 2;
    // Widths in display cells: a Chinese character takes two.
    std::vector<int> widths(std::size_t(count), 0);
    forEachTableRow(report, [&](const QStringList &row) {
        for (int c = 0; c < count; ++c)
            widths[std::size_t(c)] = std::max(widths[std::size_t(c)], GbkLength(oneLine(row.at(c))));
    });
    // A group wider than its columns widens the last of them.
    for (const TitleCell &cell : ReportTitleCells(columns)) {
        if (cell.columnSpan < 2)
            continue;
        int span = gap * (cell.columnSpan - 1);
        for (int c = cell.column; c < cell.column + cell.columnSpan; ++c)
            span += widths[std::size_t(c)];
        const int need = GbkLength(cell.text) - span;
        if (need > 0)
            widths[std::size_t(cell.column + cell.columnSpan - 1)] += need;
    }
    int total = 0;
    for (int w : widths)
        total += w;
    total += gap * std::max(0, count - 1);

    QTextStream out(&device);
    out.setEncoding(QStringConverter::Utf8);
    auto pad = [](const QString &text, int width, bool right) {
        const QString fill(std::max(0, width - GbkLength(text)), QLatin1Char(' '));
        return right ? fill + text : text + fill;
    };
    out << pad(QString(), std::max(0, (total - GbkLength(report.pageHeaderTitle())) / 2), false)
        << oneLine(report.pageHeaderTitle()) << '\n';
    const QString condition = report.pageHeaderCondition();
    if (!condition.isEmpty())
        out << QString(condition).replace(QLatin1String("\r\n"), QLatin1String("\n")) << '\n';
    out << '\n';
    const int levels = report.titleLevels();
    int rowIndex = 0;
    const QString rule(total, QLatin1Char('-'));
    forEachTableRow(report, [&](const QStringList &row) {
        const bool footer = report.hasFooterRow() && rowIndex == levels + report.printedRowCount();
        if (footer)
            out << rule << '\n';
        QString line;
        for (int c = 0; c < count; ++c) {
            if (c > 0)
                line += QString(gap, QLatin1Char(' '));
            const bool right = rowIndex >= levels && (columns[std::size_t(c)].alignment & Qt::AlignRight);
            line += pad(oneLine(row.at(c)), widths[std::size_t(c)], right);
        }
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        out << line << '\n';
        if (++rowIndex == levels)
            out << rule << '\n';
    });
    out << '\n';
    for (const QString &line : printLines(report))
        out << line << '\n';
    out.flush();
    return out.status() == QTextStream::Ok ? QString() : QStringLiteral("写入失败");
}

// ---- HTML ----

QString cellHtml(const QString &text)
{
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
            out << (align & Qt::AlignRight ? "<td class=\"r\">" : align & Qt::AlignHCenter ? "<td class=\"c\">" : "<td>")
                << cellHtml(texts.at(qsizetype(c))) << "</td>";
        }
        out << "</tr>\n";
    };
    for (int r = 0; r < report.printedRowCount(); ++r)
        writeRow(rowTexts(report, r));
    out << "</tbody>\n";
    if (report.hasFooterRow()) {
        out << "<tfoot>\n";
        writeRow(footerTexts(report));
        out << "</tfoot>\n";
    }
    out << "</table>\n<p class=\"footer\">" << cellHtml(printLines(report).join(QLatin1Char('\n')))
        << "</p>\n</body>\n</html>\n";
    out.flush();
    return out.status() == QTextStream::Ok ? QString() : QStringLiteral("写入失败");
}

// ---- PDF ----

QString writePdf(const GridReport &report, QIODevice &device)
{
    QPdfWriter writer(&device);
    writer.setResolution(300);
    writer.setTitle(report.pageHeaderTitle());
    writer.setCreator(QStringLiteral("GoodsBack"));
    return report.print(writer) ? QString() : QStringLiteral("无法生成 PDF 页面");
}

// ---- Excel workbook ----

// A worksheet name Excel accepts: at most 31 characters, none of []:*?/\ .
QByteArray sheetName(const QString &title)
{
    QString name;
    for (const QChar ch : title)
        if (!QStringLiteral("[]:*?/\\").contains(ch))
            name += ch;
    name = name.trimmed().left(31);
    while (name.startsWith(QLatin1Char('\'')))
        name.remove(0, 1);
    while (name.endsWith(QLatin1Char('\'')))
        name.chop(1);
    return name.isEmpty() ? QByteArrayLiteral("Sheet1") : name.toUtf8();
}

QString xlsxError(lxw_error error)
{
    return QString::fromUtf8(lxw_strerror(error));
}

QString writeXlsxTo(const GridReport &report, const QString &file, const QString &tempDir)
{
    const std::vector<ReportColumn> &columns = report.columns();
    const int levels = report.titleLevels();
    const qint64 rows = qint64(levels) + report.printedRowCount() + (report.hasFooterRow() ? 1 : 0);
    if (rows > kXlsxMaxRows)
        return QStringLiteral("共 %1 行，超过 Excel 工作表的上限 %2 行，请先过滤或改用 CSV 导出。")
            .arg(rows)
            .arg(kXlsxMaxRows);
    if (columns.size() > 16384)
        return QStringLiteral("列数超过 Excel 工作表的上限。");

    QByteArray tempDirBytes = QFile::encodeName(tempDir);
    lxw_workbook_options options = {};
    options.tmpdir = tempDirBytes.data();
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(file).constData(), &options);
    if (!book)
        return QStringLiteral("无法创建 Excel 工作簿");
    QByteArray title = report.pageHeaderTitle().toUtf8();
    lxw_doc_properties properties = {};
    properties.title = title.data();
    workbook_set_properties(book, &properties);
    QByteArray name = sheetName(report.pageHeaderTitle());
    if (workbook_validate_sheet_name(book, name.constData()) != LXW_NO_ERROR)
        name = QByteArrayLiteral("Sheet1");
    lxw_worksheet *sheet = workbook_add_worksheet(book, name.constData());

    lxw_format *titleFormat = workbook_add_format(book);
    format_set_align(titleFormat, LXW_ALIGN_CENTER);
    format_set_align(titleFormat, LXW_ALIGN_VERTICAL_CENTER);
    format_set_border(titleFormat, LXW_BORDER_THIN);
    format_set_text_wrap(titleFormat);
    // Cells are text ("@"): codes such as 000123 keep their zeros.
    lxw_format *textFormat = workbook_add_format(book);
    format_set_num_format(textFormat, "@");
    lxw_format *rightFormat = workbook_add_format(book);
    format_set_num_format(rightFormat, "@");
    format_set_align(rightFormat, LXW_ALIGN_RIGHT);

    lxw_error error = LXW_NO_ERROR;
    auto keep = [&error](lxw_error result) {
        if (error == LXW_NO_ERROR)
            error = result;
    };
    for (const TitleCell &cell : ReportTitleCells(columns)) {
        const QByteArray text = cell.text.toUtf8();
        if (cell.rowSpan > 1 || cell.columnSpan > 1)
            keep(worksheet_merge_range(sheet, lxw_row_t(cell.row), lxw_col_t(cell.column),
                                       lxw_row_t(cell.row + cell.rowSpan - 1),
                                       lxw_col_t(cell.column + cell.columnSpan - 1), text.constData(), titleFormat));
        else
            keep(worksheet_write_string(sheet, lxw_row_t(cell.row), lxw_col_t(cell.column), text.constData(),
                                        titleFormat));
    }
    for (std::size_t c = 0; c < columns.size(); ++c)
        keep(worksheet_set_column_pixels(sheet, lxw_col_t(c), lxw_col_t(c), uint32_t(std::max(8, columns[c].width)),
                                         columns[c].alignment & Qt::AlignRight ? rightFormat : textFormat));
    worksheet_freeze_panes(sheet, lxw_row_t(levels), 0);

    auto writeRow = [&](lxw_row_t row, const QStringList &texts) {
        for (qsizetype c = 0; c < texts.size() && error == LXW_NO_ERROR; ++c) {
            if (texts.at(c).isEmpty())
                continue;
            const bool right = columns[std::size_t(c)].alignment & Qt::AlignRight;
            keep(worksheet_write_string(sheet, row, lxw_col_t(c), texts.at(c).toUtf8().constData(),
                                        right ? rightFormat : textFormat));
        }
    };
    for (int r = 0; r < report.printedRowCount() && error == LXW_NO_ERROR; ++r)
        writeRow(lxw_row_t(levels + r), rowTexts(report, r));
    if (report.hasFooterRow())
        writeRow(lxw_row_t(levels + report.printedRowCount()), footerTexts(report));

    const lxw_error closed = workbook_close(book); // frees the workbook in every case
    if (error != LXW_NO_ERROR)
        return xlsxError(error);
    if (closed != LXW_NO_ERROR)
        return xlsxError(closed);
    return {};
}

// libxlsxwriter writes to a file name: it writes a temporary file beside the
// target, which replaces the target only when the workbook is complete.
QString writeXlsx(const GridReport &report, const QString &path)
{
    const QFileInfo target(path);
    QTemporaryFile temp(target.dir().filePath(QStringLiteral(".%1.XXXXXX.part").arg(target.fileName())));
    if (!temp.open())
        return cannotCreate(path, temp.errorString());
    temp.close();
    const QString error = writeXlsxTo(report, temp.fileName(), target.absolutePath());
    if (!error.isEmpty())
        return cannotWrite(path, error);
    temp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::ReadOther);
    if (std::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return cannotWrite(path, QString::fromLocal8Bit(std::strerror(errno)));
    temp.setAutoRemove(false);
    return {};
}

// ---- One file per page ----

QString writePages(const GridReport &report, ExportFormat format, const QStringList &files)
{
    const char *imageFormat = format == ExportFormat::Png ? "PNG" : format == ExportFormat::Jpeg ? "JPEG" : "BMP";
    const QRect sheet = report.pageLayout().fullRectPixels(96);
    const QPoint origin = report.pageLayout().paintRectPixels(96).topLeft();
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
                painter.fillRect(QRect(QPoint(), sheet.size()), Qt::white);
                painter.translate(origin);
                report.paintPage(painter, page);
                return painter.end() ? QString() : QStringLiteral("无法生成 SVG 图形");
            }
            const QImage image = report.pageImage(page, 96);
            if (image.isNull() || !image.save(&device, imageFormat))
                return cannotWrite(files.at(page), QStringLiteral("无法生成图片"));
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
    if (path.isEmpty()) {
        result.error = QStringLiteral("没有指定文件名。");
        return result;
    }
    const QStringList files = ExportFiles(report, format, path);
    switch (format) {
    case ExportFormat::Pdf:
        result.error = saveAtomically(path, [&](QIODevice &device) { return writePdf(report, device); });
        break;
    case ExportFormat::Xlsx: result.error = writeXlsx(report, path); break;
    case ExportFormat::Csv:
        result.error = saveAtomically(path, [&](QIODevice &device) { return writeCsv(report, device); });
        break;
    case ExportFormat::Text:
        result.error = saveAtomically(path, [&](QIODevice &device) { return writeText(report, device); });
        break;
    case ExportFormat::Html:
        result.error = saveAtomically(path, [&](QIODevice &device) { return writeHtml(report, device); });
        break;
    case ExportFormat::Png:
    case ExportFormat::Jpeg:
    case ExportFormat::Bmp:
    case ExportFormat::Svg: result.error = writePages(report, format, files); break;
    }
    result.ok = result.error.isEmpty();
    if (result.ok)
        result.files = files;
    return result;
}

QString CsvField(const QString &text)
{
    static const QString special = QStringLiteral(";\"\r\n");
    bool quote = false;
    for (const QChar ch : text)
        quote = quote || special.contains(ch);
    if (!quote)
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}
