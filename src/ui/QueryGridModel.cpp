#include "ui/QueryGridModel.h"

#include "ui/AdvDBEh.h"

QueryGridModel::QueryGridModel(TAdvDBGridEh *grid) : QAbstractTableModel(grid), m_grid(grid) {}

int QueryGridModel::rowCount(const QModelIndex &parent) const
{
    ClientDataSet *dataSet = m_grid ? m_grid->DataSet() : nullptr;
    if (parent.isValid() || !m_table || !dataSet || dataSet->table() != m_table)
        return 0;
    return int(dataSet->view().rows().size());
}

int QueryGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fieldColumns.size());
}

// The table row of model row `row`, or -1 when the view has changed under
// the model and no longer has that row.
int QueryGridModel::tableRow(int row) const
{
    ClientDataSet *dataSet = m_grid ? m_grid->DataSet() : nullptr;
    if (!dataSet || !m_table || dataSet->table() != m_table)
        return -1;
    const std::vector<int> &rows = dataSet->view().rows();
    return row >= 0 && std::size_t(row) < rows.size() ? rows[std::size_t(row)] : -1;
}

QVariant QueryGridModel::data(const QModelIndex &index, int role) const
{
    if (!m_grid || !index.isValid() || std::size_t(index.column()) >= m_fieldColumns.size())
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        const int row = tableRow(index.row());
        const int column = m_fieldColumns[std::size_t(index.column())];
        return row < 0 || column < 0 ? QString() : m_table->text(row, column);
    }
    case Qt::TextAlignmentRole:
        if (const TColumnEh *column = m_grid->Column(index.column()))
            return QVariant::fromValue(column->Alignment());
        return {};
    case Qt::BackgroundRole:
        return m_grid->RowColor(index.row() + 1);
    default:
        return {};
    }
}

QVariant QueryGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (m_grid && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        if (const TColumnEh *column = m_grid->Column(section))
            return column->TitleCaption();
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags QueryGridModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void QueryGridModel::refresh()
{
    beginResetModel();
    m_table = nullptr;
    if (ClientDataSet *dataSet = m_grid->DataSet(); dataSet && dataSet->isActive()) {
        dataSet->view(); // rows being edited become a result table first
        m_table = dataSet->table();
    }
    m_fieldColumns.assign(std::size_t(m_grid->ColumnCount()), -1);
    if (m_table)
        for (int c = 0; c < m_grid->ColumnCount(); ++c)
            m_fieldColumns[std::size_t(c)] = m_table->fieldIndex(m_grid->Column(c)->FieldName());
    endResetModel();
}

void QueryGridModel::refreshColumn(int column)
{
    if (column < 0 || std::size_t(column) >= m_fieldColumns.size())
        return;
    m_fieldColumns[std::size_t(column)] = m_table ? m_table->fieldIndex(m_grid->Column(column)->FieldName()) : -1;
    emit dataChanged(index(0, column), index(std::max(0, rowCount() - 1), column));
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void QueryGridModel::detach()
{
    beginResetModel();
    m_grid = nullptr;
    m_table = nullptr;
    m_fieldColumns.clear();
    endResetModel();
}
