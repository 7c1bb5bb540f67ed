/*
 * Works out the column grid's cursor and key decisions as pure functions of column flags,
 * positions and callbacks, so they hold no state and touch no widget. The grid gathers each
 * column's flags or visibility, asks one of these functions, and then makes the move, sends the
 * key or opens the list itself. Editability beyond the flags is asked through the callback the
 * caller passes in.
 */
#include "ui/AdvCGridNavigation.h"

#include <algorithm>

SkipKey HiddenColumnSkip(bool rightKey, int currentCol, int fixedCols, const std::vector<bool> &visible)
{
    const int count = int(visible.size());
    if (count == 0 || std::none_of(visible.begin(), visible.end(), [](bool v) { return v; }))
        return SkipKey::None;
    if (currentCol < 0 || currentCol >= count || visible[std::size_t(currentCol)])
        return SkipKey::None;
    // For example, with visibility {true, false, true} and the cursor on column 1, Right is
    // resent. On a hidden last column the key turns back and Left is sent.
    if (rightKey)
        return currentCol < count - 1 ? SkipKey::Right : SkipKey::Left;
    if (fixedCols > 0) {
        if (currentCol < fixedCols)
            return SkipKey::None;
        // Left from the first column after the fixed ones would land on a fixed column, so the key
        // turns to Right.
        return currentCol != fixedCols ? SkipKey::Left : SkipKey::Right;
    }
    return currentCol > 0 ? SkipKey::Left : SkipKey::Right;
}

std::vector<int> MoveToEditableColPath(const std::vector<ColumnFlags> &columns, int target, int current)
{
    std::vector<int> path;
    const int last = int(columns.size()) - 1;
    if (target < 0 || target > last)
        return path;
    auto at = [&](int i) -> const ColumnFlags & { return columns[std::size_t(i)]; };
    if (std::all_of(columns.begin(), columns.end(), [](const ColumnFlags &c) { return c.readOnly; })) {
        if (at(target).visible)
            path.push_back(target);
        return path;
    }
    int x = target;
    // A fixed target never appears in the path, because the cursor is never shown on a fixed
    // column.
    if (!at(x).fixed)
        path.push_back(x);
    // For example, with columns {fixed, read-only, read-only, editable} and target 1, the path is
    // {1, 2, 3}.
    while (at(x).readOnly || at(x).fixed) {
        if (x == last) {
            // With nothing editable to the right, the cursor falls back to the current column,
            // clamped into range and moved past any fixed column.
            int back = std::clamp(current, 0, last);
            while (back < last && at(back).fixed)
                ++back;
            path.push_back(back);
            return path;
        }
        ++x;
        if (!at(x).fixed)
            path.push_back(x);
    }
    return path;
}

namespace {

std::optional<int> firstEditable(int from, int colCount, int row, const CellEditable &editable)
{
    for (int c = from; c < colCount; ++c)
        if (editable(c, row))
            return c;
    return std::nullopt;
}

} // namespace

std::optional<GridCell> EnterTarget(int colCount, int firstCol, GridCell from, int lastDataRow,
                                    const CellEditable &editable)
{
    firstCol = std::max(firstCol, 0);
    // The search starts right of the cursor but never left of firstCol.
    if (const auto col = firstEditable(std::max(from.col + 1, firstCol), colCount, from.row, editable))
        return GridCell{*col, from.row};
    if (from.row >= lastDataRow)
        return std::nullopt;
    if (const auto col = firstEditable(firstCol, colCount, from.row + 1, editable))
        return GridCell{*col, from.row + 1};
    return std::nullopt;
}

std::optional<NextCellMove> NextEditableCell(const std::vector<ColumnFlags> &columns, int start, bool nextRowIsFooter,
                                             const std::function<bool(int col)> &editable)
{
    const int last = int(columns.size()) - 1;
    if (start < 0 || start > last)
        return std::nullopt;
    auto fixed = [&](int c) { return columns[std::size_t(c)].fixed; };
    auto usable = [&](int c) { return !fixed(c) && editable(c); };
    bool any = false;
    // The first loop only asks whether any non-fixed column is editable at all, so that an
    // entirely uneditable row gives no move.
    for (int j = 0; j <= last && !any; ++j)
        any = usable(j);
    if (!any)
        return std::nullopt;
    for (int i = start; i <= last; ++i)
        if (usable(i))
            return NextCellMove{i, false, false};
    int first = 0;
    // The wrap column skips fixed columns and then read-only ones, but never goes past the last
    // column, and the editable callback is not asked here.
    while (first < last && fixed(first))
        ++first;
    while (first < last && columns[std::size_t(first)].readOnly)
        ++first;
    return NextCellMove{first, true, nextRowIsFooter};
}

DropDownKey DropDownKeyAction(int key, Qt::KeyboardModifiers modifiers, int itemCount)
{
    // The keypad flag is masked, so keypad digits and arrows count the same as the main keys.
    const Qt::KeyboardModifiers mods = modifiers & ~Qt::KeypadModifier;
    if (key == Qt::Key_F4)
        return {mods == Qt::NoModifier ? DropDownKey::Open : DropDownKey::None};
    if (key == Qt::Key_Down || key == Qt::Key_Up)
        return {mods == Qt::AltModifier ? DropDownKey::Open : DropDownKey::None};
    // Only Ctrl, Alt and Meta stop a digit; a digit with Shift still picks.
    if (key < Qt::Key_0 || key > Qt::Key_9 || (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return {};
    const int index = key - Qt::Key_0;
    if (index >= itemCount)
        return {DropDownKey::Ignore};
    return {DropDownKey::Pick, index};
}
