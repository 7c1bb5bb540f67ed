// The query grid's column chooser: its design, what it lists, applying the
// ticks, and the warning that keeps more columns than are frozen.
#include "support/ModalWatcher.h"
#include "support/TempDir.h"
#include "ui/AdvDBEh.h"
#include "ui/ColorOption.h"
#include "ui/FlatControls.h"
#include "ui/UnitChooseDBFields.h"
#include "ModalHelper.h"

#include <QListWidget>

#include <gtest/gtest.h>

namespace {

// Four columns in grid order; the third starts hidden and the fourth carries tag -5. The tests
// below show that only tag 0 columns are listed, so the chooser's three items map to grid columns
// 0, 1 and 2.
struct DBChooser : ::testing::Test {
    void SetUp() override
    {
        grid.AddColumn(QStringLiteral("f_dcbm"), QStringLiteral("配送中心|编码"), 60);
        grid.AddColumn(QStringLiteral("f_spmc"), QStringLiteral("商品|名称"), 120);
        grid.AddColumn(QStringLiteral("f_bz"), QStringLiteral("备注"), 90);
        // Tag -5 keeps this column out of the chooser, and every test expects its visibility to
        // stay true whatever is ticked.
        grid.AddColumn(QStringLiteral("f_czlx"), QStringLiteral("操作"), 40)->SetTag(-5);
        // Hidden at the start so that the chooser's third item opens unticked.
        grid.Column(2)->SetVisible(false);
    }

    // Visible flag of every grid column in order, the tagged one included, so that one comparison
    // covers the whole grid state.
    QList<bool> visibility() const
    {
        QList<bool> shown;
        for (int c = 0; c < grid.ColumnCount(); ++c)
            shown << grid.Column(c)->Visible();
        return shown;
    }

    TempDir dir;
    // dir is declared before ui and grid, so the temporary folder exists before the context and
    // the grid are built on it.
    UiContext ui = UiContext::inFolder(nullptr, dir.path());
    TAdvDBGridEh grid{ui};
};

// The name must match one of the chooser's flat buttons; findChild searches the chooser's whole
// child tree.
void press(TFrmChooseDBFields &chooser, const char *name)
{
    chooser.findChild<TFlatButton *>(QString::fromLatin1(name))->click();
}

} // namespace

TEST_F(DBChooser, DesignAndListedColumns)
{
    TFrmChooseDBFields chooser(&grid);
    chooser.show();
    EXPECT_EQ(chooser.windowTitle(), QStringLiteral("选择项目"));
    // The chooser opens at a fixed size, and the list and button rows below are placed inside it.
    EXPECT_EQ(chooser.size(), QSize(312, 204));
    EXPECT_EQ(ColorToNumber(chooser.palette().color(QPalette::Window)), kModuleBackground);
    // The list spans the full width and stops above the button row at y 176.
    EXPECT_EQ(chooser.ltvChoose()->geometry(), QRect(0, 0, 312, 169));
    const struct {
        const char *name;
        const char *caption;
        int x;
    } buttons[] = {{"btnAll", "全  选(&A)", 24}, {"btnno", "全不选(&N)", 93}, {"btnok", "确  定(&O)", 162},
                   {"btncancel", "取  消(&C)", 232}};
    for (const auto &b : buttons) {
        auto *button = chooser.findChild<TFlatButton *>(QString::fromLatin1(b.name));
        ASSERT_NE(button, nullptr) << b.name;
        EXPECT_EQ(button->text(), QString::fromUtf8(b.caption));
        EXPECT_EQ(button->geometry(), QRect(b.x, 176, 64, 23));
    }
    // Tag 0 columns only, captions with their "|", ticked when shown.
    ASSERT_EQ(chooser.ltvChoose()->count(), 3);
    const QStringList captions = {QStringLiteral("配送中心|编码"), QStringLiteral("商品|名称"), QStringLiteral("备注")};
    const Qt::CheckState ticks[] = {Qt::Checked, Qt::Checked, Qt::Unchecked};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(chooser.ltvChoose()->item(i)->text(), captions.at(i));
        EXPECT_EQ(chooser.ltvChoose()->item(i)->checkState(), ticks[i]);
    }
}

// Cancel must discard every tick change made in the list, so after ticking all and unticking the
// first item the grid still reads true, true, false, true.
TEST_F(DBChooser, OkAppliesTheTicksAndCancelChangesNothing)
{
    {
        TFrmChooseDBFields chooser(&grid);
        chooser.show();
        press(chooser, "btnAll");
        chooser.ltvChoose()->item(0)->setCheckState(Qt::Unchecked);
        press(chooser, "btncancel");
        EXPECT_EQ(visibility(), (QList<bool>{true, true, false, true}));
    }
    // A fresh chooser on the same grid reads the unchanged state again before the same ticks are
    // applied with OK.
    TFrmChooseDBFields chooser(&grid);
    chooser.show();
    press(chooser, "btnAll");
    chooser.ltvChoose()->item(0)->setCheckState(Qt::Unchecked);
    press(chooser, "btnok");
    EXPECT_FALSE(chooser.isVisible());
    EXPECT_EQ(visibility(), (QList<bool>{false, true, true, true})); // the tagged column keeps its state
    // Hiding shows in the grid view itself as well as in the column's Visible flag.
    EXPECT_TRUE(grid.isColumnHidden(0));
    EXPECT_EQ(grid.columnWidth(2), 90); // shown again at its width
}

// The warning comes whenever the ticked count is not above the frozen count. For example {1, 2}:
// two ticked is more than one frozen, so the ticks apply. {2, 2} and {0, 0} are refused because
// equal counts are not enough.
TEST_F(DBChooser, WarnsUnlessMoreColumnsThanFrozenAreTicked)
{
    const struct {
        int frozen;
        int ticked; // the first `ticked` items stay ticked
        bool warned;
    } cases[] = {{0, 0, true}, {1, 1, true}, {1, 2, false}, {2, 2, true}, {0, 1, false}};
    for (const auto &c : cases) {
        // Each round resets the frozen count and makes the three listed columns visible again, so
        // `before` is the same starting state every time.
        grid.SetFrozenCols(c.frozen);
        for (int col = 0; col < 3; ++col)
            grid.Column(col)->SetVisible(true);
        const QList<bool> before = visibility();
        TFrmChooseDBFields chooser(&grid);
        chooser.show();
        // Untick everything, then tick only the first c.ticked items, which are grid columns 0 to
        // ticked-1.
        press(chooser, "btnno");
        for (int i = 0; i < c.ticked; ++i)
            chooser.ltvChoose()->item(i)->setCheckState(Qt::Checked);
        // The watcher is created before OK so that it records the modal warning raised during the
        // click.
        ModalWatcher watcher;
        press(chooser, "btnok");
        if (c.warned) {
            EXPECT_EQ(watcher.texts, QStringList{QStringLiteral("所选列数必须大于固定列数!")}) << c.frozen;
            EXPECT_EQ(watcher.captions, QStringList{QStringLiteral("警告")});
            // On a warning the chooser stays open and no column changes.
            EXPECT_TRUE(chooser.isVisible());
            EXPECT_EQ(visibility(), before);
        } else {
            EXPECT_TRUE(watcher.texts.isEmpty());
            EXPECT_FALSE(chooser.isVisible());
            // When the ticks apply, a listed column is visible exactly when its item was among the
            // first c.ticked.
            for (int col = 0; col < 3; ++col)
                EXPECT_EQ(grid.Column(col)->Visible(), col < c.ticked) << c.frozen << " " << col;
        }
    }
}

TEST_F(DBChooser, ChooseColumnsRunsTheChooserModally)
{
    // The callback runs while ChooseColumns holds the chooser modal: it unticks item 1 and presses
    // OK, so ChooseColumns returns only after the ticks apply.
    whenModalShows([](QWidget *w) {
        auto *chooser = qobject_cast<TFrmChooseDBFields *>(w);
        ASSERT_NE(chooser, nullptr);
        chooser->ltvChoose()->item(1)->setCheckState(Qt::Unchecked);
        chooser->findChild<TFlatButton *>(QStringLiteral("btnok"))->click();
    });
    grid.ChooseColumns();
    // Column 1 is hidden by the untick, and column 2 stays hidden because its item was never
    // ticked.
    EXPECT_EQ(visibility(), (QList<bool>{true, false, false, true}));
}
