// The frame both column choosers share: a list of columns with a tick each, a
// green line under it and the four flat buttons 全选, 全不选, 确定 and 取消, on
// a fixed 312 × 204 dialog centred on the screen. The list is filled each
// time the dialog shows; what 确定 does is the chooser's own.
#pragma once

#include <QDialog>

class QListWidget;

// A one-pixel line whose colour the colour option can change.
class TShape : public QWidget {
    Q_OBJECT
public:
    explicit TShape(QWidget *parent = nullptr);
    QColor penColor() const { return m_pen; }
    void setPenColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_pen;
};

class TChooserDialog : public QDialog {
    Q_OBJECT
public:
    QListWidget *ltvChoose() const { return m_list; }
    // Fills the list from the grid; runs each time the dialog shows.
    virtual void FormShow() = 0;
    // Applies the ticks to the grid and closes, or explains why not.
    virtual void btnokClick() = 0;
    void btnAllClick();
    void btnnoClick();

protected:
    explicit TChooserDialog(QWidget *parent);
    void showEvent(QShowEvent *event) override;

    void clearItems();
    // Adds the item of column `column`, ticked when the column is visible.
    void addColumnItem(const QString &caption, bool visible, int column);
    int tickedCount() const;
    // Calls `apply(column, visible)` for each item, in list order.
    template <typename Apply>
    void forEachTick(const Apply &apply) const;

private:
    void setAllTicks(Qt::CheckState state);
    int itemCount() const;
    int itemColumn(int item) const;
    bool itemTicked(int item) const;

    QListWidget *m_list;
};

template <typename Apply>
void TChooserDialog::forEachTick(const Apply &apply) const
{
    for (int i = 0; i < itemCount(); ++i)
        apply(itemColumn(i), itemTicked(i));
}
