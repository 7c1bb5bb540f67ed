/*
 * Reads and writes go through storageRow, which turns a 1-based record number into a storage
 * index: a row of the shared result table through the view's mapping, or an index into the
 * editable rows. Each reader branches on m_table, reading typed cells from the table or QVariants
 * from m_rows. Writes, inserts and deletes call makeEditable to copy the table into m_rows first,
 * while filter and index operations call makeTable to rebuild a table from m_rows, so the two
 * forms never hold data at once. m_fields and m_index describe both forms and change only through
 * setFields.
 */
#include "dataservice/ClientDataSet.h"

#include "common/GbkText.h"
#include "dataservice/ValueText.h"

#include <algorithm>
#include <cmath>

namespace {

// Floats read as text the way the original table showed them: up to 15
// significant digits, whole numbers without a decimal part.
QString floatText(double value)
{
    return QString::number(value, 'g', 15);
}

// A float cut towards zero; 0 when it does not fit.
qint64 truncated(double value)
{
    // Doubles outside [-2^63, 2^63), NaN and infinities map to 0, while -2^63 itself converts
    // exactly. Example: -3.7 gives -3 and 1e19 gives 0.
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (!std::isfinite(value) || value >= limit || value < -limit)
        return 0;
    return qint64(value);
}

} // namespace

bool ClientDataSet::loadPacket(const QVariant &packet)
{
    ResultTablePtr table = DataPacket::toTable(packet);
    if (!table)
        return false;
    // Fields and the name index are replaced before the table goes in. m_table is set before the
    // view receives the table, so a FilterError raised by the view afterwards still leaves the new
    // table installed.
    setFields(table->fields());
    m_rows.clear();
    m_table = table;
    m_view.setTable(std::move(table));
    return true;
}

QVariant ClientDataSet::toPacket() const
{
    // Editable rows are packed from m_fields and m_rows. A loaded table goes out whole, ignoring
    // the view's filter and order.
    return m_table ? DataPacket::fromTable(m_table) : DataPacket::make(m_fields, m_rows);
}

void ClientDataSet::setFields(const QList<FieldDef> &fields)
{
    m_fields = fields;
    m_index.clear();
    for (int i = 0; i < m_fields.size(); ++i) {
        // Keys are stored in lower case so that fieldIndex can match any letter case. Example:
        // fields Code and CODE both key as "code", which maps to column 0.
        const QString key = m_fields.at(i).name.toLower();
        if (!m_index.contains(key)) // of two columns with one name, the first is found
            m_index.insert(key, i);
    }
}

void ClientDataSet::defineFields(const QList<FieldDef> &fields)
{
    // The rows are dropped first so that no loaded table, whose columns would not match the new
    // fields, is left behind. With m_table null, the set is editable.
    clearRows();
    setFields(fields);
}

void ClientDataSet::clearRows()
{
    m_table.reset();
    m_view.setTable(nullptr);
    // The view loses its table, so its filter switch is turned off as well; the filter text and
    // the index definitions stay in the view.
    m_view.setFiltered(false);
    m_rows.clear();
}

void ClientDataSet::makeEditable()
{
    if (!m_table)
        return;
    // Keeps the shared table alive across clearRows, which drops both m_table and the view's hold
    // on it.
    const ResultTablePtr table = m_table;
    clearRows();
    m_rows.reserve(table->rowCount());
    // Copies every stored row in table order, not view order, so a storage index found through the
    // view before the call still names the same row afterwards.
    for (int row = 0; row < table->rowCount(); ++row) {
        QVariantList values;
        values.reserve(table->columnCount());
        for (int column = 0; column < table->columnCount(); ++column)
            values.append(table->value(row, column));
        m_rows.append(std::move(values));
    }
}

void ClientDataSet::makeTable()
{
    if (m_table)
        return;
    // Rebuilds a table from the editable rows and hands it to the view, so its filter and index
    // definitions apply again. m_rows is emptied because the table now holds the data.
    m_table = ResultTable::fromRows(m_fields, m_rows);
    m_rows.clear();
    m_view.setTable(m_table);
}

int ClientDataSet::fieldIndex(const QString &name) const
{
    // Names are mostly asked as they are stored (lower case): no copy then.
    const auto exact = m_index.constFind(name);
    return exact != m_index.cend() ? exact.value() : m_index.value(name.toLower(), -1);
}

int ClientDataSet::recordCount() const
{
    return m_table ? m_view.recordCount() : int(m_rows.size());
}

int ClientDataSet::storageRow(int recNo) const
{
    // With a table, the view maps the record through its filter and current index; editable rows
    // map directly. Example: with 5 editable rows, record 3 is index 2, and records 0 and 6 give
    // -1.
    if (m_table)
        return m_view.rowAt(recNo);
    return recNo >= 1 && recNo <= m_rows.size() ? recNo - 1 : -1;
}

QVariant ClientDataSet::value(int recNo, const QString &field) const
{
    const int column = fieldIndex(field);
    const int row = storageRow(recNo);
    if (column < 0 || row < 0)
        return QVariant();
    // For editable rows, QList::value gives an invalid QVariant when a row holds fewer values than
    // the column index needs.
    return m_table ? m_table->value(row, column) : m_rows.at(row).value(column);
}

QString ClientDataSet::tableText(int row, int column) const
{
    // A null cell reads as an empty text whatever the column type. Numbers are formatted here so
    // that a table and editable rows show a value the same way.
    if (m_table->isNull(row, column))
        return QString();
    switch (m_table->field(column).type) {
    case FieldType::Integer: return QString::number(m_table->integer(row, column));
    case FieldType::Float: return floatText(m_table->real(row, column));
    case FieldType::Text: break;
    }
    return m_table->text(row, column);
}

qint64 ClientDataSet::tableInteger(int row, int column) const
{
    if (m_table->isNull(row, column))
        return 0;
    switch (m_table->field(column).type) {
    case FieldType::Integer: return m_table->integer(row, column);
    case FieldType::Float: return truncated(m_table->real(row, column));
    case FieldType::Text: break;
    }
    // Text cells are parsed by ValueText::toInteger; text that yields no integer reads as 0.
    return ValueText::toInteger(m_table->textColumn(column)->valueAt(row)).value_or(0);
}

double ClientDataSet::tableFloat(int row, int column) const
{
    if (m_table->isNull(row, column))
        return 0.0;
    if (m_table->field(column).type != FieldType::Text)
        return m_table->real(row, column);
    return m_table->textColumn(column)->valueAt(row).toDouble();
}

QString ClientDataSet::asString(int recNo, const QString &field) const
{
    return asString(recNo, fieldIndex(field));
}

QString ClientDataSet::asString(int recNo, int column) const
{
    const int row = storageRow(recNo);
    // The bounds are checked here because callers pass column indexes directly, unlike the name
    // overload, where fieldIndex yields -1 at worst.
    if (column < 0 || column >= fieldCount() || row < 0)
        return QString();
    if (m_table)
        return tableText(row, column);
    const QVariant v = m_rows.at(row).value(column);
    // Editable doubles get the same 15-digit text as table floats, so a value reads the same
    // before and after an edit.
    if (v.typeId() == QMetaType::Double)
        return floatText(v.toDouble());
    return v.toString();
}

qint64 ClientDataSet::asInteger(int recNo, const QString &field) const
{
    const int column = fieldIndex(field);
    const int row = storageRow(recNo);
    // The typed table path avoids building a QVariant. Editable rows, or an unknown field or
    // record, fall back to value(), where an invalid QVariant becomes empty text and reads as 0
    // when no integer is found.
    if (column >= 0 && row >= 0 && m_table)
        return tableInteger(row, column);
    const QVariant v = value(recNo, field);
    if (v.typeId() == QMetaType::Double)
        return truncated(v.toDouble());
    return ValueText::toInteger(v.toString()).value_or(0);
}

double ClientDataSet::asFloat(int recNo, const QString &field) const
{
    const int column = fieldIndex(field);
    const int row = storageRow(recNo);
    if (column >= 0 && row >= 0 && m_table)
        return tableFloat(row, column);
    // Editable values are converted through their text; text that is not a number reads as 0.
    return value(recNo, field).toString().toDouble();
}

QVariantList ClientDataSet::row(int recNo) const
{
    const int row = storageRow(recNo);
    if (row < 0)
        return {};
    // Editable rows are returned as stored, while table rows are built cell by cell with value().
    if (!m_table)
        return m_rows.at(row);
    QVariantList values;
    values.reserve(m_table->columnCount());
    for (int column = 0; column < m_table->columnCount(); ++column)
        values.append(m_table->value(row, column));
    return values;
}

QVariant ClientDataSet::stored(int column, const QVariant &value) const
{
    const FieldDef &f = m_fields.at(column);
    // Only non-null text is cut, and only when the field has a positive size; GbkTruncate does the
    // cutting to f.size. Numbers and nulls are stored as given.
    if (f.type == FieldType::Text && f.size > 0 && !value.isNull())
        return GbkTruncate(value.toString(), f.size);
    return value;
}

bool ClientDataSet::setValue(int recNo, const QString &field, const QVariant &value)
{
    return setValue(recNo, fieldIndex(field), value);
}

bool ClientDataSet::setValue(int recNo, int column, const QVariant &value)
{
    // All checks come before makeEditable, so a failed write never turns a loaded table into
    // editable rows.
    if (column >= m_fields.size())
        return false;
    const int row = storageRow(recNo);
    if (column < 0 || row < 0)
        return false;
    makeEditable(); // editable rows are in table order: `row` stays the same row
    QVariantList &values = m_rows[row];
    // Pads a row shorter than the field list so that the column index is in range.
    values.resize(m_fields.size());
    values[column] = stored(column, value);
    return true;
}

int ClientDataSet::appendRecord()
{
    makeEditable();
    // The new record is last in storage order, and with no filter on editable rows its number
    // equals the row count.
    m_rows.append(QVariantList(m_fields.size()));
    return int(m_rows.size());
}

int ClientDataSet::insertRecord(int recNo)
{
    const int count = recordCount();
    // Record numbers outside 1..count+1 are clamped, and the storage index is found before
    // makeEditable while the view can still map it. Example: with 4 records, recNo 9 becomes 5,
    // which inserts after the last stored row; recNo 0 becomes 1.
    const int before = std::clamp(recNo, 1, count + 1);
    // Past the last record, the insert goes after the last stored row, counting rows hidden by a
    // filter, so the returned number is that position in the editable rows.
    const int at = before <= count ? storageRow(before) : int(m_table ? m_table->rowCount() : m_rows.size());
    makeEditable();
    m_rows.insert(at, QVariantList(m_fields.size()));
    return at + 1;
}

bool ClientDataSet::deleteRecord(int recNo)
{
    // The storage row is looked up through the view before makeEditable drops the view's mapping.
    const int row = storageRow(recNo);
    if (row < 0)
        return false;
    makeEditable();
    m_rows.removeAt(row);
    return true;
}

void ClientDataSet::setFilterText(const QString &text)
{
    // Filtering and indexes work only over a result table, so editable rows are made into a table
    // first; the index calls below do the same.
    makeTable();
    m_view.setFilterText(text);
}

void ClientDataSet::setFiltered(bool on)
{
    makeTable();
    m_view.setFiltered(on);
}

void ClientDataSet::addIndex(const QString &name, const QString &fields, const QString &descendingFields,
                             bool caseInsensitive)
{
    makeTable();
    m_view.addIndex(name, fields, descendingFields, caseInsensitive);
}

void ClientDataSet::deleteIndex(const QString &name)
{
    makeTable();
    m_view.deleteIndex(name);
}

void ClientDataSet::setIndexName(const QString &name)
{
    makeTable();
    m_view.setCurrentIndex(name);
}

TableView &ClientDataSet::view()
{
    // The view is handed out with a table behind it; the const overload does no conversion.
    makeTable();
    return m_view;
}
