// The grid report without widgets: its variables and templates, the page
// header heights, pagination (the header on the first page only, the count
// footer on the last, rows never lost or repeated), totals-only, and the
// pages drawn on pictures.
#include "queries/GridReport.h"
#include "ReportFixtures.h"

#include <QImage>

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

} // namespace
