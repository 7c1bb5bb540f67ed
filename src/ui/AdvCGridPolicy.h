// What the column grid asks its owner before it acts: whether the cursor
// may move to a cell, whether a cell may be edited, whether the owner takes
// a key, and which entry of a drop-down column the user picked. The defaults
// allow everything and take no key.
#pragma once

#include <QtCore/qnamespace.h>

class TAdvColumnGridPolicy {
public:
    virtual ~TAdvColumnGridPolicy() = default;

    // Before the cursor moves to (col, row); false refuses the move.
    virtual bool canSelectCell(int col, int row)
    {
        Q_UNUSED(col);
        Q_UNUSED(row);
        return true;
    }
    // Before the in-place editor opens on (col, row), and when the grid looks
    // for the next editable cell; false refuses. The column flags and cell
    // marks have been checked already.
    virtual bool canEditCell(int col, int row)
    {
        Q_UNUSED(col);
        Q_UNUSED(row);
        return true;
    }
    // Every key pressed in the grid or its in-place editor, before the grid
    // handles it; true: the key is consumed and the grid does nothing more.
    // The grid reads AdvanceOnEnter after this call.
    virtual bool keyDown(int key, Qt::KeyboardModifiers modifiers)
    {
        Q_UNUSED(key);
        Q_UNUSED(modifiers);
        return false;
    }
    // An entry of a drop-down column was picked in (col, row), from the list
    // or by its digit; the cell already shows it.
    virtual void comboChanged(int col, int row, int index)
    {
        Q_UNUSED(col);
        Q_UNUSED(row);
        Q_UNUSED(index);
    }
};
