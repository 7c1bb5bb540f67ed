/*
 * Presents the grid's data set to a Qt view as a table, with one model column per grid column,
 * each mapped to a field index. It follows one of two row sources. The first is a loaded result
 * table read through the data set's view, whose order may be filtered or indexed. The second is
 * the data set's editable records, addressed by record number from 1. refresh picks the table
 * source and builds the column map. setData and valuesChanged call followEditableRows to switch to
 * the records, and ask the grid for rowsMoved when the rows no longer line up. Tick cells store
 * "1" or "0".
 */
#include "ui/QueryGridModel.h"

#include "ui/AdvDBEh.h"

namespace {

// The stored values of a tick; any value other than "1" reads as unchecked.
const QString kChecked = QStringLiteral("1");
const QString kUnchecked = QStringLiteral("0");

} // namespace

QueryGridModel::QueryGridModel(QueryGridSource *source, QObject *parent) : QAbstractTableModel(parent), m_grid(source) {}

ClientDataSet *QueryGridModel::dataSet() const
{
    return m_grid ? m_grid->gridDataSet() : nullptr;
}

int QueryGridModel::rowCount(const QModelIndex &parent) const
{
    const ClientDataSet *ds = dataSet();
    // A valid parent never has rows. In editable mode the count is the record count; otherwise
    // rows exist only while the data set still holds the table captured by refresh.
    if (parent.isValid() || !ds)
        return 0;
    if (m_editableRows)
        return ds->isActive() && ds->isEditable() ? ds->recordCount() : 0;
    if (!m_table || ds->table() != m_table)
        return 0;
    return int(ds->view().rows().size());
}

int QueryGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fieldColumns.size());
}

// The table row of model row `row`, or -1 when the view has changed under
// the model and no longer has that row.
int QueryGridModel::tableRow(int row) const
{
    const ClientDataSet *ds = dataSet();
    if (!ds || !m_table || ds->table() != m_table)
        return -1;
    const std::vector<int> &rows = ds->view().rows();
    // Rows outside the view's range also give -1.
    return row >= 0 && std::size_t(row) < rows.size() ? rows[std::size_t(row)] : -1;
}

int QueryGridModel::fieldColumn(int gridColumn) const
{
    return gridColumn >= 0 && std::size_t(gridColumn) < m_fieldColumns.size() ? m_fieldColumns[std::size_t(gridColumn)]
                                                                               : -1;
}

QString QueryGridModel::cellText(int row, int column) const
{
    const int field = fieldColumn(column);
    if (field < 0)
        return QString();
    if (m_editableRows) {
        const ClientDataSet *ds = dataSet();
        if (!ds || !ds->isEditable() || field >= ds->fieldCount())
            return QString();
        // Record numbers start at 1, so model row 0 reads record 1.
        return ds->asString(row + 1, ds->fields().at(field).name);
    }
    const int tr = tableRow(row);
    return tr < 0 ? QString() : m_table->text(tr, field);
}

bool QueryGridModel::isCheckColumn(int gridColumn) const
{
    const TColumnEh *column = m_grid ? m_grid->gridColumn(gridColumn) : nullptr;
    return column && column->CheckBox();
}

QVariant QueryGridModel::data(const QModelIndex &index, int role) const
{
    if (!m_grid || !index.isValid() || std::size_t(index.column()) >= m_fieldColumns.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        // A check-box column shows its value as the tick alone.
        return isCheckColumn(index.column()) ? QString() : cellText(index.row(), index.column());
    case Qt::CheckStateRole:
        if (!isCheckColumn(index.column()))
            return {};
        // Only an exact "1" shows as ticked.
        return cellText(index.row(), index.column()) == kChecked ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        if (const TColumnEh *column = m_grid->gridColumn(index.column()))
            return QVariant::fromValue(column->Alignment());
        return {};
    case Qt::BackgroundRole:
        // The grid counts rows from 1 for its row colours.
        return m_grid->gridRowColor(index.row() + 1);
    default:
        return {};
    }
}

bool QueryGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Accepts only a change of check state on a tick column, and only while the grid allows ticks.
    if (!m_grid || !index.isValid() || role != Qt::CheckStateRole || !m_grid->gridAllowsTicks()
        || !isCheckColumn(index.column()))
        return false;
    ClientDataSet *ds = dataSet();
    const TColumnEh *column = m_grid->gridColumn(index.column());
    if (!ds || !ds->isActive() || index.row() >= rowCount())
        return false;
    const int recNo = index.row() + 1;
    // A partially checked state counts as unchecked and stores "0".
    const bool checked = Qt::CheckState(value.toInt()) == Qt::Checked;
    if (!ds->setValue(recNo, column->FieldName(), checked ? kChecked : kUnchecked))
        return false;
    // Runs before dataChanged so the view rereads the cell from whichever rows the model follows
    // after this write.
    followEditableRows();
    emit dataChanged(index, index, {Qt::CheckStateRole});
    // The grid hears of the tick only after the value is stored and the view has been told.
    m_grid->valueTicked(recNo, column->FieldName());
    return true;
}

// The first write into a loaded result makes the data set's rows editable,
// in table order. When the view showed that order already, the model goes on
// with the same rows and keeps the view's state; otherwise it starts anew.
void QueryGridModel::followEditableRows()
{
    ClientDataSet *ds = dataSet();
    if (m_editableRows || !ds || !ds->isEditable())
        return;
    // Rows line up with records only when the view was neither filtered nor indexed and the table
    // has as many rows as there are records. A filtered view showing 10 of 50 rows fails this
    // check, and the grid is asked to read everything again.
    if (!(m_tableOrder && m_table && m_table->rowCount() == ds->recordCount())) {
        m_grid->rowsMoved(); // the rows moved: everything is read anew
        return;
    }
    // From here model row r reads record r + 1, and each column is looked up again by field name
    // in the data set.
    m_table = nullptr;
    m_editableRows = true;
    for (int c = 0; c < int(m_fieldColumns.size()); ++c)
        m_fieldColumns[std::size_t(c)] = ds->fieldIndex(m_grid->gridColumn(c)->FieldName());
}

QVariant QueryGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (m_grid && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        if (const TColumnEh *column = m_grid->gridColumn(section))
            return column->TitleCaption();
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags QueryGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // No editable flag is set; the only change a view can make is the tick, through setData.
    if (m_grid && m_grid->gridAllowsTicks() && isCheckColumn(index.column()))
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

void QueryGridModel::refresh()
{
    // Reads m_grid without a check, so it needs an attached grid. All state changes inside the
    // reset bracket, so the view never pairs the old column map with new rows.
    beginResetModel();
    m_table = nullptr;
    m_editableRows = false;
    m_tableOrder = false;
    if (ClientDataSet *ds = m_grid->gridDataSet(); ds && ds->isActive()) {
        ds->view(); // rows being edited become a result table first
        m_table = ds->table();
        // View order equals table order only when there is no filter and no index;
        // followEditableRows depends on this flag.
        m_tableOrder = !ds->isFiltered() && ds->indexName().isEmpty();
    }
    // Columns whose field the table lacks map to -1 and show empty cells; so does every column
    // when no data set is active.
    m_fieldColumns.assign(std::size_t(m_grid->gridColumnCount()), -1);
    if (m_table)
        for (int c = 0; c < m_grid->gridColumnCount(); ++c)
            m_fieldColumns[std::size_t(c)] = m_table->fieldIndex(m_grid->gridColumn(c)->FieldName());
    endResetModel();
}

void QueryGridModel::refreshColumn(int column)
{
    if (column < 0 || std::size_t(column) >= m_fieldColumns.size())
        return;
    const QString name = m_grid->gridColumn(column)->FieldName();
    const ClientDataSet *ds = dataSet();
    m_fieldColumns[std::size_t(column)] =
        m_editableRows ? (ds ? ds->fieldIndex(name) : -1) : (m_table ? m_table->fieldIndex(name) : -1);
    // The range ends at row 0 even when there are no rows.
    emit dataChanged(index(0, column), index(std::max(0, rowCount() - 1), column));
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void QueryGridModel::valuesChanged()
{
    if (!m_grid)
        return;
    const ClientDataSet *ds = dataSet();
    // A new table is assumed when the editable records are gone, or when the table changed and the
    // data set did not become editable. A change to editable is left to followEditableRows below.
    if ((m_editableRows && ds && !ds->isEditable()) || (!m_editableRows && ds && ds->table() != m_table
                                                        && !ds->isEditable())) {
        m_grid->rowsMoved(); // a new table came under the model
        return;
    }
    followEditableRows();
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void QueryGridModel::detach()
{
    // After the reset the model has no columns, and with no grid it has no rows; the methods that
    // check m_grid then return at once.
    beginResetModel();
    m_grid = nullptr;
    m_table = nullptr;
    m_editableRows = false;
    m_fieldColumns.clear();
    endResetModel();
}
