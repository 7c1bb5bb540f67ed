/*
 * Feeds key and mouse input to the widget that has focus, or to a grid's viewport, and follows
 * each action with settle() so the widgets have reacted before the caller checks them.
 * pickFromDropDown() works through the grid's current cell, which must have a combo box editor,
 * and picks the entry by pressing Return on the popup's list.
 */
#include "UiDriver.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QTest>

namespace UiDriver {

void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

QWidget *focused()
{
    return QApplication::focusWidget();
}

void type(const QString &text)
{
    for (const QChar c : text) {
        // Focus is read again for every character, since a key may move it. Typing stops at the
        // first character that finds nothing focused.
        QWidget *target = focused();
        if (!target)
            return;
        // ASCII characters go through QTest::keyClick, which maps them to keys. Any other
        // character is sent as the text of a key event with no key code.
        if (c.unicode() < 128) {
            QTest::keyClick(target, c.toLatin1());
        } else {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(target, &press);
            QApplication::sendEvent(target, &release);
        }
    }
    settle();
}

void press(int key, Qt::KeyboardModifiers modifiers)
{
    if (QWidget *target = focused())
        QTest::keyClick(target, Qt::Key(key), modifiers);
    settle();
}

void clickCell(QAbstractItemView *grid, int row, int col)
{
    const QRect cell = grid->visualRect(grid->model()->index(row, col));
    // visualRect is in viewport coordinates, so the click is sent to the viewport at the cell's
    // centre.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    settle();
}

namespace {

QComboBox *visibleComboOf(QAbstractItemView *grid)
{
    // Only a visible combo counts, because a closed editor can remain a child of the grid until
    // its deferred deletion.
    for (QComboBox *combo : grid->findChildren<QComboBox *>())
        if (combo->isVisible())
            return combo;
    return nullptr;
}

} // namespace

bool pickFromDropDown(QAbstractItemView *grid, int index)
{
    // The drop-down editor opens on the cell (a click on the current cell may
    // have opened it already); a closed editor may still await deletion.
    if (!visibleComboOf(grid))
        grid->edit(grid->currentIndex());
    settle();
    QComboBox *combo = visibleComboOf(grid);
    // Fails without opening a popup when no editor appeared or `index` lies outside the combo's
    // entries.
    if (!combo || index < 0 || index >= combo->count())
        return false;
    combo->showPopup();
    settle();
    QAbstractItemView *list = combo->view();
    list->setCurrentIndex(list->model()->index(index, 0));
    // Return on the popup's list takes its current entry, as a user's keypress would.
    QTest::keyClick(list, Qt::Key_Return);
    settle();
    return true;
}

} // namespace UiDriver
