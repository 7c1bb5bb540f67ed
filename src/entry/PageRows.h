// The rows of one page of the entry form: the settings entered (one record a
// row, the fields a bill saves), the texts the page's grid shows in each row's
// cells, the footer row, and the cursor the page's rules move. A grid shows
// the rows as a table model: one model row a data row, the footer last.
//
// Rows are counted as the grid counts them: row 0 is the header (it holds
// nothing here), data row r shows record r, and the row after the last data
// row is the footer. A page starts with one empty data row and the cursor on
// it; the form shows more.
#pragma once

#include "dataservice/ClientDataSet.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

// What the rules ask of the cursor. The form hands over one that moves its
// grid; without a form the rows keep a RowCursor that only remembers.
class PageCursor {
public:
    virtual ~PageCursor() = default;
    virtual int currentRow() const = 0;
    virtual void setCurrentRow(int row) = 0;
    // To `col` of the current row, with its editor open.
    virtual void moveToEditableCol(int col) = 0;
    // To the first editable cell from `startCol` on, or on to the next row.
    virtual void nextEditableCell(int startCol) = 0;
    // Whether Enter in a cell moves the cursor on by itself.
    virtual void setAdvanceOnEnter(bool on) = 0;
};

// A cursor without a view: it remembers where the rules put it and lists the
// moves they asked for ("col5": to column 5, "next1": on from column 1).
class RowCursor : public PageCursor {
public:
    int currentRow() const override { return row; }
    void setCurrentRow(int r) override { row = r; }
    void moveToEditableCol(int c) override;
    void nextEditableCell(int startCol) override;
    void setAdvanceOnEnter(bool on) override { advance = on; }

    int row = 1;
    int col = 0;
    bool advance = true;
    QStringList moves;
};

class PageRows : public QAbstractTableModel {
    Q_OBJECT
public:
    PageRows(int columns, const QList<FieldDef> &recordFields, QObject *parent = nullptr);

    // The settings entered, record r for data row r.
    ClientDataSet &records() { return m_records; }
    const ClientDataSet &records() const { return m_records; }

    int columns() const { return m_columns; }
    // The data rows shown (at least one); the footer is row dataRows() + 1.
    int dataRows() const { return int(m_cells.size()) - 1; }
    int footerRow() const { return dataRows() + 1; }
    bool isDataRow(int row) const { return row >= 1 && row <= dataRows(); }

    // The text of a cell of a data row or of the footer; "" elsewhere.
    QString cell(int col, int row) const;
    void setCell(int col, int row, const QString &text);
    void clearRow(int row);
    // Adds an empty data row above the footer; the cursor stays.
    void appendRow();
    // Removes a data row; the last one is never removed.
    void removeRow(int row);
    // Shows `rows` data rows, adding empty ones or dropping the last ones.
    void setDataRows(int rows);
    // The last data row that holds a record or a text; 0 when none does.
    int lastUsedRow() const;

    // Many cells are about to change (an import fills thousands of rows): a
    // view hears of them once, at the end, instead of once a cell. Calls nest.
    void beginBulkChange() { ++m_bulkDepth; }
    void endBulkChange();

    PageCursor &cursor() { return *m_cursor; }
    const PageCursor &cursor() const { return *m_cursor; }
    // The cursor of a view; null goes back to the rows' own cursor. The rows
    // do not own it.
    void setCursor(PageCursor *cursor) { m_cursor = cursor ? cursor : &m_ownCursor; }
    RowCursor &ownCursor() { return m_ownCursor; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Model rows are the data rows; rows are inserted above the footer.
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

private:
    bool holds(int col, int row) const { return col >= 0 && col < m_columns && row >= 1 && row <= footerRow(); }
    QString &at(int col, int row) { return m_cells[std::size_t(row - 1)][std::size_t(col)]; }
    void changed(int col, int row);
    void changedRow(int row);

    int m_columns;
    ClientDataSet m_records;
    std::vector<QStringList> m_cells; // the data rows, then the footer
    RowCursor m_ownCursor;
    PageCursor *m_cursor = &m_ownCursor;
    int m_bulkDepth = 0;
    bool m_bulkChanged = false;
};

// Holds the rows in a bulk change for the life of the object.
class RowsBulkChange {
public:
    explicit RowsBulkChange(PageRows &rows) : m_rows(rows) { m_rows.beginBulkChange(); }
    ~RowsBulkChange() { m_rows.endBulkChange(); }
    RowsBulkChange(const RowsBulkChange &) = delete;
    RowsBulkChange &operator=(const RowsBulkChange &) = delete;

private:
    PageRows &m_rows;
};
