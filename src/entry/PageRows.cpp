/*
 * Implements the rows of one entry page as a Qt table model. m_cells holds one string list per
 * data row, followed by the footer, and grid row r maps to model row r - 1 because grid row 0 is
 * the header. Cell writes through setCell and clearRow tell views at once; inside a bulk change
 * they only mark that something changed, and endBulkChange then announces the whole table once.
 * insertRows and removeRows keep the footer last and keep at least one data row. RowCursor stands
 * in for a view by recording each requested move as text.
 */
#include "entry/PageRows.h"

#include <algorithm>

void RowCursor::moveToEditableCol(int c)
{
    moves.append(QStringLiteral("col%1").arg(c));
    col = c;
}

void RowCursor::nextEditableCell(int startCol)
{
    // Only records the request: row and col stay as they were.
    moves.append(QStringLiteral("next%1").arg(startCol));
}

// A negative column count is clamped to zero. m_cells starts with two entries, so dataRows() is 1
// and footerRow() is 2.
PageRows::PageRows(int columns, const QList<FieldDef> &recordFields, QObject *parent)
    : QAbstractTableModel(parent), m_columns(std::max(columns, 0)), m_records(recordFields),
      m_cells(2, QStringList(m_columns, QString())) // one data row and the footer
{
}

QString PageRows::cell(int col, int row) const
{
    // Grid row r lives at m_cells[r - 1]. holds() also admits the footer, so cell(c, dataRows() +
    // 1) reads the footer text.
    return holds(col, row) ? m_cells[std::size_t(row - 1)].at(col) : QString();
}

void PageRows::setCell(int col, int row, const QString &text)
{
    // Writing the same text again emits nothing, so a view is not repainted for an edit that
    // changes nothing.
    if (!holds(col, row) || at(col, row) == text)
        return;
    at(col, row) = text;
    changed(col, row);
}

void PageRows::clearRow(int row)
{
    if (!holds(0, row))
        return;
    m_cells[std::size_t(row - 1)].fill(QString());
    changedRow(row);
}

void PageRows::appendRow()
{
    // Inserting at model row dataRows() puts the new row just before the footer. For example, with
    // 3 data rows the footer moves from m_cells[3] to m_cells[4].
    insertRows(dataRows(), 1);
}

void PageRows::removeRow(int row)
{
    if (isDataRow(row))
        removeRows(row - 1, 1);
}

void PageRows::setDataRows(int rows)
{
    // A count below one becomes one, because removeRows refuses to drop the last data row. With 5
    // rows shown and rows = 2, model rows 2 to 4 (grid rows 3 to 5) are removed.
    rows = std::max(rows, 1);
    if (rows > dataRows())
        insertRows(dataRows(), rows - dataRows());
    else if (rows < dataRows())
        removeRows(rows, dataRows() - rows);
}

int PageRows::lastUsedRow() const
{
    // Rows at or below the record count are used whatever they show; above it, the highest row
    // with any non-empty cell wins. For example, with 2 records, 5 data rows and text only in row
    // 4, the result is 4; with no texts it is min(2, 5) = 2.
    for (int row = dataRows(); row > m_records.recordCount(); --row) {
        const QStringList &texts = m_cells[std::size_t(row - 1)];
        if (std::any_of(texts.begin(), texts.end(), [](const QString &t) { return !t.isEmpty(); }))
            return row;
    }
    return std::min(m_records.recordCount(), dataRows());
}

void PageRows::changed(int col, int row)
{
    if (m_bulkDepth > 0) {
        m_bulkChanged = true;
        return;
    }
    const QModelIndex i = index(row - 1, col);
    emit dataChanged(i, i);
}

void PageRows::changedRow(int row)
{
    if (m_bulkDepth > 0) {
        m_bulkChanged = true;
        return;
    }
    if (m_columns > 0)
        emit dataChanged(index(row - 1, 0), index(row - 1, m_columns - 1));
}

void PageRows::endBulkChange()
{
    // Only the outermost end emits, and only when a change was marked; an end at depth zero does
    // nothing. The single signal spans every row, footer included.
    if (m_bulkDepth == 0 || --m_bulkDepth > 0 || !m_bulkChanged)
        return;
    m_bulkChanged = false;
    if (m_columns > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, m_columns - 1));
}

int PageRows::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_cells.size());
}

int PageRows::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant PageRows::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return cell(index.column(), index.row() + 1);
}

bool PageRows::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !holds(index.column(), index.row() + 1))
        return false;
    setCell(index.column(), index.row() + 1, value.toString());
    return true;
}

Qt::ItemFlags PageRows::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The footer is shown but offers no selection or editor.
    if (index.row() + 1 == footerRow())
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool PageRows::insertRows(int row, int count, const QModelIndex &parent)
{
    // The footer stays the last row.
    if (parent.isValid() || count <= 0 || row < 0 || row > dataRows())
        return false;
    // row may be dataRows(), the footer's index, so the footer is pushed down rather than
    // replaced.
    beginInsertRows(QModelIndex(), row, row + count - 1);
    m_cells.insert(m_cells.begin() + row, std::size_t(count), QStringList(m_columns, QString()));
    endInsertRows();
    return true;
}

bool PageRows::removeRows(int row, int count, const QModelIndex &parent)
{
    // Neither the footer nor the last data row goes.
    if (parent.isValid() || row < 0 || count <= 0 || row + count > dataRows() || dataRows() - count < 1)
        return false;
    // The check above keeps at least one data row: with a single data row, every removal is
    // refused.
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    m_cells.erase(m_cells.begin() + row, m_cells.begin() + row + count);
    endRemoveRows();
    return true;
}
