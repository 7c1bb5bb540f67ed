// A page's grid when no form shows it: the cells are kept in memory, with the
// header row, the data rows and the footer row the entry page expects. It
// starts as a new form's grid does, with one empty data row and the cursor on
// it, and grows as rows are appended. Cursor moves are only remembered.
#pragma once

#include "entry/EntryPage.h"

#include <QList>
#include <QStringList>

class HeadlessGrid : public EntryGridAccess {
public:
    explicit HeadlessGrid(int columns);

    QString cell(int col, int row) const override;
    void setCell(int col, int row, const QString &text) override;
    int rowCount() const override { return int(m_rows.size()); }
    int currentRow() const override { return m_currentRow; }
    void setCurrentRow(int row) override { m_currentRow = row; }
    void removeRow(int row) override;
    void appendRow() override;
    void clearRow(int row) override;
    void moveToEditableCol(int col) override { m_currentCol = col; }
    void nextEditableCell(int startCol) override { m_currentCol = startCol; }
    void setAdvanceOnEnter(bool) override {}

    int columnCount() const { return m_columns; }
    int currentCol() const { return m_currentCol; }

private:
    bool holds(int col, int row) const;

    int m_columns;
    QList<QStringList> m_rows; // header, data rows, footer
    int m_currentRow = 1;
    int m_currentCol = 0;
};
