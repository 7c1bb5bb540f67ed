// The grid report without widgets: its variables and templates, the page
// header heights, pagination (the header on the first page only, the count
// footer on the last, rows never lost or repeated), totals-only, column
// widths from the values (codes, dates and numbers never broken, the report
// scaled down to the page width when they need more), and the pages drawn
// on pictures.
#include "queries/GridReport.h"
#include "ReportFixtures.h"

#include <QFontMetricsF>
#include <QImage>
#include <QRegularExpression>

#include <cmath>

#include <gtest/gtest.h>

using namespace ReportFixture;

namespace {

TEST(ReportVariablesTest, TimeIsCharactersNineToSixteenOfTheDateTime)
{
    const struct {
        const char *dateTime;
        const char *time;
    } cases[] = {
        {"2024071510:20:30", "10:20:30"},    // the format the original service answered
        {"20240715 10:20:30", " 10:20:3"},   // whatever the format: characters 9 to 16
        {"2024-07-15 10:20:30", "15 10:20"}, //
        {"2024071510:2", "10:2"},            // a short text gives what is there
        {"20240715", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TimeOfDateTime(QString::fromUtf8(c.dateTime)), QString::fromUtf8(c.time)) << c.dateTime;
}

TEST(ReportVariablesTest, VariablesByName)
{
    const ReportVariables variables{QStringLiteral("张三"), QStringLiteral("20240715"), QStringLiteral("10:20:30"),
                                    QStringLiteral("退货商品查询"), QStringLiteral("查询条件:")};
    const struct {
        const char *name;
        const char *value;
        bool known;
    } cases[] = {{"Oper", "张三", true},          {"Date", "20240715", true}, {"Time", "10:20:30", true},
                 {"Title", "退货商品查询", true}, {"Condi", "查询条件:", true}, {"oper", "", false},
                 {"Page#", "", false}};
    for (const auto &c : cases) {
        bool known = !c.known;
        EXPECT_EQ(variables.value(QString::fromUtf8(c.name), &known), QString::fromUtf8(c.value)) << c.name;
        EXPECT_EQ(known, c.known) << c.name;
    }
}

TEST(ReportHeaderTest, HeightFollowsTheConditionPane)
{
    const struct {
        bool shown;
        int lines;
        int height;
    } cases[] = {{false, 0, 40}, {false, 3, 40}, {true, 3, 82}, {true, 1, 46}, {true, 0, 28}, {true, 10, 208}};
    for (const auto &c : cases)
        EXPECT_EQ(PageHeaderHeight(c.shown, c.lines), c.height) << c.shown << " " << c.lines;

    const struct {
        const char *text;
        int lines;
    } panes[] = {{"", 0}, {"查询条件:", 1}, {"a\nb\nc", 3}, {"a\r\nb\r\n", 2}, {"a\n\nc", 3}};
    for (const auto &p : panes)
        EXPECT_EQ(ConditionPaneLines(QString::fromUtf8(p.text)), p.lines) << p.text;
}

TEST(ReportHeaderTest, PrintedHeaderKeepsTheHeightSetAndGrowsOnlyForItsText)
{
    GridReport report = Kind1Report(5);
    EXPECT_EQ(report.headerHeight(), 82);
    EXPECT_DOUBLE_EQ(report.printedHeaderHeight(), 82);

    ReportVariables hidden = report.variables();
    hidden.condi.clear();
    report.setVariables(hidden);
    report.setHeaderHeight(PageHeaderHeight(false, 3));
    EXPECT_DOUBLE_EQ(report.printedHeaderHeight(), 40);

    // A condition longer than the pane said is not cut off.
    ReportVariables longer = hidden;
    longer.condi = QStringList(12, QStringLiteral("商品|名称 部分等于 奶")).join(QLatin1Char('\n'));
    report.setVariables(longer);
    report.setHeaderHeight(PageHeaderHeight(true, 1));
    EXPECT_GT(report.printedHeaderHeight(), 12 * 12);
}

TEST(ReportTemplateTest, VariablesAndPageNumbersAreFilledIn)
{
    GridReport report = Kind1Report(5);
    EXPECT_EQ(report.pageHeaderTitle(), QStringLiteral("退货商品查询"));
    EXPECT_EQ(report.pageHeaderCondition(), report.variables().condi);
    ASSERT_EQ(report.pageCount(), 1);
    EXPECT_EQ(report.columnFooterText(1), QStringLiteral("打印日期:20240715  打印时间:10:20:30\n"
                                                         "操 作 员:张三\n"
                                                         "页    数:第1页/共1页"));
    // Values are put in once: a condition that reads like a variable stays as typed.
    ReportVariables variables = report.variables();
    variables.condi = QStringLiteral("备注 等于 [Date][Page#]");
    report.setVariables(variables);
    EXPECT_EQ(report.expand(QStringLiteral("[Condi]|[Unknown]|[Oper"), 1),
              QStringLiteral("备注 等于 [Date][Page#]|[Unknown]|[Oper"));
}

TEST(ReportTitleTest, GroupsSpanAdjacentColumnsAndOneLevelTitlesSpanBothRows)
{
    const std::vector<ReportColumn> columns = {{QStringLiteral("单据号")},
                                               {QStringLiteral("配送中心|编码")},
                                               {QStringLiteral("配送中心|名称")},
                                               {QStringLiteral("备注")},
                                               {QStringLiteral("配送中心|类型")}};
    const std::vector<TitleCell> cells = ReportTitleCells(columns);
    auto find = [&](int row, int column) -> const TitleCell * {
        for (const TitleCell &cell : cells)
            if (cell.row == row && cell.column == column)
                return &cell;
        return nullptr;
    };
    ASSERT_EQ(cells.size(), 7u);
    EXPECT_EQ(find(0, 0)->rowSpan, 2);
    EXPECT_EQ(find(0, 1)->text, QStringLiteral("配送中心"));
    EXPECT_EQ(find(0, 1)->columnSpan, 2);
    EXPECT_EQ(find(1, 2)->text, QStringLiteral("名称"));
    EXPECT_EQ(find(0, 3)->rowSpan, 2);
    // A group that comes back after another column starts a cell of its own.
    EXPECT_EQ(find(0, 4)->columnSpan, 1);
    EXPECT_EQ(ReportTitleLevels({{QStringLiteral("单据号")}, {QStringLiteral("备注")}}), 1);
}

TEST(ReportPagesTest, RowsAreSplitOverPagesWithoutLossAndTheHeaderOnlyOnTheFirst)
{
    GridReport report = Kind1Report(200);
    const int pages = report.pageCount();
    ASSERT_GE(pages, 3);
    EXPECT_EQ(report.pageFirstRow(0), 0);
    for (int p = 1; p < pages; ++p)
        EXPECT_EQ(report.pageFirstRow(p), report.pageEndRow(p - 1)) << p;
    EXPECT_EQ(report.pageEndRow(pages - 1), 200);
    // The page header takes room on the first page only.
    const int first = report.pageEndRow(0) - report.pageFirstRow(0);
    const int second = report.pageEndRow(1) - report.pageFirstRow(1);
    EXPECT_LT(first, second);
    EXPECT_EQ(report.columnFooterText(pages).section(QLatin1Char('\n'), 2),
              QStringLiteral("页    数:第%1页/共%1页").arg(pages));
}

TEST(ReportPagesTest, WrappedCellsMakeTallerRows)
{
    GridReport plain = Kind1Report(120);
    GridReport wrapped = Kind1Report(120);
    wrapped.setRows(120, [](int row, int column) {
        return column == 9 ? QStringLiteral("临期退货，包装破损需要整箱退回配送中心处理") : Kind1Row(row).at(column);
    });
    EXPECT_GT(wrapped.pageCount(), plain.pageCount());
    EXPECT_EQ(wrapped.pageEndRow(wrapped.pageCount() - 1), 120);
    // A remark longer than its grid column wraps; it does not shrink the report.
    EXPECT_DOUBLE_EQ(wrapped.scale(), 1.0);
}

TEST(ReportPagesTest, EmptyAndTotalsOnlyReportsKeepTheHeaderAndTheCount)
{
    GridReport empty = Kind1Report(0);
    EXPECT_EQ(empty.pageCount(), 1);
    EXPECT_TRUE(empty.hasFooterRow());

    GridReport totals = Kind1Report(500);
    totals.setShowMasterData(true);
    EXPECT_EQ(totals.rowCount(), 500);
    EXPECT_EQ(totals.printedRowCount(), 0);
    EXPECT_EQ(totals.pageCount(), 1);
    EXPECT_EQ(totals.pageEndRow(0), 0);
    EXPECT_TRUE(totals.hasFooterRow());
    EXPECT_EQ(totals.columns().front().footer, QStringLiteral("合计:500条"));
    EXPECT_EQ(totals.pageHeaderCondition(), Kind1Report(1).pageHeaderCondition());
    EXPECT_EQ(totals.columnFooterText(1).section(QLatin1Char('\n'), 2), QStringLiteral("页    数:第1页/共1页"));
}

// The share of non-white pixels in a band of a picture.
double inkIn(const QImage &image, const QRect &band)
{
    int ink = 0;
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x)
            ink += image.pixel(x, y) != qRgb(255, 255, 255);
    return double(ink) / (band.width() * band.height());
}

TEST(ReportPictureTest, PagesAreDrawnOnA4WithTheTitleOnlyOnTheFirst)
{
    GridReport report = Kind1Report(200);
    const QImage first = report.pageImage(0, 96);
    const QImage second = report.pageImage(1, 96);
    ASSERT_EQ(first.size(), DefaultReportPageLayout().fullRectPixels(96).size());
    ASSERT_NEAR(first.width(), 794, 1);
    ASSERT_NEAR(first.height(), 1123, 1);
    // Margins of 10 mm (38 pixels) stay white; the title sits centred at the top.
    EXPECT_EQ(inkIn(first, QRect(0, 0, first.width(), 36)), 0.0);
    EXPECT_EQ(inkIn(first, QRect(0, 0, 36, first.height())), 0.0);
    EXPECT_GT(inkIn(first, QRect(300, 40, 194, 30)), 0.02);
    EXPECT_EQ(inkIn(first, QRect(40, 40, 150, 30)), 0.0);
    EXPECT_GT(inkIn(second, QRect(40, 40, 700, 400)), 0.01);
    // A picture at another resolution is the same page, larger.
    EXPECT_EQ(report.pageImage(0, 150).size(), DefaultReportPageLayout().fullRectPixels(150).size());
    EXPECT_NEAR(report.pageImage(0, 150).width(), 1240, 1);
}

// Whether `text` is a code, a date or a number: letters, digits and their
// separators, without blanks or Chinese.
bool isCodeLike(const QString &text)
{
    static const QRegularExpression code(QStringLiteral("^[0-9A-Za-z.:/-]+$"));
    return code.match(text).hasMatch();
}

// The report's font as measured on a 96-dpi picture.
QFontMetricsF reportFontMetrics()
{
    static const QImage device = [] {
        QImage image(8, 8, QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(96 / 0.0254));
        image.setDotsPerMeterY(qRound(96 / 0.0254));
        return image;
    }();
    return QFontMetricsF(ReportGridFont(), &device);
}

// The widest value of a column whose every value is a code, a date or a
// number; -1 for any other column.
double widestCode(const GridReport &report, int column)
{
    double widest = -1;
    for (int r = 0; r < report.rowCount(); ++r) {
        const QString text = report.cellText(r, column);
        if (text.isEmpty())
            continue;
        if (!isCodeLike(text))
            return -1;
        widest = std::max(widest, reportFontMetrics().horizontalAdvance(text));
    }
    return widest;
}

// The printable width of the report's page, in report units.
double printableWidth(const GridReport &report)
{
    return report.pageLayout().paintRect(QPageLayout::Inch).width() * 96;
}

// A report whose codes alone need more than the page width: fourteen
// columns of thirteen-digit codes on narrow screen columns, and a name.
GridReport tooWideReport(int rows)
{
    std::vector<ReportColumn> columns;
    for (int c = 0; c < 14; ++c)
        columns.push_back({QStringLiteral("条码%1").arg(c + 1), 40});
    columns.push_back({QStringLiteral("商品名称"), 120});
    GridReport report;
    report.setColumns(columns);
    report.setRows(rows, [](int row, int column) {
        return column < 14 ? QStringLiteral("69%1").arg(qint64(10000000000) + row * 14 + column, 11, 10, QLatin1Char('0'))
                           : kGoodsNames.at(row % kGoodsNames.size());
    });
    report.setVariables({QStringLiteral("张三"), QStringLiteral("20250630"), QStringLiteral("10:20:30"),
                         QStringLiteral("条码对照"), QString()});
    return report;
}

// Expects each column of codes, dates or numbers to leave room for its widest
// value on one line, and the columns to fill the page width once scaled.
void expectCodesOnOneLine(const GridReport &report, const char *name, int codeColumnsAtLeast)
{
    int codeColumns = 0;
    double total = 0;
    for (int c = 0; c < int(report.columns().size()); ++c) {
        total += report.columnWidth(c);
        const double widest = widestCode(report, c);
        if (widest < 0)
            continue;
        ++codeColumns;
        EXPECT_GE(report.columnTextWidth(c) + 1e-6, widest)
            << name << ": column " << report.columns()[std::size_t(c)].caption.toStdString();
    }
    EXPECT_GE(codeColumns, codeColumnsAtLeast) << name;
    EXPECT_NEAR(total * report.scale(), printableWidth(report), 0.5) << name;
}

TEST(ReportColumnWidthTest, CodesDatesAndNumbersKeepTheWidthOfTheirWidestValue)
{
    const struct {
        const char *name;
        GridReport report;
        int codeColumns;
    } cases[] = {
        {"bill search, returnable goods", BillSearchKind1Report(300), 8},
        {"browser, returnable goods", Kind1Report(300), 4},
        {"codes wider than the page", tooWideReport(60), 14},
    };
    for (const auto &c : cases)
        expectCodesOnOneLine(c.report, c.name, c.codeColumns);
}

TEST(ReportColumnWidthTest, CodesWiderThanThePageScaleTheWholeReportDownOnA4Portrait)
{
    const GridReport report = tooWideReport(60);
    EXPECT_LT(report.scale(), 0.9);
    EXPECT_GT(report.scale(), 0.3);
    // Still an A4 portrait page; the drawing stays inside its margins.
    EXPECT_EQ(report.pageLayout().orientation(), QPageLayout::Portrait);
    EXPECT_EQ(report.pageLayout().pageSize().id(), QPageSize::A4);
    const QImage page = report.pageImage(0, 96);
    ASSERT_EQ(page.size(), DefaultReportPageLayout().fullRectPixels(96).size());
    const QRect printable = DefaultReportPageLayout().paintRectPixels(96);
    EXPECT_EQ(inkIn(page, QRect(printable.right() + 2, 0, page.width() - printable.right() - 2, page.height())), 0.0);
    EXPECT_GT(inkIn(page, QRect(printable.right() - 60, printable.top() + 80, 58, 200)), 0.01);
    // Columns that fit the page as they are are not scaled.
    EXPECT_DOUBLE_EQ(Kind1Report(3).scale(), 1.0);
}

TEST(ReportPagesTest, RowsOfOneLineFillEachPage)
{
    const struct {
        const char *name;
        GridReport report;
    } cases[] = {
        {"bill search, returnable goods", BillSearchKind1Report(400)},
        {"browser, returnable goods", Kind1Report(400)},
        {"codes wider than the page", tooWideReport(400)},
    };
    for (const auto &c : cases) {
        const GridReport &report = c.report;
        // A row of one line is one line of the report's font and its padding.
        EXPECT_LT(report.singleLineRowHeight(), reportFontMetrics().lineSpacing() + 8) << c.name;
        const int pages = report.pageCount();
        ASSERT_GE(pages, 2) << c.name;
        // Every page but the last holds as many rows as rows of one line fill.
        for (int p = 0; p + 1 < pages; ++p) {
            const int held = report.pageEndRow(p) - report.pageFirstRow(p);
            const int oneLineRows = int(std::floor(report.rowSpace(p) / report.singleLineRowHeight()));
            if (held < oneLineRows) {
                ADD_FAILURE() << c.name << ": page " << p + 1 << " of " << pages << " holds " << held
                              << " rows, rows of one line fill it with " << oneLineRows;
                break;
            }
        }
    }
}

} // namespace
