/*
 * Writes a report row by row as CSV, plain text or an Excel workbook, the formats StreamsRows
 * names. OpenReportRowWriter picks a writer and starts it, which writes the title rows where the
 * format allows; body rows then arrive through addRow, and finish writes the footer row when any
 * column has one and puts the file in place. Each writer keeps its first error, refuses rows after
 * it, and on failure leaves the target as it was: CSV and text go through QSaveFile, the workbook
 * through a temporary file renamed over the target. The text writer spools rows to a temporary
 * file because its column widths are known only after the last row.
 */
#include "queries/ReportStream.h"

#include "common/GbkText.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QTextStream>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ReportFiles {

// Both messages give the path with the platform's separators, then the reason.
QString CannotCreate(const QString &path, const QString &why)
{
    return QStringLiteral("无法创建文件 %1：%2").arg(QDir::toNativeSeparators(path), why);
}

QString CannotWrite(const QString &path, const QString &why)
{
    return QStringLiteral("写入文件 %1 失败：%2").arg(QDir::toNativeSeparators(path), why);
}

QStringList PrintLines(const GridReport &report)
{
    QStringList lines;
    // Each line of kColumnFooterLines is expanded as for page 1; a line with [Page#] is dropped,
    // since one stream has no page numbers.
    for (const QString &line : QString::fromUtf8(kColumnFooterLines).split(QLatin1Char('\n')))
        if (!line.contains(QLatin1String("[Page#]")))
            lines.append(report.expand(line, 1));
    return lines;
}

} // namespace ReportFiles

using ReportFiles::CannotCreate;
using ReportFiles::CannotWrite;

namespace {

// Ends a file written through `file`: kept when nothing went wrong and it is
// committed, else dropped without a trace. The error, if any, is returned.
QString commitOrCancel(QSaveFile &file, const QString &path, QString error)
{
    // commit runs only when no error came before; on any error, a failed commit included,
    // cancelWriting discards the written data and the target stays as it was.
    if (error.isEmpty() && !file.commit())
        error = CannotWrite(path, file.errorString());
    if (!error.isEmpty())
        file.cancelWriting();
    return error;
}

// The title rows as a grid of texts: each title in the top-left cell it covers.
std::vector<QStringList> streamTitleRows(const std::vector<ReportColumn> &columns)
{
    // Every row starts with one empty text per column, so cells a merge covers beyond its top-left
    // stay empty; e.g. a group title over columns 2 and 3 sets only column 2 of its row.
    std::vector<QStringList> rows(std::size_t(ReportTitleLevels(columns)));
    for (QStringList &row : rows)
        for (std::size_t c = 0; c < columns.size(); ++c)
            row.append(QString());
    for (const TitleCell &cell : ReportTitleCells(columns))
        rows[std::size_t(cell.row)][cell.column] = cell.text;
    return rows;
}

QStringList footerRow(const std::vector<ReportColumn> &footers)
{
    QStringList texts;
    // An empty result means no footer row at all, which is the case when every column's footer is
    // empty.
    bool any = false;
    for (const ReportColumn &column : footers) {
        texts.append(column.footer);
        any = any || !column.footer.isEmpty();
    }
    return any ? texts : QStringList();
}

// ---- CSV: UTF-8 with a byte-order mark, ";" between fields, CR LF ----

class CsvRowWriter final : public ReportRowWriter {
public:
    explicit CsvRowWriter(const QString &path) : m_path(path), m_file(path) {}

    bool start(const GridReport &report, QString *error)
    {
        // QSaveFile writes aside; the target appears only when finish commits.
        if (!m_file.open(QIODevice::WriteOnly)) {
            *error = CannotCreate(m_path, m_file.errorString());
            return false;
        }
        m_out.setDevice(&m_file);
        m_out.setEncoding(QStringConverter::Utf8);
        // The byte-order mark lets readers tell that the file is UTF-8.
        m_out.setGenerateByteOrderMark(true);
        // The titles go out first, so the body rows follow them in order.
        for (const QStringList &row : streamTitleRows(report.columns()))
            write(row);
        return true;
    }

    bool addRow(const QStringList &cells) override
    {
        // After the first error further rows are refused, and the error kept is that first one.
        if (!m_error.isEmpty())
            return false;
        write(cells);
        return checked();
    }

    QString finish(const std::vector<ReportColumn> &footers) override
    {
        if (m_error.isEmpty()) {
            const QStringList footer = footerRow(footers);
            if (!footer.isEmpty())
                write(footer);
            // Flushed before checking, so a write failure still held in the stream's buffer
            // surfaces before the commit.
            m_out.flush();
            checked();
        }
        // The stored error becomes the final result, a failed commit included.
        return m_error = commitOrCancel(m_file, m_path, m_error);
    }

    QString error() const override { return m_error; }

private:
    void write(const QStringList &row)
    {
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (c > 0)
                m_out << ';';
            m_out << CsvField(row.at(c));
        }
        // CR LF ends each line; an empty row still gives one empty line.
        m_out << "\r\n";
    }

    bool checked()
    {
        // Both the stream status and the device error are checked, as a failed write may show in
        // either.
        if (m_out.status() != QTextStream::Ok || m_file.error() != QFileDevice::NoError)
            m_error = CannotWrite(m_path, m_file.errorString());
        return m_error.isEmpty();
    }

    QString m_path;
    QSaveFile m_file;
    QTextStream m_out;
    QString m_error;
};

// ---- Plain text: columns as wide as their widest cell ----

QString oneLine(QString text)
{
    // CR LF is replaced first, so it becomes one space and not two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

class TextRowWriter final : public ReportRowWriter {
public:
    TextRowWriter(const GridReport &report, const QString &path)
        : m_report(report), m_path(path), m_widths(report.columns().size(), 0)
    {
    }

    bool start(QString *error)
    {
        // The rows wait in a spool file until every width is known.
        m_spool.setFileTemplate(QDir(QDir::tempPath()).filePath(QStringLiteral("goodsback-text-XXXXXX.spool")));
        if (!m_spool.open()) {
            *error = CannotCreate(m_path, m_spool.errorString());
            return false;
        }
        m_spooled.setDevice(&m_spool);
        return true;
    }

    bool addRow(const QStringList &cells) override
    {
        if (!m_error.isEmpty())
            return false;
        QStringList lines;
        for (qsizetype c = 0; c < cells.size(); ++c)
            lines.append(oneLine(cells.at(c)));
        // Widths grow as rows arrive, measured with GbkLength, so each column's widest cell is
        // known at finish without another pass over the rows.
        widen(lines);
        // finish reads the rows back in this order, exactly m_rows of them.
        m_spooled << lines;
        ++m_rows;
        if (m_spooled.status() != QDataStream::Ok)
            m_error = CannotWrite(m_path, m_spool.errorString());
        return m_error.isEmpty();
    }

    QString finish(const std::vector<ReportColumn> &footers) override
    {
        if (!m_error.isEmpty())
            return m_error;
        // The target is opened only now, after every row, so a failure while spooling never
        // creates it.
        QSaveFile file(m_path);
        if (!file.open(QIODevice::WriteOnly))
            return m_error = CannotCreate(m_path, file.errorString());
        m_error = write(file, footerRow(footers));
        if (m_error.isEmpty() && file.error() != QFileDevice::NoError)
            m_error = CannotWrite(m_path, file.errorString());
        return m_error = commitOrCancel(file, m_path, m_error);
    }

    QString error() const override { return m_error; }

private:
    static constexpr int kGap = 2;

    void widen(const QStringList &lines)
    {
        // Cells beyond the column count are not measured; line() never prints them either.
        for (std::size_t c = 0; c < m_widths.size() && qsizetype(c) < lines.size(); ++c)
            m_widths[c] = std::max(m_widths[c], GbkLength(lines.at(qsizetype(c))));
    }

    QString write(QIODevice &device, const QStringList &footer)
    {
        const std::vector<ReportColumn> &columns = m_report.columns();
        std::vector<QStringList> titles = streamTitleRows(columns);
        for (QStringList &row : titles) {
            for (QString &text : row)
                text = oneLine(text);
            widen(row);
        }
        QStringList footerLines;
        for (const QString &text : footer)
            footerLines.append(oneLine(text));
        widen(footerLines);
        // A group wider than its columns widens the last of them.
        for (const TitleCell &cell : ReportTitleCells(columns)) {
            if (cell.columnSpan < 2)
                continue;
            int span = kGap * (cell.columnSpan - 1);
            for (int c = cell.column; c < cell.column + cell.columnSpan; ++c)
                span += m_widths[std::size_t(c)];
            const int need = GbkLength(cell.text) - span;
            if (need > 0)
                m_widths[std::size_t(cell.column + cell.columnSpan - 1)] += need;
        }
        int total = 0;
        for (int w : m_widths)
            total += w;
        // Gaps lie only between columns: widths 4, 8 and 6 give 18 + 2·2 = 22, the length of the
        // rule.
        total += kGap * std::max(0, int(columns.size()) - 1);

        QTextStream out(&device);
        out.setEncoding(QStringConverter::Utf8);
        const QString title = m_report.pageHeaderTitle();
        // Leading spaces centre the title over the total width; a title wider than the table
        // starts at the left edge.
        out << pad(QString(), std::max(0, (total - GbkLength(title)) / 2), false) << oneLine(title) << '\n';
        const QString condition = m_report.pageHeaderCondition();
        if (!condition.isEmpty())
            out << QString(condition).replace(QLatin1String("\r\n"), QLatin1String("\n")) << '\n';
        out << '\n';
        const QString rule(total, QLatin1Char('-'));
        for (const QStringList &row : titles)
            out << line(row, false) << '\n';
        out << rule << '\n';
        // The writing stream is detached and the spool rewound; a fresh QDataStream then reads the
        // rows back from the start.
        m_spooled.setDevice(nullptr);
        if (!m_spool.seek(0))
            return CannotWrite(m_path, m_spool.errorString());
        QDataStream spooled(&m_spool);
        for (qint64 r = 0; r < m_rows; ++r) {
            QStringList row;
            spooled >> row;
            if (spooled.status() != QDataStream::Ok)
                return CannotWrite(m_path, m_spool.errorString());
            out << line(row, true) << '\n';
        }
        if (!footerLines.isEmpty()) {
            out << rule << '\n';
            out << line(footerLines, true) << '\n';
        }
        out << '\n';
        for (const QString &text : ReportFiles::PrintLines(m_report))
            out << text << '\n';
        out.flush();
        // An empty string means success; only the stream status is judged here, and finish checks
        // the device error afterwards.
        return out.status() == QTextStream::Ok ? QString() : QStringLiteral("写入失败");
    }

    static QString pad(const QString &text, int width, bool right)
    {
        // Width is counted with GbkLength rather than characters; a text already as wide as width
        // gets no padding.
        const QString fill(std::max(0, width - GbkLength(text)), QLatin1Char(' '));
        return right ? fill + text : text + fill;
    }

    // One row; numbers stand right in the rows below the titles.
    QString line(const QStringList &cells, bool body) const
    {
        const std::vector<ReportColumn> &columns = m_report.columns();
        QString text;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (c > 0)
                text += QString(kGap, QLatin1Char(' '));
            // Right alignment applies to body and footer lines only; title rows are left-aligned.
            const bool right = body && (columns[c].alignment & Qt::AlignRight);
            text += pad(cells.value(qsizetype(c)), m_widths[c], right);
        }
        // Drops the trailing spaces left by padding the last columns.
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        return text;
    }

    const GridReport &m_report;
    QString m_path;
    std::vector<int> m_widths;
    QTemporaryFile m_spool;
    QDataStream m_spooled;
    qint64 m_rows = 0;
    QString m_error;
};

// ---- Excel workbook, written row by row ----

// A worksheet name Excel accepts: at most 31 characters, none of []:*?/\ .
QByteArray xlsxSheetName(const QString &title)
{
    // E.g. "'[月报]: 3/5'" loses its brackets, colon and slash to become "'月报 35'", then the
    // apostrophes at both ends, giving "月报 35"; a title of nothing but such characters gives
    // "Sheet1".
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

// libxlsxwriter writes to a file name: the workbook goes to a temporary file
// beside the target, which replaces the target only when complete. In its
// constant-memory mode each row goes to disk as soon as a later row is
// begun, so rows, titles included, are written strictly in order.
class XlsxRowWriter final : public ReportRowWriter {
public:
    XlsxRowWriter(const GridReport &report, const QString &path)
        : m_report(report), m_path(path),
          m_temp(QFileInfo(path).dir().filePath(QStringLiteral(".%1.XXXXXX.part").arg(QFileInfo(path).fileName())))
    {
    }

    ~XlsxRowWriter() override
    {
        if (m_book)
            workbook_close(m_book); // an unfinished workbook; the temporary file goes with m_temp
    }

    bool start(QString *error)
    {
        const std::vector<ReportColumn> &columns = m_report.columns();
        // 16384 is the column limit of an Excel sheet, checked before any file is made.
        if (columns.size() > 16384) {
            *error = CannotWrite(m_path, QStringLiteral("列数超过 Excel 工作表的上限。"));
            return false;
        }
        if (!m_temp.open()) {
            *error = CannotCreate(m_path, m_temp.errorString());
            return false;
        }
        // The temporary file is only reserved here; it is closed so libxlsxwriter can create the
        // workbook under its name.
        m_temp.close();
        // In constant-memory mode libxlsxwriter's scratch files go to the target's folder.
        m_tempDir = QFile::encodeName(QFileInfo(m_path).absolutePath());
        lxw_workbook_options options = {};
        options.constant_memory = LXW_TRUE;
        options.tmpdir = m_tempDir.data();
        m_book = workbook_new_opt(QFile::encodeName(m_temp.fileName()).constData(), &options);
        if (!m_book) {
            *error = CannotWrite(m_path, QStringLiteral("无法创建 Excel 工作簿"));
            return false;
        }
        m_title = m_report.pageHeaderTitle().toUtf8();
        lxw_doc_properties properties = {};
        properties.title = m_title.data();
        workbook_set_properties(m_book, &properties);
        QByteArray name = xlsxSheetName(m_report.pageHeaderTitle());
        if (workbook_validate_sheet_name(m_book, name.constData()) != LXW_NO_ERROR)
            name = QByteArrayLiteral("Sheet1");
        m_sheet = workbook_add_worksheet(m_book, name.constData());

        m_titleFormat = workbook_add_format(m_book);
        format_set_align(m_titleFormat, LXW_ALIGN_CENTER);
        format_set_align(m_titleFormat, LXW_ALIGN_VERTICAL_CENTER);
        format_set_border(m_titleFormat, LXW_BORDER_THIN);
        format_set_text_wrap(m_titleFormat);
        // Cells are text ("@"): codes such as 000123 keep their zeros.
        m_textFormat = workbook_add_format(m_book);
        format_set_num_format(m_textFormat, "@");
        m_rightFormat = workbook_add_format(m_book);
        format_set_num_format(m_rightFormat, "@");
        format_set_align(m_rightFormat, LXW_ALIGN_RIGHT);

        // Widths are in pixels, at least 8, and each column's default format is the one its cells
        // get.
        for (std::size_t c = 0; c < columns.size(); ++c)
            keep(worksheet_set_column_pixels(m_sheet, lxw_col_t(c), lxw_col_t(c),
                                             uint32_t(std::max(8, columns[c].width)), formatOf(int(c))));
        m_levels = m_report.titleLevels();
        // Freezing below the title rows keeps them in view while scrolling.
        worksheet_freeze_panes(m_sheet, lxw_row_t(m_levels), 0);
        writeTitles();
        // Body rows begin right below the titles; m_row counts from 0.
        m_row = lxw_row_t(m_levels);
        if (m_error != LXW_NO_ERROR) {
            *error = CannotWrite(m_path, QString::fromUtf8(lxw_strerror(m_error)));
            return false;
        }
        return true;
    }

    bool addRow(const QStringList &cells) override
    {
        if (!m_message.isEmpty())
            return false;
        // With 3 title rows m_row starts at 3; index 1048575 is the last row accepted, since m_row
        // + 1 may not exceed 1048576.
        if (qint64(m_row) + 1 > kXlsxMaxRows) {
            m_message = CannotWrite(m_path, QStringLiteral("超过 Excel 工作表的上限 %1 行，请先过滤或改用 CSV 导出。")
                                                .arg(kXlsxMaxRows));
            return false;
        }
        writeRow(cells);
        return m_message.isEmpty();
    }

    QString finish(const std::vector<ReportColumn> &footers) override
    {
        const QStringList footer = footerRow(footers);
        if (m_message.isEmpty() && !footer.isEmpty()) {
            // The footer needs a row of its own, checked against the same limit.
            if (qint64(m_row) + 1 > kXlsxMaxRows)
                m_message = CannotWrite(m_path, QStringLiteral("超过 Excel 工作表的上限 %1 行，请先过滤或改用 CSV 导出。")
                                                    .arg(kXlsxMaxRows));
            else
                writeRow(footer);
        }
        const lxw_error closed = workbook_close(m_book); // frees the workbook in every case
        m_book = nullptr;
        if (m_message.isEmpty() && closed != LXW_NO_ERROR)
            m_message = CannotWrite(m_path, QString::fromUtf8(lxw_strerror(closed)));
        // On any error the target is untouched and m_temp removes the temporary file.
        if (!m_message.isEmpty())
            return m_message;
        // Permissions are set here because the temporary file is created readable by its owner
        // only.
        m_temp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                              QFileDevice::ReadOther);
        // The error text comes from errno as the failed rename left it.
        if (std::rename(QFile::encodeName(m_temp.fileName()).constData(), QFile::encodeName(m_path).constData()) != 0)
            return m_message = CannotWrite(m_path, QString::fromLocal8Bit(std::strerror(errno)));
        // After the rename the temporary name no longer exists, so auto-removal is switched off.
        m_temp.setAutoRemove(false);
        return {};
    }

    QString error() const override { return m_message; }

private:
    lxw_format *formatOf(int column) const
    {
        return m_report.columns()[std::size_t(column)].alignment & Qt::AlignRight ? m_rightFormat : m_textFormat;
    }

    // Keeps only the first libxlsxwriter error, so the cause reported is the earliest.
    void keep(lxw_error result)
    {
        if (m_error == LXW_NO_ERROR)
            m_error = result;
    }

    // The titles row by row. A merged title is written as its top-left text
    // and blank bordered cells. Its merge is declared once its last row is
    // written and before the next row begins: libxlsxwriter then records the
    // range, and of the cells it writes again those of rows already on disk
    // are refused and left as they are.
    void writeTitles()
    {
        const std::vector<TitleCell> cells = ReportTitleCells(m_report.columns());
        for (int level = 0; level < m_levels; ++level) {
            for (const TitleCell &cell : cells) {
                // At each level only the cells covering it are written; e.g. a title at row 0 with
                // rowSpan 2 is written at levels 0 and 1, its text only at level 0.
                if (level < cell.row || level >= cell.row + cell.rowSpan)
                    continue;
                for (int c = cell.column; c < cell.column + cell.columnSpan; ++c) {
                    if (level == cell.row && c == cell.column)
                        keep(worksheet_write_string(m_sheet, lxw_row_t(level), lxw_col_t(c),
                                                    cell.text.toUtf8().constData(), m_titleFormat));
                    else
                        keep(worksheet_write_blank(m_sheet, lxw_row_t(level), lxw_col_t(c), m_titleFormat));
                }
            }
            // A merge is declared at the level of its last row: a two-row title at row 0 is merged
            // after level 1, over rows 0 to 1.
            for (const TitleCell &cell : cells)
                if ((cell.rowSpan > 1 || cell.columnSpan > 1) && cell.row + cell.rowSpan - 1 == level)
                    keep(worksheet_merge_range(m_sheet, lxw_row_t(cell.row), lxw_col_t(cell.column),
                                               lxw_row_t(level), lxw_col_t(cell.column + cell.columnSpan - 1),
                                               cell.text.toUtf8().constData(), m_titleFormat));
        }
    }

    void writeRow(const QStringList &cells)
    {
        // Cells beyond the report's columns are dropped, and empty ones are skipped, so no cell is
        // written for them.
        for (qsizetype c = 0; c < cells.size() && c < qsizetype(m_report.columns().size()); ++c) {
            if (cells.at(c).isEmpty())
                continue;
            keep(worksheet_write_string(m_sheet, m_row, lxw_col_t(c), cells.at(c).toUtf8().constData(),
                                        formatOf(int(c))));
        }
        // The row advances even on error; the message is built from the first error kept.
        ++m_row;
        if (m_error != LXW_NO_ERROR)
            m_message = CannotWrite(m_path, QString::fromUtf8(lxw_strerror(m_error)));
    }

    const GridReport &m_report;
    QString m_path;
    QTemporaryFile m_temp;
    QByteArray m_tempDir;
    QByteArray m_title;
    lxw_workbook *m_book = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    lxw_format *m_titleFormat = nullptr;
    lxw_format *m_textFormat = nullptr;
    lxw_format *m_rightFormat = nullptr;
    int m_levels = 1;
    lxw_row_t m_row = 0;
    lxw_error m_error = LXW_NO_ERROR;
    QString m_message;
};

} // namespace

bool StreamsRows(ExportFormat format)
{
    // Only these three formats have row writers; OpenReportRowWriter refuses the others.
    return format == ExportFormat::Csv || format == ExportFormat::Text || format == ExportFormat::Xlsx;
}

std::unique_ptr<ReportRowWriter> OpenReportRowWriter(const GridReport &report, ExportFormat format,
                                                     const QString &path, QString *error)
{
    // An empty path is refused before any file is touched.
    if (path.isEmpty()) {
        *error = QStringLiteral("没有指定文件名。");
        return nullptr;
    }
    switch (format) {
    case ExportFormat::Csv: {
        auto writer = std::make_unique<CsvRowWriter>(path);
        // A writer whose start fails is destroyed at once, releasing what it opened; error then
        // holds start's message.
        return writer->start(report, error) ? std::move(writer) : nullptr;
    }
    case ExportFormat::Text: {
        auto writer = std::make_unique<TextRowWriter>(report, path);
        return writer->start(error) ? std::move(writer) : nullptr;
    }
    case ExportFormat::Xlsx: {
        auto writer = std::make_unique<XlsxRowWriter>(report, path);
        return writer->start(error) ? std::move(writer) : nullptr;
    }
    default: break;
    }
    *error = QStringLiteral("此格式不能逐行写出。");
    return nullptr;
}
