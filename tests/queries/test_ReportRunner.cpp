// The report of a query grid and the calls the query forms make: the grid's
// visible columns and its rows as sorted and filtered, the variables and
// header heights of the form's params, the preview window, printing to a PDF
// printer, the printer question, totals only, the machine without a printer,
// the question before a file is replaced, and the grid's titles white again
// after every path.
#include "dataservice/DataPacket.h"
#include "lookup/SessionParams.h"
#include "queries/GridReportSource.h"
#include "queries/ReportPageSettings.h"
#include "queries/ReportRunner.h"
#include "support/ModalWatcher.h"
#include "support/TempDir.h"
#include "ui/AdvDBEh.h"
#include "ui/ConditionItem.h"
#include "../ui/ModalHelper.h"
#include "ReportFixtures.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace ReportFixture;

namespace {

// The field names here share their index with kKind1Columns. SetUp pairs entry c of each array for
// the name, caption and width, so both arrays must keep the same length and order.
const char *const kFields[] = {"f_dcbm", "f_dcmc", "f_bmlx", "f_bmbm", "f_bmmc",
                               "f_spbm", "f_spmc", "f_qsrq", "f_jsrq", "f_bz"};

// Each test starts from a grid of ten text columns and twelve rows with white titles, plus a full
// set of report params. The tests then change one thing and check that the titles are white again
// afterwards.
struct QueryGridReport : ::testing::Test {
    void SetUp() override
    {
        // Every field is declared as text with size 60, so sorting and filtering in the tests
        // compare strings.
        QList<FieldDef> fields;
        for (const char *field : kFields)
            fields.append({QString::fromLatin1(field), FieldType::Text, 60});
        QList<QVariantList> rows;
        // Twelve rows come from Kind1Row. The "合计:12条" footers and the print checks depend on this
        // count.
        for (int r = 0; r < 12; ++r) {
            QVariantList row;
            for (const QString &value : Kind1Row(r))
                row.append(value);
            rows.append(row);
        }
        // If the packet fails to load, the ASSERT in SetUp stops the test, so no test runs against
        // an empty data set.
        ASSERT_TRUE(data.loadPacket(DataPacket::fromTable(ResultTable::fromRows(fields, rows))));
        // Caption and width for each column come from kKind1Columns at the same index as the field
        // name.
        for (std::size_t c = 0; c < std::size(kFields); ++c)
            grid.AddColumn(QString::fromLatin1(kFields[c]), QString::fromUtf8(kKind1Columns[c].caption),
                           kKind1Columns[c].width);
        // With sum counting turned on, the first report column gets the row-count footer.
        grid.SetShowSumCount(true);
        // The data set is attached first and the change is announced after it. The filter test
        // makes the same DataSetChanged call again after it changes the filter.
        grid.SetDataSet(&data);
        grid.DataSetChanged();
        // White is the colour that every test checks the grid returns to after a preview, a print
        // or a failure.
        grid.SetTitleFontColor(Qt::white); // as the forms show their titles
        grid.resize(800, 300);
        // These values feed the report variables. currentDateTime is the date and time run
        // together, and the time variable the tests expect is its last eight characters.
        params.operatorName = QStringLiteral("张三");
        params.currentDate = QStringLiteral("20240715");
        params.currentDateTime = QStringLiteral("2024071510:20:30");
        params.title = QStringLiteral("退货商品查询");
        params.conditionPrefix = QStringLiteral("退货类别:退货商品");
    }

    // The rows the grid shows in one of its columns.
    QStringList shown(int column) const
    {
        QStringList values;
        for (int r = 0; r < grid.model()->rowCount(); ++r)
            values << grid.model()->index(r, column).data().toString();
        return values;
    }

    // Points the caller's printer at a PDF file and returns it for ReportUiOptions::printer. The
    // QPrinter stays owned by the caller and must live as long as the options are used.
    static QPrinter *pdfPrinter(QPrinter &printer, const QString &path)
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return &printer;
    }

    // Members are built in declaration order, so the temp folder exists before the grid is given
    // its path and is removed after the grid.
    TempDir dir;
    ClientDataSet data;
    TAdvDBGridEh grid{UiContext::inFolder(nullptr, dir.path())};
    QueryReportParams params;
};

// Grid column 2 is hidden and column 9 has width zero, and both are left out, so 8 of the 10
// columns remain. Because index 2 is dropped, grid column 7 becomes report column 6, which is the
// index where the right alignment is checked.
TEST_F(QueryGridReport, ColumnsAreTheVisibleOnesInDisplayOrderWithTheCountFooter)
{
    grid.Column(2)->SetVisible(false);
    grid.Column(9)->SetWidth(0);
    grid.Column(7)->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const std::vector<ReportColumn> columns = ReportColumnsOf(grid);
    QStringList captions;
    for (const ReportColumn &column : columns)
        captions << column.caption;
    EXPECT_EQ(captions, QStringList({QStringLiteral("配送中心|编码"), QStringLiteral("配送中心|名称"),
                                     QStringLiteral("部门|编码"), QStringLiteral("部门|名称"),
                                     QStringLiteral("商品|编码"), QStringLiteral("商品|名称"),
                                     QStringLiteral("起始日期"), QStringLiteral("结束日期")}));
    EXPECT_EQ(columns.at(1).width, 96);
    EXPECT_EQ(columns.at(6).alignment, Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(columns.at(0).footer, QStringLiteral("合计:12条"));
    EXPECT_TRUE(columns.at(1).footer.isEmpty());
}

TEST_F(QueryGridReport, RowsFollowTheGridsSortAndFilter)
{
    // The LIKE filter on f_spmc keeps 5 of the 12 rows. DataSetChanged is called again so the grid
    // shows the filtered rows before sorting.
    data.setFilterText(QStringLiteral("f_spmc LIKE '%奶%'"));
    data.setFiltered(true);
    grid.DataSetChanged();
    // A Down marker on column 5 (f_spbm) sorts descending. The is_sorted check runs over the
    // reversed range, so it confirms that order.
    grid.Column(5)->SetTitleSortMarker(SortMarker::Down);
    grid.ApplySorting();
    const QStringList codes = shown(5);
    ASSERT_EQ(codes.size(), 5); // 伊利纯牛奶 and 大白兔奶糖 of 12 rows
    ASSERT_TRUE(std::is_sorted(codes.rbegin(), codes.rend()));

    // The report must list the same codes in the same order as the grid. Its count footer gives 5,
    // the filtered count, not 12.
    const GridReport report = ReportOfGrid(grid);
    ASSERT_EQ(report.rowCount(), 5);
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(report.cellText(r, 5), codes.at(r));
        EXPECT_TRUE(report.cellText(r, 6).contains(QStringLiteral("奶")));
    }
    EXPECT_EQ(report.columns().front().footer, QStringLiteral("合计:5条"));
}

TEST_F(QueryGridReport, VariablesAndHeaderHeightComeFromTheFormsParams)
{
    // A condition on goods name is set on the grid. It only reaches the report variables once
    // params.conditionShown is true.
    grid.SetQueryConditions({ConditionItem::expression(QStringLiteral("商品|名称"), QStringLiteral("部分等于"),
                                                       QStringLiteral("奶"))});
    // With the condition pane hidden, condi is empty and the header keeps its base height of 40.
    const GridReport hidden = BuildQueryReport(grid, params);
    EXPECT_EQ(hidden.variables().oper, QStringLiteral("张三"));
    EXPECT_EQ(hidden.variables().date, QStringLiteral("20240715"));
    EXPECT_EQ(hidden.variables().time, QStringLiteral("10:20:30"));
    EXPECT_EQ(hidden.variables().title, QStringLiteral("退货商品查询"));
    EXPECT_TRUE(hidden.variables().condi.isEmpty());
    EXPECT_EQ(hidden.headerHeight(), 40);

    // Showing three condition lines raises the header to 82, so the three lines add 42 to the base
    // 40.
    params.conditionShown = true;
    params.conditionLines = 3;
    const GridReport shownPane = BuildQueryReport(grid, params);
    // condi equals the grid's own condition text built with the prefix, so it carries both the
    // prefix and the condition value.
    EXPECT_EQ(shownPane.variables().condi, grid.GetConditionText(params.conditionPrefix));
    EXPECT_TRUE(shownPane.variables().condi.contains(QStringLiteral("退货类别:退货商品")));
    EXPECT_TRUE(shownPane.variables().condi.contains(QStringLiteral("奶")));
    EXPECT_EQ(shownPane.headerHeight(), 82);

    SessionParams session;
    session.OperatorName = QStringLiteral("李四");
    session.CurrentDate = QStringLiteral("20240716");
    session.CurrentDateTime = QStringLiteral("2024071608:00:01");
    // FromSession copies the session's operator, date and date-time, and takes the title from its
    // second argument. The time variable is again the tail of the date-time.
    const QueryReportParams fromSession = QueryReportParams::FromSession(session, QStringLiteral("退货日期查询"));
    EXPECT_EQ(fromSession.operatorName, QStringLiteral("李四"));
    EXPECT_EQ(fromSession.currentDate, QStringLiteral("20240716"));
    EXPECT_EQ(BuildQueryReport(grid, fromSession).variables().time, QStringLiteral("08:00:01"));
    EXPECT_EQ(fromSession.title, QStringLiteral("退货日期查询"));
}

TEST_F(QueryGridReport, PreviewShowsBlackTitlesExportsEveryFormatAndLeavesThemWhite)
{
    // These are filled inside the modal callback while the preview is open and checked only after
    // PreviewQueryGrid returns.
    QColor whileOpen;
    int previewPages = 0;
    bool totalsOnly = true;
    QStringList written;
    whenModalShows([&](QWidget *modal) {
        auto *preview = qobject_cast<ReportPreviewDialog *>(modal);
        ASSERT_NE(preview, nullptr);
        whileOpen = grid.TitleFontColor();
        previewPages = preview->previewWidget()->pageCount();
        totalsOnly = preview->report().showMasterData();
        // The asker sends every export into the temp folder with the format's suffix, so no file
        // dialog opens.
        preview->setFileNameAsker([&](QWidget *, const ExportFormatInfo &format, const QString &) {
            return dir.file(QStringLiteral("preview.") + format.suffix);
        });
        // Each format in ExportFormats is exported. One format may write more than one file, so
        // the check below counts files, not formats.
        for (const ExportFormatInfo &format : ExportFormats()) {
            const ExportResult result = preview->exportAs(format.format);
            EXPECT_TRUE(result.ok) << format.suffix.toStdString() << ": " << result.error.toStdString();
            written << result.files;
        }
    });
    // While the dialog is open the titles are black. Once the call returns they must be white
    // again.
    PreviewQueryGrid(nullptr, grid, params);
    EXPECT_EQ(whileOpen, QColor(Qt::black));
    EXPECT_EQ(previewPages, 1);
    EXPECT_FALSE(totalsOnly);
    EXPECT_EQ(grid.TitleFontColor(), QColor(Qt::white));
    EXPECT_EQ(written.size(), 9);
    for (const QString &file : written)
        EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
}

TEST_F(QueryGridReport, NothingHappensWithoutALoadedTable)
{
    // A data set with no table loaded is attached. Neither the preview nor printing may open a
    // dialog or ask the printer question.
    ClientDataSet closed;
    grid.SetDataSet(&closed);
    bool modalShown = false;
    whenModalShows([&](QWidget *modal) { modalShown = modal != nullptr; });
    PreviewQueryGrid(nullptr, grid, params);
    // The watcher is made after the preview call, so it records only message boxes from printing.
    // processEvents lets any queued box appear before the checks.
    ModalWatcher watcher;
    EXPECT_FALSE(PrintQueryGrid(nullptr, grid, params, false));
    QApplication::processEvents();
    EXPECT_FALSE(modalShown);
    EXPECT_TRUE(watcher.texts.isEmpty());
}

TEST_F(QueryGridReport, PrintAsksFirstAndPrintsToThePrinterWithWhiteTitlesAfter)
{
    // A high-resolution printer writing a PDF into the temp folder takes the place of a real
    // printer.
    const QString pdf = dir.file(QStringLiteral("printed.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    ReportUiOptions options;
    options.printer = pdfPrinter(printer, pdf);

    // Cancelling the printer question returns false before anything is printed, so the PDF must
    // not exist.
    ModalWatcher cancel([](const QMessageBox &) { return QMessageBox::Cancel; });
    EXPECT_FALSE(PrintQueryGrid(nullptr, grid, params, false, options));
    EXPECT_EQ(cancel.texts, QStringList{QStringLiteral("请准备好打印机，进行打印!")});
    EXPECT_EQ(cancel.captions, QStringList{QStringLiteral("提示")});
    EXPECT_FALSE(QFile::exists(pdf));

    // Answering Ok prints the report. The PDF is checked for the title, a goods name, the count
    // footer and the operator line.
    cancel.setAnswer([](const QMessageBox &) { return QMessageBox::Ok; });
    EXPECT_TRUE(PrintQueryGrid(nullptr, grid, params, false, options));
    EXPECT_EQ(grid.TitleFontColor(), QColor(Qt::white));
    ASSERT_TRUE(QFile::exists(pdf));
    // ExpectPdfText returns false when the PDF text cannot be read. In that case the test is
    // skipped instead of failed.
    if (!ExpectPdfText(pdf, {QStringLiteral("退货商品查询"), QStringLiteral("德芙巧克力"), QStringLiteral("合计:12条"),
                             QStringLiteral("操 作 员:张三")}))
        GTEST_SKIP() << kNoPdftotext;
}

TEST_F(QueryGridReport, TotalsOnlyPrintsTheHeaderAndTheCount)
{
    const QString pdf = dir.file(QStringLiteral("totals.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    ReportUiOptions options;
    options.printer = pdfPrinter(printer, pdf);
    // Two condition lines make the condition text part of the totals-only header.
    params.conditionShown = true;
    params.conditionLines = 2;
    ModalWatcher ok([](const QMessageBox &) { return QMessageBox::Ok; });
    EXPECT_TRUE(PrintQueryGrid(nullptr, grid, params, true, options));
    EXPECT_EQ(grid.TitleFontColor(), QColor(Qt::white));
    // The second list holds texts that must be absent: a goods name from the rows, since only the
    // header and count are printed.
    if (!ExpectPdfText(pdf,
                       {QStringLiteral("退货商品查询"), QStringLiteral("退货类别:退货商品"), QStringLiteral("合计:12条")},
                       {QStringLiteral("德芙巧克力")}))
        GTEST_SKIP() << kNoPdftotext;
}

TEST_F(QueryGridReport, AFailedPrintIsReportedAndTheTitlesTurnWhite)
{
    QPrinter printer(QPrinter::HighResolution);
    ReportUiOptions options;
    // The PDF path is in a folder that does not exist, so printing fails after the printer
    // question has been answered.
    options.printer = pdfPrinter(printer, dir.file(QStringLiteral("no-such-folder/printed.pdf")));
    ModalWatcher ok([](const QMessageBox &) { return QMessageBox::Ok; });
    EXPECT_FALSE(PrintQueryGrid(nullptr, grid, params, false, options));
    // Two boxes appear: the printer question and then the error box, which is captioned "错误" and
    // says "打印失败".
    ASSERT_EQ(ok.texts.size(), 2);
    EXPECT_EQ(ok.captions.at(1), QStringLiteral("错误"));
    EXPECT_TRUE(ok.texts.at(1).contains(QStringLiteral("打印失败")));
    EXPECT_EQ(grid.TitleFontColor(), QColor(Qt::white));

    // Whatever ends a report, the guard puts the white titles back.
    try {
        // The guard makes the titles black while it lives. It is destroyed during stack unwinding,
        // so the exception still leaves them white.
        GridTitleColorGuard guard(grid);
        EXPECT_EQ(grid.TitleFontColor(), QColor(Qt::black));
        throw std::runtime_error("report failed");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(grid.TitleFontColor(), QColor(Qt::white));
}

TEST_F(QueryGridReport, WithoutAPrinterThePdfExportIsOffered)
{
    // The test runs only on a machine with no printer installed. Otherwise it is skipped.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    const GridReport report = BuildQueryReport(grid, params);
    int asked = 0;
    ReportUiOptions options;
    // The asker counts its calls and insists on the PDF format. It returns a name without a
    // suffix.
    options.askFileName = [&](QWidget *, const ExportFormatInfo &format, const QString &) {
        ++asked;
        EXPECT_EQ(format.format, ExportFormat::Pdf);
        return dir.file(QStringLiteral("instead"));
    };
    // Answering No to the no-printer question returns false and never asks for a file name.
    ModalWatcher no([](const QMessageBox &) { return QMessageBox::No; });
    EXPECT_FALSE(PrintReport(nullptr, report, options));
    ASSERT_EQ(no.texts.size(), 1);
    EXPECT_TRUE(no.texts.first().contains(QStringLiteral("没有安装打印机")));
    EXPECT_TRUE(no.texts.first().contains(QStringLiteral("PDF")));
    EXPECT_EQ(asked, 0);

    // Answering Yes asks once and writes instead.pdf, so the suffix is added to the chosen name.
    // The call still returns false because nothing was printed.
    no.setAnswer([](const QMessageBox &) { return QMessageBox::Yes; });
    EXPECT_FALSE(PrintReport(nullptr, report, options));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("instead.pdf"))));
}

TEST_F(QueryGridReport, AnExistingFileIsReplacedOnlyAfterTheQuestion)
{
    const GridReport report = BuildQueryReport(grid, params);
    const struct {
        ExportFormat format;
        const char *existing;
        const char *chosen;
    } cases[] = {{ExportFormat::Csv, "rows.csv", "rows.csv"}, {ExportFormat::Png, "page-1.png", "page"}};
    for (const auto &c : cases) {
        const QString existing = dir.file(QString::fromLatin1(c.existing));
        {
            QFile old(existing);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        const FileNameAsker asker = [&](QWidget *, const ExportFormatInfo &, const QString &) {
            return dir.file(QString::fromLatin1(c.chosen));
        };
        // Declining returns ok false with an empty error, because a refusal is not an error. The
        // one question names the file, and the old content stays.
        ModalWatcher no([](const QMessageBox &) { return QMessageBox::No; });
        const ExportResult kept = ExportReportAsked(nullptr, report, c.format, asker);
        EXPECT_FALSE(kept.ok);
        EXPECT_TRUE(kept.error.isEmpty());
        ASSERT_EQ(no.texts.size(), 1) << c.existing;
        EXPECT_TRUE(no.texts.first().contains(QString::fromLatin1(c.existing)));
        QFile unchanged(existing);
        ASSERT_TRUE(unchanged.open(QIODevice::ReadOnly));
        EXPECT_EQ(unchanged.readAll(), QByteArray("old"));
        unchanged.close();

        // Answering Yes replaces the file, so its content is no longer "old".
        no.setAnswer([](const QMessageBox &) { return QMessageBox::Yes; });
        EXPECT_TRUE(ExportReportAsked(nullptr, report, c.format, asker).ok);
        QFile replaced(existing);
        ASSERT_TRUE(replaced.open(QIODevice::ReadOnly));
        EXPECT_NE(replaced.readAll(), QByteArray("old"));
    }
}

TEST(ReportPreviewWindow, NavigatesZoomsAndShowsEveryPage)
{
    // 200 rows make a report of several pages, so next and last lead to different pages.
    const GridReport report = Kind1Report(200);
    ReportPreviewDialog preview(report, {});
    preview.show();
    QApplication::processEvents();
    const int pages = report.pageCount();
    EXPECT_EQ(preview.previewWidget()->pageCount(), pages);
    EXPECT_EQ(preview.currentPage(), 1);
    preview.findChild<QAction *>(QStringLiteral("actNext"))->trigger();
    EXPECT_EQ(preview.currentPage(), 2);
    preview.findChild<QAction *>(QStringLiteral("actLast"))->trigger();
    EXPECT_EQ(preview.currentPage(), pages);
    // Asking for a page past the end keeps the last page instead of moving beyond it.
    preview.showPage(pages + 5);
    EXPECT_EQ(preview.currentPage(), pages);
    preview.findChild<QAction *>(QStringLiteral("actFirst"))->trigger();
    EXPECT_EQ(preview.currentPage(), 1);
    EXPECT_TRUE(preview.findChild<QLabel *>(QStringLiteral("PageLabel"))->text().contains(
        QStringLiteral("第1页/共%1页").arg(pages)));
    // One zoom in raises the factor. Two zoom outs from there must end below the starting factor.
    const qreal before = preview.previewWidget()->zoomFactor();
    preview.findChild<QAction *>(QStringLiteral("actZoomIn"))->trigger();
    EXPECT_GT(preview.previewWidget()->zoomFactor(), before);
    preview.findChild<QAction *>(QStringLiteral("actZoomOut"))->trigger();
    preview.findChild<QAction *>(QStringLiteral("actZoomOut"))->trigger();
    EXPECT_LT(preview.previewWidget()->zoomFactor(), before);
}

// A kept page setup reads back as written; what is missing or not a
// layout gives the default's part.
TEST(ReportPageSettings, KeptLayoutReadsBackAndBadTextsGiveTheDefault)
{
    const TempDir dir;
    const QString ini = dir.file("pages.ini");
    // A section is built from the form and a number. Changing either gives another section, and a
    // section with no saved layout reads as the default.
    const QString section = ReportPageSection(SettingsQuery::Form::BillSearch, 1);
    EXPECT_NE(section, ReportPageSection(SettingsQuery::Form::Browser, 1));
    EXPECT_NE(section, ReportPageSection(SettingsQuery::Form::BillSearch, 2));
    EXPECT_TRUE(LoadReportPageLayout(ini, section).isEquivalentTo(DefaultReportPageLayout()));

    // An A3 landscape layout with uneven millimetre margins is saved and read back equivalent.
    // Another form's section still reads as the default.
    const QPageLayout wide(QPageSize(QPageSize::A3), QPageLayout::Landscape, QMarginsF(5, 7.5, 5, 12),
                           QPageLayout::Millimeter);
    ASSERT_TRUE(SaveReportPageLayout(ini, section, wide));
    EXPECT_TRUE(LoadReportPageLayout(ini, section).isEquivalentTo(wide));
    EXPECT_TRUE(LoadReportPageLayout(ini, ReportPageSection(SettingsQuery::Form::Browser, 1))
                    .isEquivalentTo(DefaultReportPageLayout()));

    // Each case writes the ini by hand. An unknown paper falls back to A4, "sideways" falls back
    // to portrait, and margins with a non-number, only three values or a negative value fall back
    // to 10 on every side.
    const struct {
        const char *paper, *orientation, *margins;
        QPageLayout expected;
    } cases[] = {
        {"NoSuchPaper", "landscape", "1,x,3,4",
         QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10))},
        {"Letter", "sideways", "1,2,3",
         QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10))},
        {"A5", "portrait", "-1,0,0,0",
         QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10))},
    };
    for (const auto &c : cases) {
        QFile file(ini);
        // Truncating the file on each pass leaves only this case's section in it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QStringLiteral("[%1]\nPaper=%2\nOrientation=%3\nMarginsMm=%4\n")
                       .arg(section, c.paper, c.orientation, c.margins)
                       .toUtf8());
        file.close();
        const QPageLayout read = LoadReportPageLayout(ini, section);
        EXPECT_EQ(read.pageSize().id(), c.expected.pageSize().id()) << c.paper;
        EXPECT_EQ(read.orientation(), c.expected.orientation()) << c.orientation;
        EXPECT_EQ(read.margins(QPageLayout::Millimeter), c.expected.margins()) << c.margins;
    }
}

} // namespace
