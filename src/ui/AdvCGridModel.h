// The column grid's cells. Header rows are stored here with their texts; the
// data rows and the footer are stored here too, or come from a rows model the
// owner hands over (SetRowsSource: one source row a data row, the footer its
// last row), of which this model then keeps only the read-only marks. The
// view shows the rows from the header rows on, the footer row last; header
// rows reach it as the horizontal header's text. The model learns what it
// shows from the grid's column descriptions and its shape, not from the view.
#pragma once

#include <QAbstractTableModel>
#include <QBrush>
#include <QPointer>

#include <vector>

class TGridColumnCollection;

// How a grid lays out its rows and columns, besides the columns themselves.
struct GridShape {
    int fixedRows = 1;
    int fixedCols = 0;
    bool footer = false; // the last row is a footer
    QBrush fixedFill;    // fixed cells and the footer
};

class GridCellModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Cell {
        QString text;
        bool readOnly = false;
    };
    using Rows = std::vector<std::vector<Cell>>;

    // Both descriptions belong to the grid and outlive the model.
    GridCellModel(const TGridColumnCollection &columns, const GridShape &shape, QObject *parent = nullptr);

    int gridRows() const { return int(m_rows.size()); }
    int columns() const { return m_columns; }
    bool contains(int col, int row) const { return col >= 0 && col < m_columns && row >= 0 && row < gridRows(); }
    bool isFooter(int row) const;

    // The rows below the header come from `source` (null: stored here again,
    // empty). Its columns are the grid's.
    void setRowsSource(QAbstractItemModel *source);
    QAbstractItemModel *rowsSource() const { return m_source; }

    // Grid row `row` as a model index (header rows have none).
    QModelIndex cellIndex(int col, int row) const;

    QString text(int col, int row) const;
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
    // may resize the rows; it runs inside a model reset. With a source, the
    // rows below the header stay the source's.
    template <typename F>
    void reshape(F change)
    {
        beginResetModel();
        change(m_rows);
        if (m_source)
            matchSourceRows();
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
    int fixedRows() const { return m_shape.fixedRows; }
    bool fromSource(int row) const { return m_source && row >= fixedRows(); }
    Cell &cell(int col, int row) { return m_rows[std::size_t(row)][std::size_t(col)]; }
    const Cell &cell(int col, int row) const { return m_rows[std::size_t(row)][std::size_t(col)]; }
    // A row as it is added: its cells take their column's read-only mark.
    std::vector<Cell> newRow() const;
    // Keeps one row of marks for each source row.
    void matchSourceRows();
    void textsChanged(const QModelIndex &first, const QModelIndex &last);
    void connectSource();

    const TGridColumnCollection &m_columnItems;
    const GridShape &m_shape;
    int m_columns = 0;
    Rows m_rows;
    QPointer<QAbstractItemModel> m_source;
    std::vector<QMetaObject::Connection> m_sourceConnections;
    int m_bulkDepth = 0;
    bool m_bulkChanged = false; // a text changed during the bulk change
};
