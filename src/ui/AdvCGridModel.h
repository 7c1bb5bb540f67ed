// The column grid's cells: every grid row (header rows included) is stored
// with its text and read-only mark; the view shows the rows from FixedRows
// on, the footer row last. Header rows reach the view as the horizontal
// header's text.
#pragma once

#include <QAbstractTableModel>

#include <vector>

class TAdvColumnGrid;

class GridCellModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Cell {
        QString text;
        bool readOnly = false;
    };
    using Rows = std::vector<std::vector<Cell>>;

    // `grid` gives the header rows, footer, fixed columns and column looks.
    explicit GridCellModel(TAdvColumnGrid *grid);

    int gridRows() const { return int(m_rows.size()); }
    int columns() const { return m_columns; }
    bool contains(int col, int row) const { return col >= 0 && col < m_columns && row >= 0 && row < gridRows(); }
    bool isFooter(int row) const;

    // Grid row `row` as a model index (header rows have none).
    QModelIndex cellIndex(int col, int row) const;

    QString text(int col, int row) const { return contains(col, row) ? cell(col, row).text : QString(); }
    void setText(int col, int row, const QString &text);
    bool readOnly(int col, int row) const { return contains(col, row) && cell(col, row).readOnly; }
    void setReadOnly(int col, int row, bool readOnly);
    void setColumnReadOnly(int col, bool readOnly);

    // Many cells change at once (an import fills thousands of rows): the
    // views hear of the changed texts once, at the end, instead of once a
    // cell. Calls nest.
    void beginBulkChange() { ++m_bulkDepth; }
    void endBulkChange();

    void insertGridRows(int row, int count);
    void removeGridRows(int row, int count);
    void appendColumn();
    // Header rows or the footer change: the mapping of rows changes. `change`
    // may resize the rows; it runs inside a model reset.
    template <typename F>
    void reshape(F change)
    {
        beginResetModel();
        change(m_rows);
        endResetModel();
    }
    std::vector<Cell> emptyRow() const { return std::vector<Cell>(std::size_t(m_columns)); }

    void refreshColumn(int col);
    void refreshHeader(int col) { emit headerDataChanged(Qt::Horizontal, col, col); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    int fixedRows() const;
    Cell &cell(int col, int row) { return m_rows[std::size_t(row)][std::size_t(col)]; }
    const Cell &cell(int col, int row) const { return m_rows[std::size_t(row)][std::size_t(col)]; }

    TAdvColumnGrid *m_grid;
    int m_columns = 0;
    Rows m_rows;
    int m_bulkDepth = 0;
    bool m_bulkChanged = false; // a text changed during the bulk change
};
