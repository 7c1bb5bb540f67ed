// The report's exports read back by readers that are not ours: the PDF's text
// by pdftotext, the workbook by openpyxl, the CSV by splitting at ";"; the
// text, HTML, picture and SVG files; and failures that leave nothing behind.
#include "queries/ReportExport.h"
#include "ReportFixtures.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace ReportFixture;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares as empty
// instead of failing here.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The names in a folder, hidden ones too (a leftover temporary file shows).
QStringList folderEntries(const QString &dir)
{
    // Sorted by name, so comparing whole lists is deterministic.
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Uses EXPECT, not ASSERT, so the test goes on and prints the export's error text. The result is
// returned for checks on its file list.
ExportResult exportOk(const GridReport &report, ExportFormat format, const QString &path)
{
    ExportResult result = ExportReport(report, format, path);
    EXPECT_TRUE(result.ok) << result.error.toStdString();
    return result;
}

TEST(ReportExportPdf, HoldsTheTitleConditionGoodsAndFooterAsText)
{
    TempDir dir;
    const GridReport report = Kind1Report(120);
    const QString pdf = dir.file(QStringLiteral("退货商品.pdf"));
    exportOk(report, ExportFormat::Pdf, pdf);
    // The file signature is checked before pdftotext is needed, so something is still tested when
    // the tool is missing.
    ASSERT_TRUE(readAll(pdf).startsWith("%PDF"));

    bool available = false;
    const QString text = Squeezed(PdfText(pdf, &available));
    // PdfText reports through available whether pdftotext could run, and the test skips rather
    // than fails without it.
    if (!available)
        GTEST_SKIP() << kNoPdftotext;
    // At least two pages are needed so that the first page's footer and the last page's footer are
    // different texts.
    const int pages = report.pageCount();
    ASSERT_GE(pages, 2);
    const QStringList expected = {QStringLiteral("退货商品查询"), QStringLiteral("退货类别:退货商品"),
                                  QStringLiteral("商品|名称部分等于奶"), QStringLiteral("配送中心"),
                                  QStringLiteral("康师傅红烧牛肉面"), QStringLiteral("大白兔奶糖"),
                                  QStringLiteral("000123"), QStringLiteral("合计:120条"),
                                  QStringLiteral("打印日期:20240715打印时间:10:20:30"), QStringLiteral("操作员:张三"),
                                  QStringLiteral("页数:第1页/共%1页").arg(pages),
                                  QStringLiteral("页数:第%1页/共%1页").arg(pages)};
    for (const QString &piece : expected)
        EXPECT_TRUE(text.contains(piece)) << piece.toStdString();
    // The title is in the page header of the first page only; every row is there once.
    EXPECT_EQ(text.count(QStringLiteral("退货商品查询")), 1);
    // Exact counts show no row is repeated across page breaks: 40 of the 120 fixture rows carry
    // this text, and every row carries the date once.
    EXPECT_EQ(text.count(QStringLiteral("临期退货")), 40);
    EXPECT_EQ(text.count(QStringLiteral("20240831")), 120);
}

TEST(ReportExportPdf, TotalsOnlyKeepsTheHeaderAndTheCountWithoutRows)
{
    TempDir dir;
    GridReport report = Kind1Report(300);
    // With only master data shown, 300 rows still fit one page and no goods name or code appears.
    // ExpectPdfText returns false only when pdftotext is missing.
    report.setShowMasterData(true);
    const QString pdf = dir.file(QStringLiteral("totals.pdf"));
    exportOk(report, ExportFormat::Pdf, pdf);
    if (!ExpectPdfText(pdf,
                       {QStringLiteral("退货商品查询"), QStringLiteral("退货类别:退货商品"), QStringLiteral("名称"),
                        QStringLiteral("合计:300条"), QStringLiteral("页数:第1页/共1页")},
                       {QStringLiteral("康师傅红烧牛肉面"), QStringLiteral("000123")}))
        GTEST_SKIP() << kNoPdftotext;
}

TEST(ReportExportXlsx, OpenpyxlReadsTitlesRowsAndTextCells)
{
    TempDir dir;
    std::vector<QStringList> rows;
    const GridReport report = Kind1Report(25, &rows);
    const QString xlsx = dir.file(QStringLiteral("退货商品.xlsx"));
    exportOk(report, ExportFormat::Xlsx, xlsx);
    // Only the workbook remains in the folder, with no temporary files left beside it.
    EXPECT_EQ(folderEntries(dir.path()), QStringList{QStringLiteral("退货商品.xlsx")});

    const QString python = PythonWithOpenpyxl();
    if (python.isEmpty())
        GTEST_SKIP() << "no python3 with openpyxl (python3-openpyxl)";
    // The script dumps the sheet names, the title, every cell value, the data types of non-empty
    // cells from row 3 on, and the merged ranges as JSON. ensure_ascii=False keeps the Chinese
    // text comparable.
    const QString script = QStringLiteral(
        "import json, sys, openpyxl\n"
        "book = openpyxl.load_workbook(sys.argv[1])\n"
        "sheet = book.active\n"
        "rows = [[c.value for c in row] for row in sheet.iter_rows()]\n"
        "types = sorted({c.data_type for row in sheet.iter_rows(min_row=3) for c in row if c.value is not None})\n"
        "print(json.dumps({'sheets': book.sheetnames, 'title': sheet.title, 'rows': rows, 'types': types,\n"
        "                  'merged': sorted(str(r) for r in sheet.merged_cells.ranges)}, ensure_ascii=False))\n");
    QProcess process;
    // The script goes in through -c, and the workbook path arrives as sys.argv[1].
    process.start(python, {QStringLiteral("-c"), script, xlsx});
    ASSERT_TRUE(process.waitForFinished(120000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QJsonObject read = QJsonDocument::fromJson(process.readAllStandardOutput()).object();

    EXPECT_EQ(read[QStringLiteral("sheets")].toArray().size(), 1);
    EXPECT_EQ(read[QStringLiteral("title")].toString(), QStringLiteral("退货商品查询"));
    const QJsonArray sheetRows = read[QStringLiteral("rows")].toArray();
    // The sheet holds 28 rows: two header rows (groups, then column titles), 25 data rows and one
    // count row.
    ASSERT_EQ(sheetRows.size(), 2 + 25 + 1);
    const QJsonArray groups = sheetRows.at(0).toArray();
    const QJsonArray titles = sheetRows.at(1).toArray();
    EXPECT_EQ(groups.at(0).toString(), QStringLiteral("配送中心"));
    EXPECT_EQ(titles.at(1).toString(), QStringLiteral("名称"));
    EXPECT_EQ(groups.at(7).toString(), QStringLiteral("起始日期"));
    EXPECT_EQ(groups.at(9).toString(), QStringLiteral("备注"));
    for (int r = 0; r < 25; ++r) {
        const QJsonArray row = sheetRows.at(2 + r).toArray();
        // The first ten columns are compared; an empty cell reads as null and counts as an empty
        // string.
        for (int c = 0; c < 10; ++c) {
            const QString want = rows[std::size_t(r)].at(c);
            EXPECT_EQ(row.at(c).isNull() ? QString() : row.at(c).toString(), want) << r << "," << c;
        }
    }
    // The leading zeros survive because every data cell is stored as text, as the types check
    // confirms.
    EXPECT_EQ(sheetRows.at(2).toArray().at(5).toString(), QStringLiteral("000123"));
    EXPECT_EQ(sheetRows.at(27).toArray().at(0).toString(), QStringLiteral("合计:25条"));
    EXPECT_EQ(read[QStringLiteral("types")].toArray(), QJsonArray{QStringLiteral("s")}) << "every cell is text";
    // Two-column groups merge across (A1:B1, F1:G1), while a column without subtitles merges down
    // its two header rows (H1:H2).
    const QJsonArray merged = read[QStringLiteral("merged")].toArray();
    EXPECT_TRUE(merged.contains(QStringLiteral("A1:B1")));
    EXPECT_TRUE(merged.contains(QStringLiteral("H1:H2")));
    EXPECT_TRUE(merged.contains(QStringLiteral("F1:G1")));
}

TEST(ReportExportXlsx, TooManyRowsForASheetIsRefusedAndTheOldFileStays)
{
    TempDir dir;
    const QString xlsx = dir.file(QStringLiteral("big.xlsx"));
    {
        QFile old(xlsx);
        // An existing workbook must survive a refused export byte for byte.
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old workbook");
    }
    GridReport report = Kind1Report(1);
    // kXlsxMaxRows data rows plus the header rows exceed what one sheet can hold, and the error
    // names the 1048576-row limit.
    report.setRows(kXlsxMaxRows, [](int, int) { return QStringLiteral("x"); });
    const ExportResult result = ExportReport(report, ExportFormat::Xlsx, xlsx);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.contains(QStringLiteral("1048576"))) << result.error.toStdString();
    EXPECT_EQ(readAll(xlsx), QByteArray("old workbook"));
    EXPECT_EQ(folderEntries(dir.path()), QStringList{QStringLiteral("big.xlsx")});
}

TEST(ReportExportCsv, SemicolonsUtf8WithByteOrderMark)
{
    TempDir dir;
    std::vector<QStringList> rows;
    GridReport report = Kind1Report(6, &rows);
    // A value with the separator, a quote and a line break stays one field.
    report.setRows(6, [&rows](int row, int column) {
        return row == 4 && column == 9 ? QStringLiteral("破损;\"整箱\"\n退回") : rows[std::size_t(row)].at(column);
    });
    const QString csv = dir.file(QStringLiteral("rows.csv"));
    exportOk(report, ExportFormat::Csv, csv);
    const QByteArray bytes = readAll(csv);
    // The file starts with the UTF-8 byte order mark.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // Lines split only at CRLF, so the bare line break inside the quoted field does not split its
    // row.
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 2 + 6 + 1 + 1); // titles, rows, count, and the final line break
    EXPECT_EQ(lines.at(0).split(QLatin1Char(';')),
              QStringList({QStringLiteral("配送中心"), {}, QStringLiteral("部门"), {}, {}, QStringLiteral("商品"), {},
                           QStringLiteral("起始日期"), QStringLiteral("结束日期"), QStringLiteral("备注")}));
    EXPECT_EQ(lines.at(1).split(QLatin1Char(';')).at(6), QStringLiteral("名称"));
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(lines.at(2 + r).split(QLatin1Char(';')), rows[std::size_t(r)]) << r;
    // The field is wrapped in quotes and its inner quotes are doubled.
    EXPECT_TRUE(lines.at(6).endsWith(QStringLiteral(";\"破损;\"\"整箱\"\"\n退回\"")));
    EXPECT_EQ(lines.at(8).split(QLatin1Char(';')).at(0), QStringLiteral("合计:6条"));
    EXPECT_TRUE(lines.at(9).isEmpty());
}

TEST(ReportExportText, TitleConditionRowsAndPrintLines)
{
    TempDir dir;
    const GridReport report = Kind1Report(8);
    const QString txt = dir.file(QStringLiteral("rows.txt"));
    exportOk(report, ExportFormat::Text, txt);
    const QString text = QString::fromUtf8(readAll(txt));
    const QStringList lines = text.split(QLatin1Char('\n'));
    EXPECT_EQ(lines.at(0).trimmed(), QStringLiteral("退货商品查询"));
    EXPECT_EQ(lines.at(1), QStringLiteral("查询条件:"));
    EXPECT_TRUE(text.contains(QStringLiteral("大白兔奶糖")));
    EXPECT_TRUE(text.contains(QStringLiteral("合计:8条")));
    // Print date and time share a line with two spaces between them, and the operator label is
    // spaced out.
    EXPECT_TRUE(text.contains(QStringLiteral("打印日期:20240715  打印时间:10:20:30\n操 作 员:张三\n")));
    // No page-number placeholder is left in plain text.
    EXPECT_FALSE(text.contains(QStringLiteral("[Page#]")));
    // Columns line up: the goods code starts at the same display column in every row.
    const QString first = lines.at(8), second = lines.at(9);
    EXPECT_EQ(first.indexOf(QStringLiteral("000123")), second.indexOf(QStringLiteral("000124")));
}

TEST(ReportExportHtml, TableWithSpansAndEscapedText)
{
    TempDir dir;
    GridReport report = Kind1Report(3);
    report.setRows(3, [](int row, int column) {
        // Row 1, column 6 gets markup, an ampersand and quotes, which must all come out escaped.
        return column == 6 && row == 1 ? QStringLiteral("<b>可乐</b> & \"雪碧\"") : Kind1Row(row).at(column);
    });
    const QString html = dir.file(QStringLiteral("rows.html"));
    exportOk(report, ExportFormat::Html, html);
    const QString text = QString::fromUtf8(readAll(html));
    EXPECT_TRUE(text.contains(QStringLiteral("<meta charset=\"utf-8\">")));
    EXPECT_TRUE(text.contains(QStringLiteral("<h1>退货商品查询</h1>")));
    // A two-column group becomes colspan, and a column without subtitles spans both header rows
    // with rowspan.
    EXPECT_TRUE(text.contains(QStringLiteral("<th colspan=\"2\">配送中心</th>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<th rowspan=\"2\">备注</th>")));
    EXPECT_TRUE(text.contains(QStringLiteral("&lt;b&gt;可乐&lt;/b&gt; &amp; &quot;雪碧&quot;")));
    EXPECT_FALSE(text.contains(QStringLiteral("<b>可乐")));
    EXPECT_TRUE(text.contains(QStringLiteral("<tfoot>\n<tr><td>合计:3条</td>")));
}

TEST(ReportExportPages, OnePicturePerPage)
{
    TempDir dir;
    const GridReport report = Kind1Report(100);
    const int pages = report.pageCount();
    ASSERT_GE(pages, 2);
    const struct {
        ExportFormat format;
        const char *name;
        const char *suffix;
    } cases[] = {{ExportFormat::Png, "page.png", "png"},
                 {ExportFormat::Jpeg, "page.jpg", "jpg"},
                 {ExportFormat::Bmp, "page", "bmp"},
                 {ExportFormat::Svg, "page.svg", "svg"}};
    for (const auto &c : cases) {
        const ExportResult result = exportOk(report, c.format, dir.file(QString::fromLatin1(c.name)));
        ASSERT_EQ(result.files.size(), pages) << c.suffix;
        for (int p = 0; p < pages; ++p) {
            const QString file = result.files.at(p);
            EXPECT_EQ(file, dir.file(QStringLiteral("page-%1.%2").arg(p + 1).arg(QLatin1String(c.suffix))));
            if (c.format == ExportFormat::Svg) {
                const QByteArray svg = readAll(file);
                EXPECT_TRUE(svg.contains("<svg")) << file.toStdString();
                EXPECT_TRUE(svg.contains(QStringLiteral("大白兔奶糖").toUtf8())) << file.toStdString();
                continue;
            }
            const QImage image(file);
            // Raster pages are the full page rectangle at 96 dots per inch.
            EXPECT_EQ(image.size(), DefaultReportPageLayout().fullRectPixels(96).size()) << file.toStdString();
        }
    }
    // Four formats times the page count means no other files, temporary or not, remain.
    EXPECT_EQ(folderEntries(dir.path()).size(), 4 * pages);
}

TEST(ReportExportFailure, AFolderThatCannotBeWrittenLeavesNothing)
{
    TempDir dir;
    const GridReport report = Kind1Report(5);
    const QString missing = dir.file(QStringLiteral("no-such-folder/rows"));
    // Every format, written into a folder that does not exist, must fail, name that folder and
    // report no files.
    for (const ExportFormatInfo &format : ExportFormats()) {
        const QString path = WithExportSuffix(missing, format.format);
        const ExportResult result = ExportReport(report, format.format, path);
        EXPECT_FALSE(result.ok) << format.suffix.toStdString();
        EXPECT_TRUE(result.error.contains(QStringLiteral("no-such-folder"))) << result.error.toStdString();
        EXPECT_TRUE(result.files.isEmpty());
    }
    EXPECT_TRUE(folderEntries(dir.path()).isEmpty());
    // An empty path is refused as well.
    EXPECT_FALSE(ExportReport(report, ExportFormat::Csv, QString()).ok);
}

TEST(ReportExportFailure, AnExistingFileIsReplacedWhole)
{
    TempDir dir;
    const QString csv = dir.file(QStringLiteral("rows.csv"));
    {
        QFile old(csv);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // The old file is far larger than the new export, so any leftover 'x' would show an
        // in-place overwrite that kept the old tail.
        old.write(QByteArray(100000, 'x'));
    }
    exportOk(Kind1Report(2), ExportFormat::Csv, csv);
    const QByteArray bytes = readAll(csv);
    EXPECT_FALSE(bytes.contains('x'));
    EXPECT_TRUE(bytes.contains(QStringLiteral("合计:2条").toUtf8()));
    EXPECT_EQ(folderEntries(dir.path()), QStringList{QStringLiteral("rows.csv")});
}

TEST(ReportExportFormats, SuffixesAndFileNames)
{
    const struct {
        ExportFormat format;
        const char *path;
        const char *withSuffix;
    } cases[] = {{ExportFormat::Pdf, "/t/a", "/t/a.pdf"},       {ExportFormat::Pdf, "/t/a.PDF", "/t/a.PDF"},
                 {ExportFormat::Xlsx, "/t/a.xls", "/t/a.xls.xlsx"}, {ExportFormat::Jpeg, "/t/a.jpeg", "/t/a.jpeg"},
                 {ExportFormat::Csv, "/t/a.b/c", "/t/a.b/c.csv"}};
    for (const auto &c : cases)
        EXPECT_EQ(WithExportSuffix(QString::fromUtf8(c.path), c.format), QString::fromUtf8(c.withSuffix)) << c.path;
    const GridReport report = Kind1Report(1);
    // Even a one-page picture export numbers its file, while html stays a single file under the
    // given name.
    EXPECT_EQ(ExportFiles(report, ExportFormat::Png, QStringLiteral("/t/report.png")),
              QStringList{QStringLiteral("/t/report-1.png")});
    EXPECT_EQ(ExportFiles(report, ExportFormat::Html, QStringLiteral("/t/report.html")),
              QStringList{QStringLiteral("/t/report.html")});
    EXPECT_EQ(ExportFormats().size(), 9u);
}

} // namespace
