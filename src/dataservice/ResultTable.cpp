#include "dataservice/ResultTable.h"

#include "dataservice/ResultTableBuilder.h"
#include "dataservice/ValueText.h"

#include <stdexcept>

ResultTablePtr ResultTable::fromRows(const QList<FieldDef> &fields, const QList<QVariantList> &rows)
{
    ResultTableBuilder builder(fields);
    builder.reserve(rows.size());
    for (const QVariantList &row : rows) {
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
    if (!value.isValid() || value.metaType() != QMetaType::fromType<ResultTablePtr>())
        return nullptr;
    return value.value<ResultTablePtr>();
}

const FieldDef &ResultTable::field(int column) const
{
    static const FieldDef none;
    return column >= 0 && column < columnCount() ? m_fields.at(column) : none;
}

int ResultTable::fieldIndex(QStringView name) const
{
    return m_fieldIndex.value(name.toString().toLower(), -1);
}

bool ResultTable::isNull(int row, int column) const
{
    return !contains(row, column) || m_columns[std::size_t(column)].nulls.isNull(row);
}

QString ResultTable::text(int row, int column) const
{
    if (isNull(row, column))
        return QString();
    const Column &c = m_columns[std::size_t(column)];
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
    const Column &c = m_columns[std::size_t(column)];
    switch (c.type) {
    case FieldType::Integer:
        return c.integers[std::size_t(row)];
    case FieldType::Float:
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
    const Column &c = m_columns[std::size_t(column)];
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
    const Column &c = m_columns[std::size_t(column)];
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
    if (column < 0 || column >= columnCount() || m_columns[std::size_t(column)].type != FieldType::Text)
        return nullptr;
    return &m_columns[std::size_t(column)].text;
}

std::span<const qint64> ResultTable::integerColumn(int column) const
{
    if (column < 0 || column >= columnCount() || m_columns[std::size_t(column)].type != FieldType::Integer)
        return {};
    return m_columns[std::size_t(column)].integers;
}

std::span<const double> ResultTable::floatColumn(int column) const
{
    if (column < 0 || column >= columnCount() || m_columns[std::size_t(column)].type != FieldType::Float)
        return {};
    return m_columns[std::size_t(column)].floats;
}

const NullMask *ResultTable::nullMask(int column) const
{
    if (column < 0 || column >= columnCount())
        return nullptr;
    return &m_columns[std::size_t(column)].nulls;
}

qsizetype ResultTable::byteSize() const
{
    qsizetype total = qsizetype(m_columns.capacity() * sizeof(Column));
    for (const Column &c : m_columns) {
        total += c.text.byteSize() + c.nulls.byteSize();
        total += qsizetype(c.integers.capacity() * sizeof(qint64) + c.floats.capacity() * sizeof(double));
    }
    return total;
}
