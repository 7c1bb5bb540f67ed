/*
 * Collects typed values column by column into per-column buffers and a null mask, then moves them
 * into an immutable ResultTable. Every append goes through cellFor, which rejects a second value
 * for a column in the same row. The store functions then convert the value to the column's type by
 * handing it on to the store function of a type the column accepts. Each stored cell adds one
 * entry to the null mask and one slot to the storage of the column's type, so the mask's size
 * counts the cells a column holds. finishRow pads the columns a row skipped; build finishes an
 * open row, hands the buffers over and resets.
 */
#include "dataservice/ResultTableBuilder.h"

#include "dataservice/ValueText.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

ResultTableBuilder::ResultTableBuilder(const QList<FieldDef> &fields)
    : m_fields(fields)
{
    // Sets up one empty buffer per field, typed as the field; build() calls reset() again so the
    // builder can be reused.
    reset();
}

void ResultTableBuilder::reset()
{
    m_columns.clear();
    // clear() before resize() so that every ColumnBuilder starts fresh instead of keeping buffers
    // it held before.
    m_columns.resize(std::size_t(m_fields.size()));
    for (int i = 0; i < m_fields.size(); ++i)
        m_columns[std::size_t(i)].type = m_fields.at(i).type;
    m_rowCount = 0;
}

void ResultTableBuilder::reserve(qsizetype rows)
{
    // Only the storage of each column's own type is reserved; the null mask grows as cells arrive.
    for (ColumnBuilder &c : m_columns) {
        switch (c.type) {
        case FieldType::Text:
            c.text.reserve(rows);
            break;
        case FieldType::Integer:
            c.integers.reserve(std::size_t(rows));
            break;
        case FieldType::Float:
            c.floats.reserve(std::size_t(rows));
            break;
        }
    }
}

ResultTableBuilder::ColumnBuilder &ResultTableBuilder::cellFor(int column)
{
    if (column < 0 || column >= columnCount())
        throw std::out_of_range("column " + std::to_string(column) + " does not exist");
    ColumnBuilder &c = m_columns[std::size_t(column)];
    // The mask holds one entry per cell, so a size beyond the finished rows means this row already
    // has a cell: with m_rowCount 3, a mask of size 4 means the column was set in row 3.
    if (c.nulls.size() > m_rowCount)
        throw std::logic_error("column " + std::to_string(column) + " already has a value in this row");
    return c;
}

void ResultTableBuilder::appendText(int column, QStringView text)
{
    storeText(cellFor(column), text);
}

void ResultTableBuilder::appendUtf8(int column, const char *text, qsizetype bytes)
{
    ColumnBuilder &c = cellFor(column);
    // A non-text column decodes the bytes and converts them like any text; only a text column
    // takes the UTF-8 path that decodes each distinct value once.
    if (c.type != FieldType::Text) {
        storeText(c, QString::fromUtf8(text, bytes));
        return;
    }
    c.text.appendUtf8(text, bytes);
    c.nulls.append(false);
}

void ResultTableBuilder::appendInteger(int column, qint64 value)
{
    storeInteger(cellFor(column), value);
}

void ResultTableBuilder::appendFloat(int column, double value)
{
    storeFloat(cellFor(column), value);
}

void ResultTableBuilder::appendNull(int column)
{
    storeNull(cellFor(column));
}

void ResultTableBuilder::appendValue(int column, const QVariant &value)
{
    ColumnBuilder &c = cellFor(column);
    // Nulls are checked before the type switch, so a null variant of any type becomes a null cell.
    if (!value.isValid() || value.isNull()) {
        storeNull(c);
        return;
    }
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        // A bool goes in as 1 or 0.
        storeInteger(c, value.toLongLong());
        return;
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong u = value.toULongLong();
        // Unsigned values up to the qint64 maximum stay exact; a larger one, such as 2^63, is
        // stored as a float and then converted to the column's type like any other float.
        if (u <= qulonglong(std::numeric_limits<qint64>::max()))
            storeInteger(c, qint64(u));
        else
            storeFloat(c, double(u));
        return;
    }
    case QMetaType::Float:
    case QMetaType::Double:
        storeFloat(c, value.toDouble());
        return;
    default:
        // Any other type goes in by its toString() text, which a numeric column then reads as a
        // number.
        storeText(c, value.toString());
        return;
    }
}

void ResultTableBuilder::storeText(ColumnBuilder &c, QStringView text)
{
    switch (c.type) {
    case FieldType::Text:
        c.text.append(text);
        c.nulls.append(false);
        return;
    case FieldType::Integer:
        // An integer column tries integer text first; a text such as 2.75 that is a number but not
        // an integer goes through storeFloat and is rounded there, and a text that is no number
        // becomes a null.
        if (const auto i = ValueText::toInteger(text))
            storeInteger(c, *i);
        else if (const auto d = ValueText::toNumber(text))
            storeFloat(c, *d);
        else
            storeNull(c);
        return;
    case FieldType::Float:
        if (const auto d = ValueText::toNumber(text))
            storeFloat(c, *d);
        else
            storeNull(c);
        return;
    }
}

void ResultTableBuilder::storeInteger(ColumnBuilder &c, qint64 value)
{
    switch (c.type) {
    case FieldType::Text:
        // The recursion ends at once, because storeText on a text column appends directly.
        storeText(c, QString::number(value));
        return;
    case FieldType::Integer:
        c.integers.push_back(value);
        c.nulls.append(false);
        return;
    case FieldType::Float:
        storeFloat(c, double(value));
        return;
    }
}

void ResultTableBuilder::storeFloat(ColumnBuilder &c, double value)
{
    switch (c.type) {
    case FieldType::Text:
        storeText(c, ValueText::fromFloat(value));
        return;
    case FieldType::Integer:
        // When ValueText::roundToInteger gives no value, the cell becomes a null.
        if (const auto i = ValueText::roundToInteger(value))
            storeInteger(c, *i);
        else
            storeNull(c);
        return;
    case FieldType::Float:
        c.floats.push_back(value);
        c.nulls.append(false);
        return;
    }
}

void ResultTableBuilder::storeNull(ColumnBuilder &c)
{
    switch (c.type) {
    case FieldType::Text:
        // A null still takes one slot of the column's storage (empty text, 0 or 0.0), so a row
        // number indexes the storage directly and only the mask tells that the cell is null.
        c.text.append(QStringView());
        break;
    case FieldType::Integer:
        c.integers.push_back(0);
        break;
    case FieldType::Float:
        c.floats.push_back(0.0);
        break;
    }
    c.nulls.append(true);
}

namespace {

// Orders the types from narrowest to widest: integer 0, float 1, text 2. widenColumn only moves a
// column up this order.
int typeWidth(FieldType type)
{
    switch (type) {
    case FieldType::Integer: return 0;
    case FieldType::Float: return 1;
    case FieldType::Text: break;
    }
    return 2;
}

} // namespace

void ResultTableBuilder::widenColumn(int column, FieldType type)
{
    if (column < 0 || column >= columnCount())
        throw std::out_of_range("column " + std::to_string(column) + " does not exist");
    ColumnBuilder &c = m_columns[std::size_t(column)];
    if (c.type == type)
        return;
    if (typeWidth(type) < typeWidth(c.type))
        throw std::invalid_argument("column " + std::to_string(column) + " cannot be narrowed");
    // The count includes the cells of a row in progress, since the mask has one entry per stored
    // cell.
    const std::size_t count = std::size_t(c.nulls.size());
    // The integers are taken out in both branches, so a column widened from integer leaves that
    // buffer empty; for a float column this buffer is already empty.
    const std::vector<qint64> integers = c.integers.take();
    if (type == FieldType::Float) {
        c.floats.reserve(count);
        // Null slots hold 0 and become 0.0; the mask is not touched, so they stay null.
        for (const qint64 i : integers)
            c.floats.push_back(double(i));
    } else {
        const std::vector<double> floats = c.floats.take();
        c.text.reserve(qsizetype(count));
        for (std::size_t row = 0; row < count; ++row) {
            // Nulls become empty-text placeholders; c.type still holds the old type here, and that
            // decides which buffer is read.
            if (c.nulls.isNull(qsizetype(row)))
                c.text.append(QStringView());
            else if (c.type == FieldType::Integer)
                c.text.append(QString::number(integers[row]));
            else
                c.text.append(ValueText::fromFloat(floats[row]));
        }
    }
    c.type = type;
    // Updating m_fields makes build() carry the wider type, and makes the reset() after build()
    // start the next table with it too.
    m_fields[column].type = type;
}

void ResultTableBuilder::forEachDistinctText(int column, const std::function<void(QStringView)> &visit) const
{
    const ColumnBuilder &c = m_columns.at(std::size_t(column));
    if (c.type != FieldType::Text)
        return;
    // Distinct ids run from 0 to distinctCount()-1.
    for (qsizetype id = 0; id < c.text.distinctCount(); ++id)
        visit(c.text.distinctValue(quint32(id)));
}

void ResultTableBuilder::setFieldSize(int column, int size)
{
    if (column < 0 || column >= columnCount())
        throw std::out_of_range("column " + std::to_string(column) + " does not exist");
    m_fields[column].size = size;
}

bool ResultTableBuilder::rowStarted() const
{
    for (const ColumnBuilder &c : m_columns) {
        // A row counts as started as soon as any column's mask reaches past the finished rows.
        if (c.nulls.size() > m_rowCount)
            return true;
    }
    return false;
}

void ResultTableBuilder::finishRow()
{
    // Checked before any padding, so a refused row leaves the columns as they were.
    if (m_rowCount == std::numeric_limits<int>::max())
        throw std::length_error("a result table holds at most 2^31-1 rows");
    for (ColumnBuilder &c : m_columns) {
        // A column with no cell in this row gets a null, so afterwards every mask has m_rowCount+1
        // entries.
        if (c.nulls.size() == m_rowCount)
            storeNull(c);
    }
    ++m_rowCount;
}

ResultTablePtr ResultTableBuilder::build()
{
    // Finishing an open row here keeps all columns the same length in the table.
    if (rowStarted())
        finishRow();
    std::shared_ptr<ResultTable> table(new ResultTable);
    table->m_fields = m_fields;
    table->m_rowCount = m_rowCount;
    table->m_columns.reserve(m_columns.size());
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        ColumnBuilder &from = m_columns[i];
        auto column = std::make_shared<ResultTable::Column>();
        ResultTable::Column &to = *column;
        to.type = from.type;
        to.text = from.text.finish();
        to.integers = from.integers.take();
        to.floats = from.floats.take();
        from.nulls.squeeze();
        to.nulls = std::move(from.nulls);
        table->m_columns.push_back(std::move(column));
        // Names are keyed in lower case, and only the first column of a name is indexed: with
        // fields Id and ID, the key id maps to column 0.
        const QString key = m_fields.at(qsizetype(i)).name.toLower();
        if (!table->m_fieldIndex.contains(key))
            table->m_fieldIndex.insert(key, int(i));
    }
    // reset() empties the moved-from buffers and restores one buffer per field, keeping the
    // fields' current types and sizes.
    reset();
    return table;
}
