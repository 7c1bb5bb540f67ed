// The widget-free cursor and key rules of the column grid: hidden-column
// skipping, the path of MoveToEditableCol, where Enter goes, the entry form's
// next editable cell, and the keys of a drop-down column.
#include "ui/AdvCGridNavigation.h"
#include "GridCellPrint.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <utility>

// Google Test picks up this overload to print a NextCellMove in failure messages, so a mismatch
// reads like "col 0 next row appended" rather than raw bytes.
void PrintTo(const NextCellMove &move, std::ostream *os)
{
    *os << "col " << move.col << (move.nextRow ? " next row" : " same row") << (move.appendRow ? " appended" : "");
}

// The vector holds one flag per column, true where visible. The cases show that the first argument
// true means the cursor moved right, and the third argument is the fixed-column count.
TEST(HiddenColumnSkip, DecidesTheNextKey)
{
    // Column 3 is the last and hidden, so moving right from it has nowhere to go and bounces Left.
    // Column 2 is visible, so nothing is skipped.
    const std::vector<bool> lastHidden{true, true, true, false};
    EXPECT_EQ(HiddenColumnSkip(true, 3, 0, lastHidden), SkipKey::Left);
    EXPECT_EQ(HiddenColumnSkip(true, 2, 0, lastHidden), SkipKey::None);
    const std::vector<bool> middleHidden{true, false, true};
    EXPECT_EQ(HiddenColumnSkip(true, 1, 0, middleHidden), SkipKey::Right);
    EXPECT_EQ(HiddenColumnSkip(false, 1, 0, middleHidden), SkipKey::Left);
    const std::vector<bool> firstHidden{false, true};
    // Column 0 is hidden and nothing lies to its left, so a leftward move turns Right.
    EXPECT_EQ(HiddenColumnSkip(false, 0, 0, firstHidden), SkipKey::Right);
    // With fixed columns the first movable column bounces right.
    const std::vector<bool> fixed{true, false, true};
    // With one fixed column, column 1 is the first movable one. Moving left from it cannot enter
    // column 0, so it bounces Right.
    EXPECT_EQ(HiddenColumnSkip(false, 1, 1, fixed), SkipKey::Right);
    // Column 0 lies inside the fixed area, so no skip key is produced even though it is hidden.
    EXPECT_EQ(HiddenColumnSkip(false, 0, 1, std::vector<bool>{false, true}), SkipKey::None);
    // Nothing visible: the skipping stops.
    EXPECT_EQ(HiddenColumnSkip(true, 1, 0, std::vector<bool>{false, false}), SkipKey::None);
    // An empty column list yields None rather than indexing past the end.
    EXPECT_EQ(HiddenColumnSkip(false, 0, 0, std::vector<bool>{}), SkipKey::None);
}

// The result lists each column made current, in order. An empty list means the current column is
// left alone.
TEST(MoveToEditableColPath, WalksRightAndFallsBack)
{
    // The ColumnFlags fields run in the order readOnly, fixed, visible, as the names ed, ro, fx
    // and hiddenRo show.
    auto ed = ColumnFlags{false, false, true};
    auto ro = ColumnFlags{true, false, true};
    auto fx = ColumnFlags{false, true, true};
    const std::vector<ColumnFlags> cols{ed, ro, ed, ro, ro};
    // Target 1 is read-only, so the walk continues right and stops at editable column 2.
    EXPECT_EQ(MoveToEditableColPath(cols, 1, 0), (std::vector<int>{1, 2}));
    EXPECT_EQ(MoveToEditableColPath(cols, 2, 0), (std::vector<int>{2}));
    // Past the last editable column: back to the column current at the call.
    EXPECT_EQ(MoveToEditableColPath(cols, 3, 2), (std::vector<int>{3, 4, 2}));
    // Targets outside 0..size-1 produce no moves at all.
    EXPECT_TRUE(MoveToEditableColPath(cols, -1, 0).empty());
    EXPECT_TRUE(MoveToEditableColPath(cols, 5, 0).empty());
    // Fixed columns are never made current.
    const std::vector<ColumnFlags> withFixed{fx, ed};
    EXPECT_EQ(MoveToEditableColPath(withFixed, 0, 1), (std::vector<int>{1}));
    // Column 0 is fixed and column 1 is read-only. The walk runs off the end and lands on 1 again,
    // not on the fixed column 0 that was current.
    EXPECT_EQ(MoveToEditableColPath(std::vector<ColumnFlags>{fx, ro}, 0, 0), (std::vector<int>{1, 1}));
    // All read-only: the target when it is visible, else nothing.
    auto hiddenRo = ColumnFlags{true, false, false};
    // Both columns are read-only, so the walk stops at the target itself because it is visible.
    EXPECT_EQ(MoveToEditableColPath(std::vector<ColumnFlags>{ro, hiddenRo}, 0, 1), (std::vector<int>{0}));
    // Target 1 is hidden and read-only, so nothing is made current.
    EXPECT_TRUE(MoveToEditableColPath(std::vector<ColumnFlags>{ro, hiddenRo}, 1, 0).empty());
}

// A grid shaped like the returnable-goods page: 9 columns, the last (操作)
// never editable, 30 data rows (1..30).
TEST(EnterTarget, NextEditableCellOfTheRowThenTheNextDataRow)
{
    // The first three arguments to EnterTarget are 9 columns, the fixed count (firstCol) and the
    // cell Enter was pressed on. The fourth, 30, is the last data row. std::nullopt means the
    // cursor stays.
    const struct {
        const char *name;
        GridCell from;
        std::set<int> blockedCols;                // never editable, besides 操作
        std::set<std::pair<int, int>> blockedCells; // (col, row) refused by the owner
        int firstCol;
        std::optional<GridCell> expected;
    } cases[] = {
        {"along the row", {5, 1}, {}, {}, 0, GridCell{6, 1}},
        {"remark skips 操作 to the next row", {7, 1}, {}, {}, 0, GridCell{0, 2}},
        {"standing on 操作", {8, 4}, {}, {}, 0, GridCell{0, 5}},
        {"read-only and hidden columns are passed", {4, 1}, {5, 6}, {}, 0, GridCell{7, 1}},
        {"a refused cell is passed", {3, 2}, {}, {{4, 2}}, 0, GridCell{5, 2}},
        {"last data row stays (no footer)", {7, 30}, {}, {}, 0, std::nullopt},
        {"next row starts at its first editable cell", {7, 1}, {}, {{0, 2}, {1, 2}}, 0, GridCell{2, 2}},
        {"next row with nothing editable stays", {7, 1}, {0, 1, 2, 3, 4, 5, 6, 7}, {}, 0, std::nullopt},
        {"fixed columns are never entered", {7, 1}, {}, {}, 2, GridCell{2, 2}},
        {"from a fixed column to the first movable one", {0, 3}, {}, {}, 2, GridCell{2, 3}},
    };
    for (const auto &c : cases) {
        // Column 8 is refused in every row, so Enter from column 7 wraps: {7,1} becomes {0,2}, or
        // {2,2} when two columns are fixed.
        const CellEditable editable = [&](int col, int row) {
            return col != 8 && !c.blockedCols.count(col) && !c.blockedCells.count({col, row});
        };
        EXPECT_EQ(EnterTarget(9, c.firstCol, c.from, 30, editable), c.expected) << c.name;
    }
}

// NextCellMove holds the target column, whether it lies on the next row, and whether a row must be
// appended because that next row is the footer.
TEST(NextEditableCell, FromTheStartColumnOnOrToTheNextRow)
{
    const ColumnFlags ed{false, false, true};
    const ColumnFlags ro{true, false, true};
    const ColumnFlags fx{false, true, true};
    // Column 2 is refused through the callback, so from start 2 the row has nothing left and the
    // move goes to column 0 of the next row.
    const std::vector<ColumnFlags> goodsPage{ed, ed, ed}; // code, name, 操作 (refused by the form)
    const struct {
        const char *name;
        std::vector<ColumnFlags> columns;
        std::set<int> refused;
        int start;
        bool nextRowIsFooter;
        // A std::nullopt result means the cursor stays. This holds even when the next row is the
        // footer, as the "nothing editable" case shows.
        std::optional<NextCellMove> expected;
    } cases[] = {
        {"past the name column: next row", goodsPage, {2}, 2, false, NextCellMove{0, true, false}},
        {"next row is the footer: a row is added", goodsPage, {2}, 2, true, NextCellMove{0, true, true}},
        {"editable start column: the editor opens there", goodsPage, {2}, 1, false, NextCellMove{1, false, false}},
        {"start beyond the last column: stays", goodsPage, {2}, 3, false, std::nullopt},
        {"negative start: stays", goodsPage, {2}, -1, false, std::nullopt},
        {"nothing editable in the row: stays", goodsPage, {0, 1, 2}, 0, true, std::nullopt},
        {"refused cells are passed", std::vector<ColumnFlags>{ed, ed, ed, ed}, {1, 2}, 1, false,
         NextCellMove{3, false, false}},
        {"fixed columns are never the editable one", std::vector<ColumnFlags>{fx, ed}, {}, 0, false,
         NextCellMove{1, false, false}},
        // The next row's column skips fixed, then read-only columns; the
        // owner's refusals do not count there.
        {"next row past fixed and read-only columns", std::vector<ColumnFlags>{fx, ro, ed, ed}, {3}, 3, false,
         NextCellMove{2, true, false}},
    };
    for (const auto &c : cases) {
        // The column index is converted to std::size_t only to index the vector. The callback
        // combines the column's readOnly flag with the case's refusals.
        const auto editable = [&](int col) {
            return !c.columns[std::size_t(col)].readOnly && !c.refused.count(col);
        };
        EXPECT_EQ(NextEditableCell(c.columns, c.start, c.nextRowIsFooter, editable), c.expected) << c.name;
    }
}

// F4 alone, or Alt with Up or Down (keypad allowed, Shift not), opens the list. A digit d with no
// Ctrl or Alt picks entry d when d is less than the item count, and is ignored otherwise. Every
// other key gives the default action.
TEST(DropDownKeys, F4AndAltArrowsOpenTheListAndADigitIsTheIndexOfTheEntry)
{
    const DropDownKey open{DropDownKey::Open};
    // A value-initialised DropDownKey serves as the "not handled" result that the none cases
    // expect.
    const DropDownKey none{};
    const DropDownKey ignore{DropDownKey::Ignore};
    const auto pick = [](int item) { return DropDownKey{DropDownKey::Pick, item}; };
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        int items;
        DropDownKey expected;
    } cases[] = {
        {Qt::Key_F4, Qt::NoModifier, 3, open},
        {Qt::Key_Down, Qt::AltModifier, 3, open},
        {Qt::Key_Up, Qt::AltModifier, 3, open},
        {Qt::Key_Down, Qt::AltModifier | Qt::KeypadModifier, 3, open},
        {Qt::Key_F4, Qt::AltModifier, 3, none}, // Alt+F4 closes windows
        {Qt::Key_Down, Qt::NoModifier, 3, none},
        {Qt::Key_Down, Qt::ControlModifier, 3, none},
        {Qt::Key_Down, Qt::AltModifier | Qt::ShiftModifier, 3, none},
        {Qt::Key_F2, Qt::NoModifier, 3, none},
        {Qt::Key_0, Qt::NoModifier, 3, pick(0)},     // 分类
        {Qt::Key_1, Qt::NoModifier, 3, pick(1)},     // 具体
        {Qt::Key_2, Qt::NoModifier, 3, pick(2)},     // 所有
        {Qt::Key_2, Qt::KeypadModifier, 3, pick(2)}, // from the number pad
        {Qt::Key_2, Qt::NoModifier, 2, ignore},      // the return-date page has two entries
        {Qt::Key_9, Qt::NoModifier, 3, ignore},
        {Qt::Key_0, Qt::NoModifier, 0, ignore},
        {Qt::Key_1, Qt::ControlModifier, 3, none},
        {Qt::Key_1, Qt::AltModifier, 3, none},
        {Qt::Key_A, Qt::NoModifier, 3, none},
        {Qt::Key_Minus, Qt::NoModifier, 3, none},
    };
    for (const auto &c : cases) {
        const DropDownKey got = DropDownKeyAction(c.key, c.modifiers, c.items);
        // The action and item fields are checked one at a time. The message carries the key, the
        // modifier bits and the item count so that a failing case can be found.
        EXPECT_EQ(got.action, c.expected.action) << c.key << " " << int(c.modifiers) << " items " << c.items;
        EXPECT_EQ(got.item, c.expected.item) << c.key << " " << int(c.modifiers) << " items " << c.items;
    }
}
