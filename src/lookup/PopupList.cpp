/*
 * A read-only popup chooser built on QTreeWidget: the caller sets its columns from a ListLayout,
 * fills its rows and reads the selected row back as texts. Widths are counted in character units
 * of the list's own font. Key, double-click and focus-out events only become signals here; Enter
 * and Esc never reach the tree's own key handling.
 */
#include "lookup/PopupList.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

PopupList::PopupList(QWidget *parent) : QTreeWidget(parent)
{
    hide();
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    header()->setSectionsClickable(false);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    // A fixed font keeps charUnit, and so every width that setColumns sets, independent of the
    // parent's font.
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(9);
    setFont(f);
    setFixedHeight(kPopupListHeight);
}

int PopupList::charUnit() const
{
    // Clamped to 1 so a zero advance cannot collapse every width; e.g. an advance of 6 makes a
    // 20-character column 120 pixels wide.
    return std::max(1, QFontMetrics(font()).horizontalAdvance(QLatin1Char('a')));
}

void PopupList::setColumns(const ListLayout &layout)
{
    clear();
    const int unit = charUnit();
    QStringList captions;
    for (const ListColumn &c : layout.columns)
        captions << c.caption;
    setColumnCount(int(captions.size()));
    setHeaderLabels(captions);
    for (int i = 0; i < layout.columns.size(); ++i)
        setColumnWidth(i, layout.columns.at(i).widthChars * unit);
    setFixedWidth(layout.widthChars * unit);
}

void PopupList::setRows(const QList<QStringList> &rows)
{
    clear();
    for (const QStringList &r : rows)
        new QTreeWidgetItem(this, r); // owned by the list
    // With no rows nothing is made current or selected, so selectedRow then gives no value.
    if (QTreeWidgetItem *first = topLevelItem(0)) {
        setCurrentItem(first);
        first->setSelected(true);
    }
}

std::optional<QStringList> PopupList::selectedRow() const
{
    const QList<QTreeWidgetItem *> selected = selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    return rowTexts(indexOfTopLevelItem(selected.first()));
}

QStringList PopupList::rowTexts(int row) const
{
    QStringList texts;
    // A row index outside the list gives an empty list.
    if (const QTreeWidgetItem *item = topLevelItem(row))
        for (int c = 0; c < columnCount(); ++c)
            texts << item->text(c);
    return texts;
}

void PopupList::keyPressEvent(QKeyEvent *event)
{
    // Sent for every key, Enter and Esc included, before any key-specific signal.
    emit keyPressed();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: emit enterPressed(); return;
    case Qt::Key_Escape: emit escapePressed(); return;
    default: QTreeWidget::keyPressEvent(event);
    }
}

void PopupList::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The base handler runs first so the clicked row is already selected when the signals go out.
    QTreeWidget::mouseDoubleClickEvent(event);
    emit keyPressed();
    emit rowDoubleClicked();
}

void PopupList::focusOutEvent(QFocusEvent *event)
{
    QTreeWidget::focusOutEvent(event);
    // Switching to another application is not a choice elsewhere: only a
    // focus move inside the application ends the lookup.
    if (event->reason() != Qt::ActiveWindowFocusReason)
        emit focusLost();
}
