/*
 * Builds the grid's in-place editors: a frameless drop-down list when the host names entries for
 * the cell, otherwise a frameless line edit. Typing and picking reach the host at once through
 * connections that hold a persistent index, rather than waiting for setModelData. The host hears
 * when an editor opens and before it is destroyed, and key presses in an editor go to the host's
 * editorKey before the delegate's own handling.
 */
#include "ui/AdvCGridEditors.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPersistentModelIndex>

GridEditorDelegate::GridEditorDelegate(GridEditorHost &host, QObject *parent) : QStyledItemDelegate(parent), m_host(host) {}

QWidget *GridEditorDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    GridEditorHost *host = &m_host;
    // The lambdas outlive this call, and a persistent index keeps naming the same cell if rows are
    // inserted or removed while the editor is open.
    const QPersistentModelIndex cell(index);
    QWidget *editor = nullptr;
    const QStringList items = m_host.editorItems(index);
    if (!items.isEmpty()) {
        auto *combo = new QComboBox(parent);
        combo->setObjectName(QStringLiteral("GridDropDown"));
        combo->setFrame(false);
        combo->addItems(items);
        // activated is emitted only for a pick by the user, so the setCurrentIndex call in
        // setEditorData is never reported as a pick.
        connect(combo, &QComboBox::activated, combo, [host, cell](int item) { host->editorItemPicked(cell, item); });
        editor = combo;
    } else {
        auto *edit = new QLineEdit(parent);
        edit->setObjectName(QStringLiteral("GridEdit"));
        edit->setFrame(false);
        // textEdited rather than textChanged, so the setText in setEditorData is not reported back
        // as typing.
        connect(edit, &QLineEdit::textEdited, edit, [host, cell](const QString &text) { host->editorTextEdited(cell, text); });
        editor = edit;
    }
    m_host.editorOpened(editor, index);
    return editor;
}

void GridEditorDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QString text = index.data(Qt::EditRole).toString();
    if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        // Keeps the caret while the typed text comes back from the cell.
        if (edit->text() != text)
            edit->setText(text);
    } else if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        // findText gives -1 when the cell text is not an entry, which leaves no entry selected;
        // setModelData then writes nothing and the cell keeps its text.
        combo->setCurrentIndex(combo->findText(text));
    }
}

void GridEditorDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *edit = qobject_cast<QLineEdit *>(editor))
        model->setData(index, edit->text(), Qt::EditRole);
    else if (auto *combo = qobject_cast<QComboBox *>(editor); combo && combo->currentIndex() >= 0)
        model->setData(index, combo->currentText(), Qt::EditRole);
}

void GridEditorDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}

void GridEditorDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    // The host hears of the closing while the editor still exists, before the base class deletes
    // it.
    m_host.editorClosing(editor);
    QStyledItemDelegate::destroyEditor(editor, index);
}

bool GridEditorDelegate::eventFilter(QObject *object, QEvent *event)
{
    // Returning true swallows the key, so the editor never sees a key that editorKey took.
    if (event->type() == QEvent::KeyPress && m_host.editorKey(static_cast<QKeyEvent *>(event)))
        return true;
    return QStyledItemDelegate::eventFilter(object, event);
}
