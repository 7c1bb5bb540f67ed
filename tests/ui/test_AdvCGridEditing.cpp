// Editing a grid shaped like the returnable-goods page, offscreen: where
// Enter goes, how the department-type drop-down opens and how a digit picks
// its entry, what the policy refuses, and column widths that fit dates and
// headers in the grid's font.
#include "common/SettingsStore.h"
#include "common/global.h"
#include "support/TempDir.h"
#include "ui/AdvCGrid.h"
#include "AdvCGridTestPolicy.h"
#include "GridCellPrint.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// kDate is the text whose width the width tests measure. kTypes matches the drop-down items, so a
// digit d picks kTypes.at(d).
const QString kDate = QStringLiteral("20261231");
const QStringList kTypes = {QStringLiteral("分类"), QStringLiteral("具体"), QStringLiteral("所有")};
// Named indexes for the nine columns; column 2 has no name and appears as a plain 2.
enum : int { Type = 0, Dept = 1, Goods = 3, GoodsName = 4, From = 5, To = 6, Remark = 7, Operation = 8 };

// Header row, 30 data rows (1..30), footer row 31; 操作 is read-only.
struct ReturnableGrid : ::testing::Test {
    void SetUp() override { build(); }
    // Any open popup is closed before the grid goes away. The case loops also call TearDown before
    // they rebuild.
    void TearDown() override
    {
        if (QComboBox *combo = dropDown())
            combo->hidePopup();
    }

    // build replaces the grid but keeps the policy and its log, so each loop case sets policy.edit
    // itself.
    void build()
    {
        grid = std::make_unique<TAdvColumnGrid>();
        grid->SetPolicy(&policy);
        const char *headers[] = {"部门类型", "部门编码", "部门名称", "商品编码", "商品名称",
                                 "起始日期", "结束日期", "备注",     "操作"};
        const int widths[] = {58, 95, 120, 69, 112, 64, 64, 64, 64};
        for (int c = 0; c < 9; ++c) {
            TGridColumnItem *item = grid->Columns().Add();
            item->SetHeader(QString::fromUtf8(headers[c]));
            item->SetWidth(widths[c]);
        }
        grid->Columns()[Type]->SetComboItems(kTypes);
        grid->Columns()[Operation]->SetTag(-5);
        grid->Columns()[Operation]->SetReadOnly(true);
        grid->SetFloatingFooterVisible(true);
        grid->SetRowCount(32);
        grid->resize(900, 300);
        grid->show();
        grid->setFocus();
        // Processing events lets show and layout settle before the tests read any geometry.
        QApplication::processEvents();
    }

    // The open editor: a closed one stays hidden until it is deleted later.
    template <typename Editor>
    Editor *openEditor() const
    {
        for (Editor *editor : grid->viewport()->findChildren<Editor *>())
            if (editor->isVisible())
                return editor;
        return nullptr;
    }
    // listShowing needs the popup's view to be visible, not only the combo editor.
    QComboBox *dropDown() const { return grid ? openEditor<QComboBox>() : nullptr; }
    bool listShowing() const { return dropDown() && dropDown()->view()->isVisible(); }
    QLineEdit *lineEditor() const { return openEditor<QLineEdit>(); }
    // Types as a user does: the first key opens the editor, the rest go to it.
    void type(const QString &text)
    {
        // Each key goes to the open line editor if there is one, otherwise to the grid, which
        // opens the editor on the first key. toLatin1 suits the digits and ASCII letters typed
        // here.
        for (const QChar c : text) {
            QWidget *target = lineEditor();
            QTest::keyClick(target ? target : grid.get(), c.toLatin1());
        }
    }
    QPoint centre(int col, int row) const
    {
        // Subtracting FixedRows turns a grid row into a model row, since header rows are not model
        // rows.
        return grid->visualRect(grid->model()->index(row - grid->FixedRows(), col)).center();
    }
    void click(int col, int row) { QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, centre(col, row)); }
    // GridCell carries both column and row, so one EXPECT_EQ checks both.
    GridCell cursor() const { return GridCell{grid->Col(), grid->Row()}; }

    // The room the style leaves for a cell's text in column `col`.
    int textRoom(int col) const
    {
        // textRoom builds a view-item option for the column's first model row with the grid's font
        // and kDate as text, and asks the style for the text rectangle.
        QStyleOptionViewItem option;
        option.initFrom(grid.get());
        option.rect = grid->visualRect(grid->model()->index(0, col));
        option.font = grid->font();
        option.fontMetrics = grid->fontMetrics();
        option.features = QStyleOptionViewItem::HasDisplay;
        option.text = kDate;
        const QRect text = grid->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, grid.get());
        // The focus-frame horizontal margin plus 1 is taken off each side, so a date fits whole
        // when its advance is at most the result.
        const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid.get()) + 1;
        return text.width() - 2 * margin;
    }

    TestPolicy policy;
    std::unique_ptr<TAdvColumnGrid> grid;
};

} // namespace

// ---------------------------------------------------------------------------
// Enter

TEST_F(ReturnableGrid, EnterFromTheRemarkGoesToTheNextRowsFirstEditableCell)
{
    // 操作 is read-only by its column flag, or refused by the owner as the
    // entry form does; either way Enter passes it.
    const struct {
        const char *name;
        bool refusedByPolicy;
    } cases[] = {{"read-only column", false}, {"refused by the policy", true}};
    // Each case rebuilds the grid. In the read-only case edit is reset to nullptr so the policy
    // allows every edit.
    for (const auto &c : cases) {
        build();
        if (c.refusedByPolicy) {
            grid->Columns()[Operation]->SetReadOnly(false);
            policy.edit = [](int col, int) { return col != Operation; };
        } else {
            policy.edit = nullptr;
        }
        ASSERT_TRUE(grid->FocusCell(From, 1)) << c.name;
        type(kDate);
        // The typed date stays in From, which the checks after the loop confirm, and Return moves
        // on to To.
        QTest::keyClick(grid.get(), Qt::Key_Return);
        EXPECT_EQ(cursor(), (GridCell{To, 1})) << c.name;
        QTest::keyClick(grid.get(), Qt::Key_Return);
        EXPECT_EQ(cursor(), (GridCell{Remark, 1})) << c.name;
        type(QStringLiteral("ok"));
        ASSERT_TRUE(grid->EditorMode()) << c.name;
        // Enter in the remark editor closes it and passes 操作 (read-only or refused), landing on
        // Type in row 2.
        QTest::keyClick(lineEditor(), Qt::Key_Return);
        EXPECT_FALSE(grid->EditorMode()) << c.name;
        EXPECT_EQ(cursor(), (GridCell{Type, 2})) << c.name;
        EXPECT_EQ(grid->Cells(From, 1), kDate) << c.name;
        EXPECT_EQ(grid->Cells(Remark, 1), QStringLiteral("ok")) << c.name;
    }
}

TEST_F(ReturnableGrid, EnterLandsOnTheFirstCellTheNextRowAllows)
{
    // A row of type 所有 has no department: the owner refuses those cells.
    policy.edit = [](int col, int row) { return row != 2 || (col != Type && col != Dept && col != 2); };
    ASSERT_TRUE(grid->FocusCell(Remark, 1));
    QTest::keyClick(grid.get(), Qt::Key_Return);
    EXPECT_EQ(cursor(), (GridCell{Goods, 2}));
}

TEST_F(ReturnableGrid, EnterOnTheLastDataRowStaysAndNeverReachesTheFooter)
{
    ASSERT_TRUE(grid->FocusCell(Remark, 30));
    // Nothing editable lies after Remark on the last data row, and Enter never wraps onto the
    // footer, so the cursor stays.
    QTest::keyClick(grid.get(), Qt::Key_Return);
    EXPECT_EQ(cursor(), (GridCell{Remark, 30}));
    grid->Columns()[Remark]->SetVisible(false);
    ASSERT_TRUE(grid->FocusCell(To, 30));
    // From To, the cells after it are hidden Remark and read-only 操作, so Enter again has nowhere
    // to go.
    QTest::keyClick(grid.get(), Qt::Key_Return); // the hidden remark is passed too
    EXPECT_EQ(cursor(), (GridCell{To, 30}));
}

TEST_F(ReturnableGrid, EnterRefusedByThePolicyKeepsTheCursor)
{
    policy.select = [](int, int row) { return row == 1; };
    ASSERT_TRUE(grid->FocusCell(Remark, 1));
    policy.selections.clear();
    QTest::keyClick(grid.get(), Qt::Key_Return);
    EXPECT_EQ(cursor(), (GridCell{Remark, 1}));
    // Enter asks the policy only once, for the cell it would land on, and gives up after the
    // refusal.
    EXPECT_EQ(policy.selections, (std::vector<std::pair<int, int>>{{Type, 2}})) << "asked once, for the target";
}

// ---------------------------------------------------------------------------
// The drop-down column

TEST_F(ReturnableGrid, TheListOpensWithF4AltDownAndAClickOnTheCurrentCell)
{
    const struct {
        const char *name;
        std::function<void(ReturnableGrid &)> open;
    } cases[] = {
        {"F4", [](ReturnableGrid &t) { QTest::keyClick(t.grid.get(), Qt::Key_F4); }},
        {"Alt+Down", [](ReturnableGrid &t) { QTest::keyClick(t.grid.get(), Qt::Key_Down, Qt::AltModifier); }},
        {"click on the current cell", [](ReturnableGrid &t) { t.click(Type, 3); }},
        {"F4 in the open editor",
         [](ReturnableGrid &t) {
             // In the last case the combo is opened first and F4 then goes to the combo itself.
             ASSERT_TRUE(t.grid->ShowInplaceEdit());
             QTest::keyClick(t.dropDown(), Qt::Key_F4);
         }},
    };
    for (const auto &c : cases) {
        build();
        ASSERT_TRUE(grid->FocusCell(Type, 3)) << c.name;
        c.open(*this);
        EXPECT_TRUE(listShowing()) << c.name;
        EXPECT_EQ(cursor(), (GridCell{Type, 3})) << c.name << ": the cursor stays";
        // TearDown closes the popup before the next build replaces the grid.
        TearDown();
    }
}

TEST_F(ReturnableGrid, TheListStaysClosedWhereItDoesNotBelong)
{
    ASSERT_TRUE(grid->FocusCell(Dept, 3));
    // A click that only makes the cell current selects it and leaves the list closed.
    click(Type, 3); // a click that makes the cell current only selects it
    EXPECT_EQ(cursor(), (GridCell{Type, 3}));
    EXPECT_FALSE(listShowing());

    ASSERT_TRUE(grid->FocusCell(Goods, 3));
    // F4 in a column without combo items opens no editor.
    QTest::keyClick(grid.get(), Qt::Key_F4); // a text column has no list
    EXPECT_FALSE(grid->EditorMode());

    policy.edit = [](int col, int) { return col != Type; };
    ASSERT_TRUE(grid->FocusCell(Type, 3));
    // With the edit refused, neither F4 nor a click on the current cell opens the list.
    QTest::keyClick(grid.get(), Qt::Key_F4);
    click(Type, 3);
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_FALSE(listShowing());
    EXPECT_EQ(cursor(), (GridCell{Type, 3})) << "Alt+Down and F4 never move the cursor";
}

TEST_F(ReturnableGrid, ADigitPicksTheEntryAsTheListDoes)
{
    std::vector<std::pair<int, int>> edited;
    QObject::connect(grid.get(), &TAdvColumnGrid::CellEdited, [&](int col, int row) { edited.emplace_back(col, row); });
    const struct {
        Qt::Key key;
        bool editorOpen;
    } cases[] = {{Qt::Key_0, false}, {Qt::Key_1, false}, {Qt::Key_2, false},
                 {Qt::Key_0, true},  {Qt::Key_1, true},  {Qt::Key_2, true}};
    int row = 1;
    for (const auto &c : cases) {
        // The digit gives the entry index: Key_2 gives 2, i.e. "所有".
        const int index = c.key - Qt::Key_0;
        ASSERT_TRUE(grid->FocusCell(Type, row));
        QWidget *target = grid.get();
        if (c.editorOpen) {
            ASSERT_TRUE(grid->ShowInplaceEdit());
            // When the editor is open, the digit goes to the combo instead of the grid.
            target = dropDown();
        }
        QTest::keyClick(target, c.key);
        EXPECT_EQ(grid->Cells(Type, row), kTypes.at(index)) << index;
        ASSERT_FALSE(policy.combos.empty());
        // A digit reports through both the policy's combos and CellEdited, just as a pick from the
        // list does.
        EXPECT_EQ(policy.combos.back(), std::make_tuple(int(Type), row, index));
        EXPECT_EQ(edited.back(), std::make_pair(int(Type), row));
        if (c.editorOpen) {
            EXPECT_EQ(dropDown()->currentText(), kTypes.at(index)) << "the open list follows";
        }
        EXPECT_EQ(cursor(), (GridCell{Type, row})) << "no jump to another cell";
        // Each case uses its own row, and the editor is closed before moving on.
        grid->HideInplaceEdit();
        ++row;
    }

    // The same entry taken from the list reports the same way.
    ASSERT_TRUE(grid->FocusCell(Type, row));
    QTest::keyClick(grid.get(), Qt::Key_F4);
    ASSERT_TRUE(listShowing());
    QAbstractItemView *list = dropDown()->view();
    list->setCurrentIndex(list->model()->index(1, 0));
    // Return in the popup list picks row 1 and reports (Type, row, 1), as a digit would.
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(policy.combos.back(), std::make_tuple(int(Type), row, 1));
    EXPECT_EQ(grid->Cells(Type, row), kTypes.at(1));
}

TEST_F(ReturnableGrid, DigitsThatPickNothing)
{
    grid->SetCells(Type, 4, kTypes.at(1));
    ASSERT_TRUE(grid->FocusCell(Type, 4));
    // With only three entries, 3 picks nothing, and Ctrl+1 is ignored, so the cell keeps its
    // entry.
    QTest::keyClick(grid.get(), Qt::Key_3); // no fourth entry
    QTest::keyClick(grid.get(), Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(grid->Cells(Type, 4), kTypes.at(1));
    policy.edit = [](int col, int) { return col != Type; };
    // With the edit refused, a digit changes nothing, reports nothing and opens no editor.
    QTest::keyClick(grid.get(), Qt::Key_2); // the owner refuses the cell
    EXPECT_EQ(grid->Cells(Type, 4), kTypes.at(1));
    EXPECT_TRUE(policy.combos.empty());
    EXPECT_FALSE(grid->EditorMode());

    // In a text column a digit is typed as before.
    ASSERT_TRUE(grid->FocusCell(From, 4));
    // In a text column the digit opens the editor and is written into the cell at once.
    QTest::keyClick(grid.get(), Qt::Key_2);
    EXPECT_EQ(grid->Cells(From, 4), QStringLiteral("2"));
}

// ---------------------------------------------------------------------------
// The policy

TEST_F(ReturnableGrid, PolicyRefusesAMoveAndAnEdit)
{
    policy.select = [](int col, int) { return col != Goods; };
    policy.edit = [](int col, int) { return col != GoodsName; };
    ASSERT_TRUE(grid->FocusCell(2, 1));
    // FocusCell returns false when the policy refuses the cell.
    EXPECT_FALSE(grid->FocusCell(Goods, 1));
    QTest::keyClick(grid.get(), Qt::Key_Right);
    click(Goods, 1);
    // Right, the click and Enter all aim at Goods from column 2, and each is refused.
    QTest::keyClick(grid.get(), Qt::Key_Return);
    EXPECT_EQ(cursor(), (GridCell{2, 1})) << "keys, clicks and Enter are all refused";

    ASSERT_TRUE(grid->FocusCell(GoodsName, 1));
    // F2, a letter and a double-click all try to open the editor on the refused column; none does.
    QTest::keyClick(grid.get(), Qt::Key_F2);
    QTest::keyClick(grid.get(), Qt::Key_A);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, centre(GoodsName, 1));
    EXPECT_FALSE(grid->ShowInplaceEdit());
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_TRUE(grid->Cells(GoodsName, 1).isEmpty());

    // Without a policy the grid allows everything again.
    grid->SetPolicy(nullptr);
    EXPECT_TRUE(grid->FocusCell(Goods, 1));
    ASSERT_TRUE(grid->FocusCell(GoodsName, 1));
    EXPECT_TRUE(grid->ShowInplaceEdit());
}

// ---------------------------------------------------------------------------
// Widths

TEST_F(ReturnableGrid, DatesFitWholeAndHeadersFitTheirColumns)
{
    QFont font = grid->font();
    font.setPixelSize(16);
    grid->setFont(font);
    const QFontMetrics metrics(font);
    // At 16 pixels the date is wider than column From's design text room, which proves the
    // widening below is needed.
    ASSERT_GT(metrics.horizontalAdvance(kDate), textRoom(From)) << "the design width alone cuts the date";

    for (int c = 0; c < grid->ColCount(); ++c)
        grid->Columns()[c]->SetMinimumContent(c == From || c == To ? kDate : QString());
    for (int c : {From, To}) {
        EXPECT_GE(textRoom(c), metrics.horizontalAdvance(kDate)) << c;
        // The header section follows the widened column width.
        EXPECT_EQ(grid->horizontalHeader()->sectionSize(c), grid->Columns()[c]->Width()) << c;
    }
    for (int c = 0; c < grid->ColCount(); ++c)
        EXPECT_GE(grid->Columns()[c]->Width(), grid->horizontalHeader()->sectionSizeHint(c)) << c;
    EXPECT_EQ(grid->Columns()[2]->Width(), 120) << "a design width that is wide enough stays";

    // A long name is not a reason to widen its column.
    const QString longName = QStringLiteral("一个很长很长很长很长很长的商品名称");
    grid->SetCells(GoodsName, 1, longName);
    font.setPixelSize(17);
    grid->setFont(font);
    // Cell text never widens a column; only the minimum content and the header do, even after the
    // font grows.
    EXPECT_LT(grid->Columns()[GoodsName]->Width(), QFontMetrics(font).horizontalAdvance(longName));
}

TEST_F(ReturnableGrid, ALargerFontLaterWidensTheDateColumnsAgain)
{
    grid->Columns()[From]->SetMinimumContent(kDate);
    const int before = grid->Columns()[From]->Width();
    QFont font = grid->font();
    font.setPixelSize(24);
    grid->setFont(font);
    // A later font change widens a column with minimum content again, so the date still fits at 24
    // pixels.
    EXPECT_GT(grid->Columns()[From]->Width(), before);
    EXPECT_GE(textRoom(From), QFontMetrics(font).horizontalAdvance(kDate));
    EXPECT_EQ(grid->Columns()[To]->Width(), 64) << "a column without a content minimum keeps its width";
}

TEST_F(ReturnableGrid, StoredLayoutsStillApply)
{
    TempDir dir;
    IniSettingsStore settings(dir.path());
    const QString ini = QStringLiteral("Halvanepos.ini");
    const QString section = QStringLiteral("GBackSetInputthsp");
    QFont font = grid->font();
    font.setPixelSize(16);
    grid->setFont(font);
    for (int c = 0; c < grid->ColCount(); ++c)
        grid->Columns()[c]->SetMinimumContent(c == From || c == To ? kDate : QString());
    // Stored widths: 300 for From is wider than the date needs, and 30 for To is too narrow.
    WriteIniString(ini, section, QStringLiteral("起始日期"), QStringLiteral("1,300"), dir.path());
    WriteIniString(ini, section, QStringLiteral("结束日期"), QStringLiteral("1,30"), dir.path());
    WriteIniString(ini, section, QStringLiteral("备注"), QStringLiteral("0,0"), dir.path());
    WriteIniString(ini, section, QStringLiteral("部门名称"), QStringLiteral("1,150"), dir.path());
    grid->LoadColumnLayout(settings, ini, section, dir.path());

    // A stored width wider than the minimum is kept, both for From and for column 2's 150.
    EXPECT_EQ(grid->Columns()[From]->Width(), 300);
    EXPECT_EQ(grid->Columns()[2]->Width(), 150);
    EXPECT_FALSE(grid->Columns()[Remark]->Visible());
    // A stored "0,0" hides Remark, and the minimum is not applied to a hidden column.
    EXPECT_EQ(grid->Columns()[Remark]->Width(), 0) << "a hidden column is not widened";
    // A stored width too narrow for a date is raised to what the date needs.
    EXPECT_GE(textRoom(To), QFontMetrics(font).horizontalAdvance(kDate));

    grid->SaveColumnLayout(settings, ini, section, dir.path());
    EXPECT_EQ(ReadIniString(ini, section, QStringLiteral("起始日期"), QString(), dir.path()), QStringLiteral("1,300"));
    EXPECT_EQ(ReadIniString(ini, section, QStringLiteral("结束日期"), QString(), dir.path()),
              QStringLiteral("1,%1").arg(grid->Columns()[To]->Width()));
}
