/*
 * Serves the grid's cells to the views, with each view row one grid row below the header rows, so
 * view row r is grid row r plus fixedRows. Header rows always live in m_rows. Data rows either
 * live there too or mirror a source model row for row, in which case m_rows keeps only their
 * read-only marks, and each source signal is passed on as the matching begin/end pair around the
 * change to m_rows. Changes to texts made between beginBulkChange and the outermost endBulkChange
 * are reported in one dataChanged.
 */
#include "ui/AdvCGridModel.h"

#include "ui/AdvCGrid.h" // the column items
#include "ui/ColumnLayout.h"


#include <algorithm>

GridCellModel::GridCellModel(const TGridColumnCollection &columns, const GridShape &shape, QObject *parent)
    : QAbstractTableModel(parent), m_columnItems(columns), m_shape(shape)
{
}

bool GridCellModel::isFooter(int row) const
{
    return m_shape.footer && row == gridRows() - 1;
}

std::vector<GridCellModel::Cell> GridCellModel::newRow() const
{
    std::vector<Cell> row = emptyRow();
    for (int c = 0; c < m_columns && c < m_columnItems.Count(); ++c)
        row[std::size_t(c)].readOnly = m_columnItems[c]->ReadOnly();
    return row;
}

void GridCellModel::setRowsSource(QAbstractItemModel *source)
{
    // The old source's connections go first, so its later signals cannot touch rows that are about
    // to be rebuilt.
    for (const QMetaObject::Connection &c : m_sourceConnections)
        disconnect(c);
    m_sourceConnections.clear();
    beginResetModel();
    m_source = source;
    // Truncating to fixedRows keeps the header rows and their texts and drops every data row, and
    // with them the data rows' read-only marks.
    m_rows.resize(std::size_t(fixedRows()), emptyRow());
    // With a source, its last row is the footer, so a footer row is only appended here when the
    // rows are stored in this model.
    if (m_source)
        matchSourceRows();
    else if (m_shape.footer)
        m_rows.push_back(newRow());
    endResetModel();
    if (m_source)
        connectSource();
}

void GridCellModel::matchSourceRows()
{
    // For example, one header row and five source rows give six rows; surplus rows are cut from
    // the end, and missing rows take their column's read-only marks.
    const std::size_t wanted = std::size_t(fixedRows() + (m_source ? m_source->rowCount() : 0));
    if (m_rows.size() > wanted)
        m_rows.resize(wanted);
    while (m_rows.size() < wanted)
        m_rows.push_back(newRow());
}

void GridCellModel::connectSource()
{
    QAbstractItemModel *source = m_source;
    m_sourceConnections = {
        connect(source, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &first, const QModelIndex &last) { textsChanged(first, last); }),
        connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
                [this](const QModelIndex &, int first, int last) { beginInsertRows(QModelIndex(), first, last); }),
        connect(source, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex &, int first, int last) {
                    // Source row numbers serve directly as view rows, since both begin right below
                    // the header. With one header row, source rows 2 to 3 become two new mark rows
                    // at position 3 of m_rows.
                    m_rows.insert(m_rows.begin() + fixedRows() + first, std::size_t(last - first + 1), newRow());
                    endInsertRows();
                }),
        connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                [this](const QModelIndex &, int first, int last) { beginRemoveRows(QModelIndex(), first, last); }),
        connect(source, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex &, int first, int last) {
                    // The begin call came with rowsAboutToBeRemoved, so views hear of the removal
                    // before m_rows shrinks.
                    m_rows.erase(m_rows.begin() + fixedRows() + first, m_rows.begin() + fixedRows() + last + 1);
                    endRemoveRows();
                }),
        connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); }),
        connect(source, &QAbstractItemModel::modelReset, this,
                [this] {
                    // After a source reset, every data row gets fresh marks from its column; marks
                    // set on single cells before the reset are gone.
                    m_rows.resize(std::size_t(fixedRows()), emptyRow());
                    matchSourceRows();
                    endResetModel();
                }),
        // A source that goes away leaves the grid with its header alone.
        connect(source, &QObject::destroyed, this, [this] { setRowsSource(nullptr); }),
    };
}

void GridCellModel::textsChanged(const QModelIndex &first, const QModelIndex &last)
{
    // Inside a bulk change the source's change is only noted, and endBulkChange reports it as part
    // of one signal over the whole table.
    if (m_bulkDepth > 0) {
        m_bulkChanged = true;
        return;
    }
    // The source's row and column numbers are reused as this model's, which works because the view
    // rows match the source rows.
    emit dataChanged(index(first.row(), first.column()), index(last.row(), last.column()));
}

QString GridCellModel::text(int col, int row) const
{
    if (!contains(col, row))
        return QString();
    if (fromSource(row))
        return m_source->data(m_source->index(row - fixedRows(), col), Qt::EditRole).toString();
    return cell(col, row).text;
}

QModelIndex GridCellModel::cellIndex(int col, int row) const
{
    // Header rows give a negative view row, and index() then returns an invalid index.
    return index(row - fixedRows(), col);
}

int GridCellModel::rowCount(const QModelIndex &parent) const
{
    // Clamped to zero for the case that m_rows holds fewer rows than fixedRows.
    return parent.isValid() ? 0 : std::max(0, gridRows() - fixedRows());
}

int GridCellModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant GridCellModel::data(const QModelIndex &index, int role) const
{
    const int col = index.column();
    const int row = index.row() + fixedRows();
    if (!index.isValid() || !contains(col, row))
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        // The footer's texts are painted by the floating footer bar.
        return isFooter(row) ? QString() : text(col, row);
    case Qt::EditRole:
        return text(col, row);
    case Qt::TextAlignmentRole:
        return int(m_columnItems[col]->Alignment());
    case Qt::BackgroundRole:
        // The fill covers the footer, the grid's first fixedCols columns and any column marked
        // Fixed.
        if (isFooter(row) || col < m_shape.fixedCols || m_columnItems[col]->Fixed())
            return m_shape.fixedFill;
        return QVariant();
    default:
        return QVariant();
    }
}

bool GridCellModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    setText(index.column(), index.row() + fixedRows(), value.toString());
    return true;
}

QVariant GridCellModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns)
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return QVariant();
    if (fixedRows() == 0)
        return StripTags(m_columnItems[section]->Header());
    // Each header row gives one line of the header section. For example, header rows holding "Qty"
    // and "kg" show as "Qty\nkg", both after StripTags.
    QStringList lines;
    for (int r = 0; r < fixedRows() && r < gridRows(); ++r)
        lines.append(StripTags(cell(section, r).text));
    return lines.join(QLatin1Char('\n'));
}

Qt::ItemFlags GridCellModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The footer can be neither selected nor edited.
    if (isFooter(index.row() + fixedRows()))
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

void GridCellModel::setText(int col, int row, const QString &text)
{
    if (fromSource(row)) {
        // The source tells of the change.
        if (contains(col, row))
            m_source->setData(m_source->index(row - fixedRows(), col), text, Qt::EditRole);
        return;
    }
    if (!contains(col, row) || cell(col, row).text == text)
        return;
    cell(col, row).text = text;
    // Header rows reach the view only as header text, so their change is reported as a header
    // change.
    if (row < fixedRows()) {
        emit headerDataChanged(Qt::Horizontal, col, col);
    } else if (m_bulkDepth > 0) {
        m_bulkChanged = true;
    } else {
        const QModelIndex i = cellIndex(col, row);
        emit dataChanged(i, i);
    }
}

void GridCellModel::endBulkChange()
{
    // Only the outermost end reports. For example, begin, begin, a text change, end returns at
    // depth 1, and the second end emits. An end without a begin does nothing.
    if (m_bulkDepth == 0 || --m_bulkDepth > 0 || !m_bulkChanged)
        return;
    m_bulkChanged = false;
    if (rowCount() > 0 && m_columns > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, m_columns - 1));
}

void GridCellModel::setReadOnly(int col, int row, bool readOnly)
{
    if (contains(col, row))
        cell(col, row).readOnly = readOnly;
}

void GridCellModel::setColumnReadOnly(int col, bool readOnly)
{
    // Header rows get the mark as well as the data rows.
    for (int r = 0; r < gridRows(); ++r)
        setReadOnly(col, r, readOnly);
}

void GridCellModel::insertGridRows(int row, int count)
{
    if (m_source) {
        // The source tells of the new rows.
        m_source->insertRows(row - fixedRows(), count);
        return;
    }
    // Rows inserted inside the header are not shown, so the view is told only of rows at or below
    // fixedRows.
    const bool shown = row >= fixedRows();
    if (shown)
        beginInsertRows(QModelIndex(), row - fixedRows(), row - fixedRows() + count - 1);
    // Unlike rows added through newRow, these rows start with no read-only marks.
    m_rows.insert(m_rows.begin() + row, std::size_t(count), emptyRow());
    if (shown)
        endInsertRows();
}

void GridCellModel::removeGridRows(int row, int count)
{
    if (m_source) {
        m_source->removeRows(row - fixedRows(), count);
        return;
    }
    beginRemoveRows(QModelIndex(), row - fixedRows(), row - fixedRows() + count - 1);
    m_rows.erase(m_rows.begin() + row, m_rows.begin() + row + count);
    endRemoveRows();
}

void GridCellModel::appendColumn()
{
    beginInsertColumns(QModelIndex(), m_columns, m_columns);
    ++m_columns;
    // Each row gets one empty cell for the new column.
    for (auto &r : m_rows)
        r.resize(std::size_t(m_columns));
    endInsertColumns();
}

void GridCellModel::refreshColumn(int col)
{
    if (rowCount() > 0 && col >= 0 && col < m_columns)
        emit dataChanged(index(0, col), index(rowCount() - 1, col));
}
