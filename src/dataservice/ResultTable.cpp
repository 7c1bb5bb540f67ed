/*
 * Implements ResultTable's column storage: each column holds a null mask and integer, float or
 * text storage. The cell readers check isNull first, so a null or out-of-range cell reads as empty
 * text, 0 or an invalid QVariant. fromRows fills a table through ResultTableBuilder; selectFields
 * makes a new table that shares the source's column objects; toVariant and fromVariant carry a
 * table through QVariant.
 */
#include "dataservice/ResultTable.h"

#include "dataservice/ResultTableBuilder.h"
#include "dataservice/ValueText.h"

#include <stdexcept>

ResultTablePtr ResultTable::fromRows(const QList<FieldDef> &fields, const QList<QVariantList> &rows)
{
    ResultTableBuilder builder(fields);
    builder.reserve(rows.size());
    for (const QVariantList &row : rows) {
        // A row longer than the field list throws; a shorter one appends only its own values
        // before finishRow closes the row.
        if (row.size() > fields.size())
            throw std::invalid_argument("a row has more values than the table has fields");
        for (int column = 0; column < row.size(); ++column)
            builder.appendValue(column, row.at(column));
        builder.finishRow();
    }
    return builder.build();
}

// The host program and the module each link this library statically, so each
// has its own metatype record for ResultTablePtr. Qt gives records of one type
// name one id, and QMetaType compares by id: a table made on one side of the
// library border reads on the other. The side that makes a table registers
// its record first, so the id never rests on the record of a library that
// may be unloaded later.
QVariant ResultTable::toVariant(ResultTablePtr table)
{
    qRegisterMetaType<ResultTablePtr>();
    return QVariant::fromValue(std::move(table));
}

ResultTablePtr ResultTable::fromVariant(const QVariant &value)
{
    // Any variant not holding a ResultTablePtr, an invalid one included, yields null.
    if (!value.isValid() || value.metaType() != QMetaType::fromType<ResultTablePtr>())
        return nullptr;
    return value.value<ResultTablePtr>();
}

ResultTablePtr ResultTable::selectFields(const ResultTablePtr &source, const QList<FieldDef> &fields)
{
    std::shared_ptr<ResultTable> table(new ResultTable);
    // A null source gives zero rows and placeholder columns only.
    table->m_rowCount = source ? source->m_rowCount : 0;
    for (const FieldDef &wanted : fields) {
        const int from = source ? source->fieldIndex(wanted.name) : -1;
        FieldDef def = wanted;
        if (from >= 0) {
            // A found column is shared, not copied, and its stored type replaces the requested
            // one.
            def.type = source->m_columns[std::size_t(from)]->type;
            table->m_columns.push_back(source->m_columns[std::size_t(from)]);
        } else {
            // A missing field gets an all-null column of the requested type, zero-filled or empty
            // text, so every column has m_rowCount entries; any type but Integer and Float is
            // stored as text.
            auto nulls = std::make_shared<Column>();
            nulls->type = wanted.type;
            for (int row = 0; row < table->m_rowCount; ++row)
                nulls->nulls.append(true);
            if (wanted.type == FieldType::Integer)
                nulls->integers.assign(std::size_t(table->m_rowCount), 0);
            else if (wanted.type == FieldType::Float)
                nulls->floats.assign(std::size_t(table->m_rowCount), 0.0);
            else {
                TextColumnBuilder empty;
                empty.reserve(table->m_rowCount);
                for (int row = 0; row < table->m_rowCount; ++row)
                    empty.append(QStringView());
                nulls->text = empty.finish();
            }
            table->m_columns.push_back(std::move(nulls));
        }
        // Keys are lower case to match fieldIndex; with duplicate names the first keeps the
        // lookup, later ones stay reachable only by position.
        const QString key = def.name.toLower();
        if (!table->m_fieldIndex.contains(key))
            table->m_fieldIndex.insert(key, int(table->m_fields.size()));
        table->m_fields.append(def);
    }
    return table;
}

const FieldDef &ResultTable::field(int column) const
{
    static const FieldDef none;
    // An out-of-range column gets a static default FieldDef, so the returned reference stays
    // valid.
    return column >= 0 && column < columnCount() ? m_fields.at(column) : none;
}

int ResultTable::fieldIndex(QStringView name) const
{
    return m_fieldIndex.value(name.toString().toLower(), -1);
}

bool ResultTable::isNull(int row, int column) const
{
    // A cell that contains rejects counts as null, which guards the col() indexing in the readers
    // below.
    return !contains(row, column) || col(column).nulls.isNull(row);
}

QString ResultTable::text(int row, int column) const
{
    if (isNull(row, column))
        return QString();
    const Column &c = col(column);
    switch (c.type) {
    case FieldType::Integer:
        return QString::number(c.integers[std::size_t(row)]);
    case FieldType::Float:
        return ValueText::fromFloat(c.floats[std::size_t(row)]);
    case FieldType::Text:
        break;
    }
    return c.text.valueAt(row).toString();
}

qint64 ResultTable::integer(int row, int column) const
{
    if (isNull(row, column))
        return 0;
    const Column &c = col(column);
    switch (c.type) {
    case FieldType::Integer:
        return c.integers[std::size_t(row)];
    case FieldType::Float:
        // A float is rounded, and a text parsed, giving 0 when no integer results.
        return ValueText::roundToInteger(c.floats[std::size_t(row)]).value_or(0);
    case FieldType::Text:
        break;
    }
    return ValueText::toInteger(c.text.valueAt(row)).value_or(0);
}

double ResultTable::real(int row, int column) const
{
    if (isNull(row, column))
        return 0.0;
    const Column &c = col(column);
    switch (c.type) {
    case FieldType::Integer:
        return double(c.integers[std::size_t(row)]);
    case FieldType::Float:
        return c.floats[std::size_t(row)];
    case FieldType::Text:
        break;
    }
    return ValueText::toNumber(c.text.valueAt(row)).value_or(0.0);
}

QVariant ResultTable::value(int row, int column) const
{
    if (isNull(row, column))
        return QVariant();
    const Column &c = col(column);
    switch (c.type) {
    case FieldType::Integer:
        return QVariant::fromValue(c.integers[std::size_t(row)]);
    case FieldType::Float:
        return QVariant::fromValue(c.floats[std::size_t(row)]);
    case FieldType::Text:
        break;
    }
    return QVariant(c.text.valueAt(row).toString());
}

const TextColumn *ResultTable::textColumn(int column) const
{
    // Null for an out-of-range column or one of another type; integerColumn and floatColumn return
    // an empty span in the same cases.
    if (column < 0 || column >= columnCount() || col(column).type != FieldType::Text)
        return nullptr;
    return &col(column).text;
}

std::span<const qint64> ResultTable::integerColumn(int column) const
{
    if (column < 0 || column >= columnCount() || col(column).type != FieldType::Integer)
        return {};
    return col(column).integers;
}

std::span<const double> ResultTable::floatColumn(int column) const
{
    if (column < 0 || column >= columnCount() || col(column).type != FieldType::Float)
        return {};
    return col(column).floats;
}

const NullMask *ResultTable::nullMask(int column) const
{
    if (column < 0 || column >= columnCount())
        return nullptr;
    return &col(column).nulls;
}

qsizetype ResultTable::byteSize() const
{
    // Sums capacities; a column shared with another table through selectFields counts in each.
    qsizetype total = qsizetype(m_columns.capacity() * sizeof(m_columns.front()));
    for (const auto &column : m_columns) {
        const Column &c = *column;
        total += c.text.byteSize() + c.nulls.byteSize();
        total += qsizetype(c.integers.capacity() * sizeof(qint64) + c.floats.capacity() * sizeof(double));
    }
    return total;
}
