#include "service/ResultPacket.h"

#include "common/GbkText.h"
#include "dataservice/DataPacket.h"
#include "service/SchemaModel.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

constexpr int kDefaultTextSize = 255;

bool isIntegerType(int typeId)
{
    return typeId == QMetaType::Int || typeId == QMetaType::LongLong || typeId == QMetaType::UInt
        || typeId == QMetaType::ULongLong || typeId == QMetaType::Bool;
}

enum class Kind { Unknown, Integer, Float, Text };

Kind kindOfType(int typeId)
{
    if (isIntegerType(typeId))
        return Kind::Integer;
    if (typeId == QMetaType::Double)
        return Kind::Float;
    return typeId == QMetaType::UnknownType ? Kind::Unknown : Kind::Text;
}

// The narrowest kind that holds both: integers widen to reals, anything mixed with text is text.
Kind widen(Kind a, Kind b)
{
    if (a == Kind::Unknown || a == b)
        return b;
    if (a == Kind::Text || b == Kind::Text)
        return Kind::Text;
    return Kind::Float;
}

// The engine reports a column's declared type, or for an expression the type
// of its first value; the values themselves settle what the column holds.
FieldType columnType(const QSqlField &field, const QList<QVariantList> &rows, int column)
{
    Kind kind = kindOfType(field.metaType().id());
    for (const QVariantList &row : rows) {
        const QVariant &v = row.at(column);
        if (!v.isNull())
            kind = widen(kind, kindOfType(v.typeId()));
    }
    switch (kind) {
    case Kind::Integer: return FieldType::Integer;
    case Kind::Float: return FieldType::Float;
    case Kind::Unknown:
    case Kind::Text: break;
    }
    return FieldType::Text;
}

// The declared width of a column of that name, widened to the longest value.
int textSize(const QString &name, const QList<QVariantList> &rows, int column)
{
    const int declared = SchemaTextSize(name);
    int size = declared > 0 ? declared : kDefaultTextSize;
    for (const QVariantList &row : rows) {
        const QVariant &v = row.at(column);
        if (!v.isNull())
            size = std::max(size, GbkLength(v.toString()));
    }
    return size;
}

} // namespace

QVariant ResultPacketFromQuery(QSqlQuery &query, int *rowCount)
{
    const QSqlRecord record = query.record();
    const int columns = record.count();
    QList<QVariantList> rows;
    while (query.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            const QVariant v = query.value(c);
            row.append(v.isNull() ? QVariant() : v);
        }
        rows.append(std::move(row));
    }
    QList<FieldDef> fields;
    for (int c = 0; c < columns; ++c) {
        const QSqlField field = record.field(c);
        const FieldType type = columnType(field, rows, c);
        fields.append(FieldDef{field.name(), type, type == FieldType::Text ? textSize(field.name(), rows, c) : 0});
    }
    if (rowCount)
        *rowCount = int(rows.size());
    return DataPacket::make(fields, rows);
}
