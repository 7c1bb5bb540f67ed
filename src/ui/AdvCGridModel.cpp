#include "ui/AdvCGridModel.h"

#include "ui/AdvCGrid.h"
#include "ui/ColumnLayout.h"

#include <QPalette>

#include <algorithm>

GridCellModel::GridCellModel(TAdvColumnGrid *grid) : QAbstractTableModel(grid), m_grid(grid) {}

int GridCellModel::fixedRows() const
{
    return m_grid->FixedRows();
}

bool GridCellModel::isFooter(int row) const
{
    return m_grid->FloatingFooterVisible() && row == gridRows() - 1;
}

QModelIndex GridCellModel::cellIndex(int col, int row) const
{
    return index(row - fixedRows(), col);
}

int GridCellModel::rowCount(const QModelIndex &parent) const
{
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
        return isFooter(row) ? QString() : cell(col, row).text;
    case Qt::EditRole:
        return cell(col, row).text;
    case Qt::TextAlignmentRole:
        return int(m_grid->Columns()[col]->Alignment());
    case Qt::BackgroundRole:
        if (isFooter(row) || col < m_grid->FixedCols() || m_grid->Columns()[col]->Fixed())
            return m_grid->palette().button();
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
        return StripTags(m_grid->Columns()[section]->Header());
    QStringList lines;
    for (int r = 0; r < fixedRows() && r < gridRows(); ++r)
        lines.append(StripTags(cell(section, r).text));
    return lines.join(QLatin1Char('\n'));
}

Qt::ItemFlags GridCellModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (isFooter(index.row() + fixedRows()))
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

void GridCellModel::setText(int col, int row, const QString &text)
{
    if (!contains(col, row) || cell(col, row).text == text)
        return;
    cell(col, row).text = text;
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
    for (int r = 0; r < gridRows(); ++r)
        setReadOnly(col, r, readOnly);
}

void GridCellModel::insertGridRows(int row, int count)
{
    const bool shown = row >= fixedRows();
    if (shown)
        beginInsertRows(QModelIndex(), row - fixedRows(), row - fixedRows() + count - 1);
    m_rows.insert(m_rows.begin() + row, std::size_t(count), emptyRow());
    if (shown)
        endInsertRows();
}

void GridCellModel::removeGridRows(int row, int count)
{
    beginRemoveRows(QModelIndex(), row - fixedRows(), row - fixedRows() + count - 1);
    m_rows.erase(m_rows.begin() + row, m_rows.begin() + row + count);
    endRemoveRows();
}

void GridCellModel::appendColumn()
{
    beginInsertColumns(QModelIndex(), m_columns, m_columns);
    ++m_columns;
    for (auto &r : m_rows)
        r.resize(std::size_t(m_columns));
    endInsertColumns();
}

void GridCellModel::refreshColumn(int col)
{
    if (rowCount() > 0 && col >= 0 && col < m_columns)
        emit dataChanged(index(0, col), index(rowCount() - 1, col));
}
