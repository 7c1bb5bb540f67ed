// Widget-free cursor and key rules of the column grid: which key the grid
// sends itself after an arrow key left the cursor on a hidden column, the
// columns MoveToEditableCol passes, where Enter goes, where the entry form's
// next-editable-cell routine puts the cursor, and which keys open or pick an
// entry of a drop-down column.
#pragma once

#include <QtCore/qnamespace.h>

#include <functional>
#include <optional>
#include <vector>

// What the rules need to know of a column.
struct ColumnFlags {
    bool readOnly = false;
    bool fixed = false; // a fixed column, or one of the grid's fixed columns
    bool visible = true;
};

struct GridCell {
    int col = 0;
    int row = 0;
    friend bool operator==(const GridCell &, const GridCell &) = default;
};

// The key the grid sends itself after an arrow key left the cursor on a
// hidden column; None when the cursor may stay or no column is visible.
enum class SkipKey { None, Left, Right };
SkipKey HiddenColumnSkip(bool rightKey, int currentCol, int fixedCols, const std::vector<bool> &visible);

// The columns made current, in order, by MoveToEditableCol(target) when
// `current` is the current column. The path never leaves the row.
std::vector<int> MoveToEditableColPath(const std::vector<ColumnFlags> &columns, int target, int current);

// Whether the cell (col, row) can be edited: column flags, cell marks and
// whatever the grid's owner refuses.
using CellEditable = std::function<bool(int col, int row)>;

// Where Enter moves the cursor from `from`: the next editable cell to the
// right in the same row, else the first editable cell of the next data row.
// Columns below `firstCol` (the fixed columns) are never entered. Empty when
// the cursor stays: nothing editable follows in the row and the row is the
// last data row (Enter never reaches the footer), or the next row has no
// editable cell.
std::optional<GridCell> EnterTarget(int colCount, int firstCol, GridCell from, int lastDataRow,
                                    const CellEditable &editable);

// The entry form's cursor routine from start column `start` in the current
// row: the first editable column from `start` on, where the in-place editor
// opens; past the last column, the next row at its first column that is
// neither fixed nor read-only (a row is appended first when the next row is
// the footer). Empty when `start` lies beyond the last column or no column
// of the row is editable.
struct NextCellMove {
    int col = 0;
    bool nextRow = false;   // the cursor moves down one row, at `col`
    bool appendRow = false; // a data row is added in front of the footer first
    friend bool operator==(const NextCellMove &, const NextCellMove &) = default;
};
std::optional<NextCellMove> NextEditableCell(const std::vector<ColumnFlags> &columns, int start, bool nextRowIsFooter,
                                             const std::function<bool(int col)> &editable);

// What a key does in a drop-down column: F4, Alt+Down and Alt+Up open the
// list; a digit picks the entry with that index (0 first), and a digit
// beyond the entries does nothing (it never starts a search in the list);
// any other key is the grid's usual one.
struct DropDownKey {
    enum Action { None, Open, Pick, Ignore };
    Action action = None;
    int item = -1; // Pick: the entry
    friend bool operator==(const DropDownKey &, const DropDownKey &) = default;
};
DropDownKey DropDownKeyAction(int key, Qt::KeyboardModifiers modifiers, int itemCount);
