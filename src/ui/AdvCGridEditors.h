// The column grid's in-place editors: a line edit whose text reaches the cell
// as it is typed, or a drop-down list for columns that have list entries.
// Keys pressed in an editor go through the grid's key handling first.
#pragma once

#include <QStyledItemDelegate>

class QKeyEvent;

// What the editors need of the grid that shows them.
class GridEditorHost {
public:
    // The entries of the drop-down list at `index`; empty: a line edit.
    virtual QStringList editorItems(const QModelIndex &index) const = 0;
    // The grid's handling of a key pressed in an editor; true when the editor
    // must not see the key (the grid took it).
    virtual bool editorKey(QKeyEvent *event) = 0;
    virtual void editorOpened(QWidget *editor, const QModelIndex &index) = 0;
    virtual void editorClosing(QWidget *editor) = 0;
    // The user typed into the line edit at `index`.
    virtual void editorTextEdited(const QModelIndex &index, const QString &text) = 0;
    // The user picked entry `item` from the list at `index`.
    virtual void editorItemPicked(const QModelIndex &index, int item) = 0;

protected:
    ~GridEditorHost() = default;
};

class GridEditorDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    GridEditorDelegate(GridEditorHost &host, QObject *parent);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    GridEditorHost &m_host;
};
