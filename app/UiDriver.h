// Drives widgets the way a user does, with keys and mouse clicks: for the
// screenshot tour (goodsback-tour) and for the form tests. Uses Qt Test.
#pragma once

#include <QString>
#include <Qt>

class QAbstractItemView;
class QWidget;

namespace UiDriver {

// Lets pending events run.
void settle();
QWidget *focused();
// Types text into the focused control, one key at a time (other than ASCII
// arrives as the text of a key event, as from an input method).
void type(const QString &text);
void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Clicks the cell at model row `row`, column `col` of a grid.
void clickCell(QAbstractItemView *grid, int row, int col);
// Opens the drop-down list editor of the grid's current cell and takes entry `index`.
bool pickFromDropDown(QAbstractItemView *grid, int index);

} // namespace UiDriver
