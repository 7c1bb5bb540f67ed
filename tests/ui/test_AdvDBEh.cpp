// The query grid shown offscreen over an in-memory table: title clicks sort
// the rows (Ctrl keeps the other markers until it is released), the builder
// filters them, the count footer follows, the layout goes through the INI
// file, and a grid without rows stays calm.
#include "dataservice/DataPacket.h"
#include "support/TempDir.h"
#include "ui/AdvDBEh.h"
#include "ui/FlatDialog.h"
#include "ui/QueryGridHeader.h"
#include "ui/QueryGridModel.h"
#include "ui/UnitQuerySet.h"
#include "ModalHelper.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

struct GoodsRow {
    const char *dc, *code, *name;
    int serial;
};
const GoodsRow kGoods[] = {{"001", "6901", "纯牛奶", 3}, {"002", "6902", "奶糖", 1}, {"001", "6903", "面包", 2},
                        {"002", "abc", "饼干", 5},   {"001", "ABD", "可乐", 4}};

ResultTablePtr goodsTable(int rows = int(std::size(kGoods)))
{
    const QList<FieldDef> fields = {{QStringLiteral("f_dcbm"), FieldType::Text, 4},
                                    {QStringLiteral("f_spbm"), FieldType::Text, 13},
                                    {QStringLiteral("f_spmc"), FieldType::Text, 40},
                                    {QStringLiteral("f_xh"), FieldType::Integer, 0}};
    QList<QVariantList> values;
    for (int i = 0; i < rows; ++i) {
        const GoodsRow &g = kGoods[i];
        values.append({QString::fromUtf8(g.dc), QString::fromUtf8(g.code), QString::fromUtf8(g.name), g.serial});
    }
    return ResultTable::fromRows(fields, values);
}

struct QueryGrid : ::testing::Test {
    void SetUp() override
    {
        grid.AddColumn(QStringLiteral("f_dcbm"), QStringLiteral("配送中心|编码"), 60);
        grid.AddColumn(QStringLiteral("f_spbm"), QStringLiteral("商品|编码"), 80);
        grid.AddColumn(QStringLiteral("f_spmc"), QStringLiteral("商品|名称"), 120);
        grid.AddColumn(QStringLiteral("f_xh"), QStringLiteral("序号"), 50);
        for (int c = 0; c < grid.ColumnCount(); ++c)
            grid.Column(c)->SetTitleButton(true);
        grid.SetAutoSorted(true);
        grid.SetShowSumCount(true);
        grid.SetDataSet(&data);
        grid.resize(500, 260);
        grid.show();
        load(goodsTable());
    }

    void load(ResultTablePtr table)
    {
        ASSERT_TRUE(data.loadPacket(DataPacket::fromTable(std::move(table))));
        grid.DataSetChanged();
    }

    // The values of one grid column as the rows show them.
    QStringList shown(int column) const
    {
        QStringList values;
        const QAbstractItemModel *model = grid.model();
        for (int r = 0; r < model->rowCount(); ++r)
            values << model->index(r, column).data().toString();
        return values;
    }

    void clickTitle(int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QHeaderView *header = grid.horizontalHeader();
        const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                            header->height() - 4);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers, centre);
    }

    QString footerOf(int column) const { return grid.FooterBar()->cellText(column); }

    TempDir dir;
    UiContext ui = UiContext::inFolder(nullptr, dir.path());
    ClientDataSet data;
    TAdvDBGridEh grid{ui};
};

// Fills the builder shown as a modal dialog: each expression entered with
// Enter, the relation question answered with `relation`, then OK.
using Expression = BuilderExpression;
} // namespace

TEST_F(QueryGrid, ShowsTwoLevelTitlesAndRowsInTableOrder)
{
    EXPECT_EQ(grid.model()->rowCount(), 5);
    EXPECT_EQ(shown(1), (QStringList{"6901", "6902", "6903", "abc", "ABD"}));
    EXPECT_EQ(grid.TitleBar()->levelCount(), 2);
    EXPECT_EQ(TitleParts::of(QStringLiteral("商品|名称")).group, QStringLiteral("商品"));
    EXPECT_EQ(grid.RowColor(1), grid.model()->index(0, 0).data(Qt::BackgroundRole).value<QColor>());
    EXPECT_NE(grid.model()->index(0, 0).data(Qt::BackgroundRole), grid.model()->index(1, 0).data(Qt::BackgroundRole));
    EXPECT_EQ(footerOf(0), QStringLiteral("合计:5条"));
}

TEST_F(QueryGrid, TitleClicksCycleTheMarkerAndSortTheRows)
{
    const struct {
        SortMarker marker;
        QStringList codes; // descending first, letter case ignored
    } clicks[] = {{SortMarker::Down, {"ABD", "abc", "6903", "6902", "6901"}},
                  {SortMarker::Up, {"6901", "6902", "6903", "abc", "ABD"}},
                  {SortMarker::Down, {"ABD", "abc", "6903", "6902", "6901"}}};
    for (const auto &c : clicks) {
        clickTitle(1);
        EXPECT_EQ(grid.Column(1)->TitleSortMarker(), c.marker);
        EXPECT_EQ(shown(1), c.codes);
    }
    EXPECT_EQ(data.indexName(), QStringLiteral("customindex"));

    // A plain click on another title clears the first marker.
    clickTitle(3);
    EXPECT_EQ(grid.Column(1)->TitleSortMarker(), SortMarker::None);
    EXPECT_EQ(shown(3), (QStringList{"5", "4", "3", "2", "1"}));

    // A title without the title-button flag takes no marker.
    grid.Column(2)->SetTitleButton(false);
    clickTitle(2);
    EXPECT_EQ(grid.Column(2)->TitleSortMarker(), SortMarker::None);
    EXPECT_EQ(grid.Column(3)->TitleSortMarker(), SortMarker::Down);
}

TEST_F(QueryGrid, CtrlClickKeepsTheOtherMarkersAndSortsWhenCtrlIsReleased)
{
    clickTitle(0); // f_dcbm down: the 002 rows first, in table order
    EXPECT_EQ(shown(1), (QStringList{"6902", "abc", "6901", "6903", "ABD"}));
    clickTitle(1, Qt::ControlModifier); // f_spbm down as well, Ctrl still held
    EXPECT_EQ(grid.Column(0)->TitleSortMarker(), SortMarker::Down);
    EXPECT_EQ(grid.Column(1)->TitleSortMarker(), SortMarker::Down);
    EXPECT_EQ(shown(1), (QStringList{"6902", "abc", "6901", "6903", "ABD"})); // not sorted yet
    QTest::keyRelease(&grid, Qt::Key_Control);
    EXPECT_EQ(shown(1), (QStringList{"abc", "6902", "ABD", "6903", "6901"}));

    clickTitle(1, Qt::ControlModifier); // down -> up
    QTest::keyRelease(&grid, Qt::Key_Control);
    EXPECT_EQ(grid.SortMarkedColumns(), (SortMarks{{0, SortMarker::Down}, {1, SortMarker::Up}}));
    EXPECT_EQ(shown(1), (QStringList{"6902", "abc", "6901", "6903", "ABD"}));

    // With Ctrl, up goes back to none and the column leaves the sort.
    clickTitle(1, Qt::ControlModifier);
    QTest::keyRelease(&grid, Qt::Key_Control);
    EXPECT_EQ(grid.SortMarkedColumns(), (SortMarks{{0, SortMarker::Down}}));

    // A plain click moves f_dcbm to up; a Ctrl-click adds f_spbm down.
    clickTitle(0);
    clickTitle(1, Qt::ControlModifier);
    QTest::keyRelease(&grid, Qt::Key_Control);
    EXPECT_EQ(shown(1), (QStringList{"ABD", "6903", "6901", "abc", "6902"}));

    // A new load clears the markers and shows the table's own order.
    load(goodsTable());
    EXPECT_TRUE(grid.SortMarkedColumns().empty());
    EXPECT_EQ(shown(1), (QStringList{"6901", "6902", "6903", "abc", "ABD"}));
}

TEST_F(QueryGrid, FilterThroughTheBuilderShowsTheRowsAndTheCount)
{
    const struct {
        QList<Expression> expressions;
        QString relation;
        QStringList codes;
        QString footer;
    } cases[] = {
        {{{"商品|名称", "部分等于", "奶"}, {"配送中心|编码", "等于", "002"}}, "并且", {"6902"}, "合计:1条"},
        {{{"商品|名称", "部分等于", "奶"}, {"序号", "大于", "3"}}, "或者", {"6901", "6902", "abc", "ABD"}, "合计:4条"},
        {{{"商品|名称", "部分不等于", "奶"}}, "", {"6903", "abc", "ABD"}, "合计:3条"},
        {{{"商品|编码", "等于", "nothing"}}, "", {}, "合计:0条"},
    };
    for (const auto &c : cases) {
        grid.SetFilterConditions({});
        fillBuilder(c.expressions, c.relation);
        EXPECT_TRUE(grid.ShowFilterDialog(QStringLiteral("退货设置单过滤"), QString(), false));
        EXPECT_EQ(shown(1), c.codes) << data.filterText().toStdString();
        EXPECT_EQ(footerOf(0), c.footer);
        EXPECT_EQ(grid.FilterConditions().size(), c.expressions.size() * 2 - 1);
    }
    // The partial mismatch reaches the table through the finished expression.
    EXPECT_TRUE(data.isFiltered());
    EXPECT_TRUE(grid.GetConditionText(QString()).startsWith(QStringLiteral("过滤条件:\r\n    商品|编码:等于nothing")));

    // Cancelling keeps the filter; OK with no conditions shows every row.
    whenModalShows([](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); });
    EXPECT_FALSE(grid.ShowFilterDialog(QStringLiteral("退货设置单过滤"), QString(), false));
    EXPECT_EQ(grid.model()->rowCount(), 0);
    grid.SetFilterConditions({});
    fillBuilder({}, QString());
    EXPECT_TRUE(grid.ShowFilterDialog(QStringLiteral("退货设置单过滤"), QString(), false));
    EXPECT_EQ(grid.model()->rowCount(), 5);
    EXPECT_EQ(footerOf(0), QStringLiteral("合计:5条"));
}

TEST_F(QueryGrid, QueryDialogGivesTheConditionAndKeepsTheItems)
{
    fillBuilder({{"商品|编码", "等于", "6901"}, {"商品|名称", "部分等于", "奶"}}, QStringLiteral("并且"));
    QString condition = QStringLiteral("old");
    ASSERT_TRUE(grid.ShowQueryDialog(QStringLiteral("退货设置查询"), QString(), QString(), QString(), condition));
    EXPECT_EQ(condition, QStringLiteral("( f_spbm = '6901' ) And ( f_spmc LIKE '%奶%' )"));
    EXPECT_EQ(grid.GetConditionText(QStringLiteral("退货类别:非退货商品")),
              QStringLiteral("查询条件:\r\n    退货类别:非退货商品并且\r\n    商品|编码:等于6901并且\r\n"
                             "    商品|名称:部分等于奶\r\n"));

    // Cancelled: the text is cleared, the items stay.
    whenModalShows([](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); });
    EXPECT_FALSE(grid.ShowQueryDialog(QString(), QString(), QString(), QString(), condition));
    EXPECT_EQ(condition, QString());
    EXPECT_EQ(grid.QueryConditions().size(), 3);
}

TEST_F(QueryGrid, CountFooterGoesToTheFirstVisibleColumn)
{
    const struct {
        int rows;
        bool firstHidden;
        FooterKind firstKind;
        int countColumn; // -1: no count shown
        const char *text;
    } cases[] = {{5, false, FooterKind::None, 0, "合计:5条"},
                 {0, false, FooterKind::None, 0, "合计:0条"},
                 {2, true, FooterKind::None, 1, "合计:2条"},
                 {3, false, FooterKind::Other, -1, ""}};
    for (const auto &c : cases) {
        grid.Column(0)->SetVisible(!c.firstHidden);
        grid.Column(0)->SetFooter({c.firstKind, c.firstKind == FooterKind::Other ? QStringLiteral("12") : QString()});
        load(goodsTable(c.rows));
        for (int col = 0; col < grid.ColumnCount(); ++col) {
            const bool counted = col == c.countColumn;
            EXPECT_EQ(footerOf(col).contains(QStringLiteral("合计")), counted) << c.rows << " col " << col;
            if (counted) {
                EXPECT_EQ(footerOf(col), QString::fromUtf8(c.text));
            }
        }
    }
    EXPECT_EQ(footerOf(0), QStringLiteral("12")); // a sum keeps its value
}

// The count under a first column too narrow for it: the painted text is whole,
// whatever the columns beside it. The text is painted in red so that its ink
// can be told from the bar and the cell lines.
TEST_F(QueryGrid, CountFooterIsPaintedWholeInANarrowFirstColumn)
{
    const QString text = CountFooterText(1000000);
    const struct {
        const char *name;
        int firstWidth, otherWidth;
        int frozen;    // frozen columns
        bool scrolled; // scrolled to the far right
    } cases[] = {{"narrow first column", 30, 80, 0, false},
                 {"every column narrow", 12, 12, 0, false},
                 {"frozen first column, scrolled", 30, 200, 1, true}};
    QueryGridFooter *footer = grid.FooterBar();
    QPalette red = footer->palette();
    red.setColor(QPalette::ButtonText, Qt::red);
    footer->setPalette(red);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        grid.SetFrozenCols(c.frozen);
        grid.Column(0)->SetWidth(c.firstWidth);
        for (int col = 1; col < grid.ColumnCount(); ++col)
            grid.Column(col)->SetWidth(c.otherWidth);
        grid.Column(0)->SetFooter({FooterKind::StaticText, text});
        QApplication::processEvents();
        grid.horizontalScrollBar()->setValue(c.scrolled ? grid.horizontalScrollBar()->maximum() : 0);
        QApplication::processEvents();

        const QRect cell = footer->cellRect(0);
        const int needed = footer->fontMetrics().horizontalAdvance(text);
        ASSERT_FALSE(cell.isEmpty());
        ASSERT_GT(needed, cell.width()) << "the case must not fit its own cell";
        const QImage painted = footer->grab().toImage();
        int inkLeft = painted.width(), inkRight = -1;
        for (int x = 0; x < painted.width(); ++x)
            for (int y = 0; y < painted.height(); ++y) {
                const QColor pixel = painted.pixelColor(x, y);
                if (pixel.red() - pixel.green() > 60 && pixel.red() - pixel.blue() > 60) {
                    inkLeft = std::min(inkLeft, x);
                    inkRight = std::max(inkRight, x);
                }
            }
        ASSERT_GE(inkRight, 0) << "no text painted";
        EXPECT_GE(inkLeft, cell.left());
        // A glyph's ink may stop a pixel or two short of its advance.
        EXPECT_GE(inkRight - inkLeft + 1, needed - 3) << "the text is cut";
        // The room the bar gives the text is what the text needs.
        const QRect room = footer->textRect(0);
        EXPECT_EQ(footer->textWidth(0), needed + 6);
        EXPECT_GE(room.width(), footer->textWidth(0));
        EXPECT_EQ(room.left(), cell.left());
        EXPECT_LE(inkRight, room.right());
    }
    // A text that fits keeps its own cell; a neighbour's own text is not run over.
    grid.SetFrozenCols(0);
    grid.Column(0)->SetWidth(200);
    QApplication::processEvents();
    EXPECT_EQ(footer->textRect(0), footer->cellRect(0));
    grid.Column(0)->SetWidth(30);
    grid.Column(1)->SetFooter({FooterKind::Other, QStringLiteral("12")});
    QApplication::processEvents();
    EXPECT_EQ(footer->textRect(0), footer->cellRect(0));
    EXPECT_EQ(footer->textRect(1), footer->cellRect(1));
}

// A field the grid shows no column for keeps the label its form described:
// the filter lists it by that label, not by its name.
TEST_F(QueryGrid, FieldsWithoutAColumnKeepTheirDescribedLabel)
{
    TAdvDBGridEh bare(ui);
    bare.AddColumn(QStringLiteral("f_spbm"), QStringLiteral("商品|编码"));
    bare.AddColumn(QStringLiteral("f_spmc"), QStringLiteral("商品|名称"));
    bare.SetDataSet(&data);
    bare.DataSetChanged();
    const auto captions = [&bare] { return ConditionFieldCaptions(bare.ConditionFieldList(), false); };
    EXPECT_EQ(captions(), (QStringList{"f_dcbm", "商品|编码", "商品|名称", "f_xh"})) << "nothing described yet";
    bare.SetConditionFields({{QStringLiteral("F_XH"), QStringLiteral("单内序号"), false, 0, false},
                             {QStringLiteral("f_dcbm"), QStringLiteral("配送中心|编码"), true, 0, false},
                             {QStringLiteral("f_spbm"), QString(), true, 0, true}});
    EXPECT_EQ(captions(), (QStringList{"配送中心|编码", "商品|编码", "商品|名称", "单内序号"}));
    const ConditionFields fields = bare.ConditionFieldList();
    EXPECT_FALSE(fields.at(3).isText);
    EXPECT_FALSE(fields.at(3).visible) << "no column: not offered where only visible fields are";
    EXPECT_EQ(ConditionFieldCaptions(fields, true), (QStringList{"商品|编码", "商品|名称"}));
}

TEST_F(QueryGrid, LayoutRoundTripThroughTheIniFile)
{
    grid.Column(2)->SetVisible(false);
    grid.Column(2)->SetWidth(85);
    grid.Column(1)->SetWidth(140);
    grid.SaveGridLayout(QStringLiteral("Halvanepos.ini"), QStringLiteral("GBackSetthsp"), QString());
    QFile file(dir.file(QStringLiteral("Halvanepos.ini")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("f_spmc=0,85"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("f_spbm=1,140"))) << text.toStdString();

    TAdvDBGridEh other(ui);
    other.AddColumn(QStringLiteral("f_spmc"), QStringLiteral("商品|名称"), 120);
    other.AddColumn(QStringLiteral("f_spbm"), QStringLiteral("商品|编码"), 80);
    other.AddColumn(QStringLiteral("f_new"), QStringLiteral("新列"), 70); // no entry: unchanged
    other.LoadGridLayout(QStringLiteral("Halvanepos.ini"), QStringLiteral("GBackSetthsp"), QString());
    EXPECT_FALSE(other.Column(0)->Visible());
    EXPECT_EQ(other.Column(0)->Width(), 85);
    EXPECT_TRUE(other.isColumnHidden(0));
    EXPECT_TRUE(other.Column(1)->Visible());
    EXPECT_EQ(other.columnWidth(1), 140);
    EXPECT_TRUE(other.Column(2)->Visible());
    EXPECT_EQ(other.Column(2)->Width(), 70);
}

TEST_F(QueryGrid, WithoutRowsOrTableNothingBreaks)
{
    load(goodsTable(0));
    clickTitle(1);
    EXPECT_EQ(grid.Column(1)->TitleSortMarker(), SortMarker::Down);
    EXPECT_EQ(data.indexName(), QString()); // nothing to sort

    TAdvDBGridEh bare(ui);
    bare.AddColumn(QStringLiteral("f_spbm"), QStringLiteral("商品|编码"));
    bare.Column(0)->SetTitleButton(true);
    bare.SetAutoSorted(true);
    bare.SetShowSumCount(true);
    bare.show();
    bare.DataSetChanged();
    bare.ApplySorting();
    bare.UpdateCountFooter();
    EXPECT_EQ(bare.model()->rowCount(), 0);
    EXPECT_EQ(bare.FooterBar()->cellText(0), QString());
    EXPECT_FALSE(bare.ShowFilterDialog(QString(), QString(), false));

    ClientDataSet inactive;
    bare.SetDataSet(&inactive);
    bare.DataSetChanged();
    EXPECT_EQ(bare.model()->rowCount(), 0);
    EXPECT_EQ(bare.FooterBar()->cellText(0), QString());
}

TEST_F(QueryGrid, FrozenColumnsStayAtTheLeft)
{
    grid.SetFrozenCols(1);
    grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
    QTableView *frozen = grid.FrozenView();
    ASSERT_NE(frozen, nullptr);
    EXPECT_TRUE(frozen->isVisible());
    EXPECT_EQ(frozen->width(), grid.Column(0)->Width());
    EXPECT_FALSE(frozen->isColumnHidden(0));
    EXPECT_TRUE(frozen->isColumnHidden(1));
    EXPECT_EQ(grid.FooterBar()->cellRect(0).left(), 0);
}
