// The popup chooser list of the lookups: rows under column headers, whole-row
// selection, read-only. It reports Enter, Esc, the other keys, double-clicks
// and focus loss to the lookup service, which decides what they mean.
#pragma once

#include "lookup/LookupLayout.h"

#include <QStringList>
#include <QTreeWidget>

#include <optional>

class PopupList : public QTreeWidget {
    Q_OBJECT
public:
    explicit PopupList(QWidget *parent = nullptr);

    // The width of "a" in the list's font: the unit of column widths.
    int charUnit() const;
    // Replaces the columns; sets the list's width and its fixed height.
    void setColumns(const ListLayout &layout);
    // Replaces the rows and makes the first one current and selected.
    void setRows(const QList<QStringList> &rows);
    // The texts of the selected row, if a row is selected.
    std::optional<QStringList> selectedRow() const;
    QStringList rowTexts(int row) const;

signals:
    void keyPressed();
    void enterPressed();
    void escapePressed();
    void rowDoubleClicked();
    void focusLost();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};
