/*
 * Converts between the two packet forms and ResultTable. make() builds a rows packet as a
 * QVariantMap of field maps and row lists. fromTable() and the table checks go through
 * ResultTable's own variant wrapping. toTable() and read() accept either form and try the table
 * form first. A rows packet is recognised by its marker key alone, and the helpers that read it
 * are declared up front and defined at the end of the file.
 */
#include "dataservice/DataPacket.h"

#include <QVariantMap>

namespace {
// Only the presence of this key marks a rows packet; its value is never read.
const QString kMarker = QStringLiteral("goodsback.packet");
const QString kFields = QStringLiteral("fields");
const QString kRows = QStringLiteral("rows");

bool isRowsPacket(const QVariant &value);
bool readRows(const QVariant &value, QList<FieldDef> *fields, QList<QVariantList> *rows);
} // namespace

namespace DataPacket {

QString typeName(FieldType type)
{
    // Text, and any value outside the listed enumerators, leaves the switch and is named "text".
    switch (type) {
    case FieldType::Integer: return QStringLiteral("integer");
    case FieldType::Float: return QStringLiteral("float");
    case FieldType::Text: break;
    }
    return QStringLiteral("text");
}

FieldType typeFromName(const QString &name)
{
    // Names match exactly and case-sensitively, so "Integer", an empty name or any unknown name
    // becomes Text.
    if (name == QLatin1String("integer"))
        return FieldType::Integer;
    if (name == QLatin1String("float"))
        return FieldType::Float;
    return FieldType::Text;
}

QVariant make(const QList<FieldDef> &fields, const QList<QVariantList> &rows)
{
    QVariantList fieldList;
    for (const FieldDef &f : fields)
        fieldList.append(QVariantMap{{QStringLiteral("name"), f.name},
                                     {QStringLiteral("type"), typeName(f.type)},
                                     {QStringLiteral("size"), f.size}});
    QVariantList rowList;
    rowList.reserve(rows.size());
    for (const QVariantList &r : rows)
        rowList.append(QVariant(r));
    return QVariantMap{{kMarker, true}, {kFields, fieldList}, {kRows, rowList}};
}

QVariant fromTable(ResultTablePtr table)
{
    return table ? ResultTable::toVariant(std::move(table)) : QVariant();
}

bool isTablePacket(const QVariant &value)
{
    return ResultTable::fromVariant(value) != nullptr;
}

bool isPacket(const QVariant &value)
{
    return isRowsPacket(value) || isTablePacket(value);
}

ResultTablePtr toTable(const QVariant &value)
{
    // A table packet is handed back as the same shared table.
    if (ResultTablePtr table = ResultTable::fromVariant(value))
        return table;
    QList<FieldDef> fields;
    QList<QVariantList> rows;
    if (!readRows(value, &fields, &rows))
        return nullptr;
    // Extra values past the last field are cut off; a row shorter than the fields reaches fromRows
    // as it is.
    for (QVariantList &row : rows) {
        if (row.size() > fields.size())
            row.resize(fields.size());
    }
    return ResultTable::fromRows(fields, rows);
}

bool read(const QVariant &value, QList<FieldDef> *fields, QList<QVariantList> *rows)
{
    const ResultTablePtr table = ResultTable::fromVariant(value);
    // Not a table, so the rows form is tried; on false neither output has been touched.
    if (!table)
        return readRows(value, fields, rows);
    *fields = table->fields();
    rows->clear();
    rows->reserve(table->rowCount());
    for (int row = 0; row < table->rowCount(); ++row) {
        QVariantList values;
        values.reserve(table->columnCount());
        for (int column = 0; column < table->columnCount(); ++column)
            values.append(table->value(row, column));
        rows->append(std::move(values));
    }
    return true;
}

} // namespace DataPacket

namespace {

bool isRowsPacket(const QVariant &value)
{
    // Only a variant that really holds a QVariantMap qualifies; other map-like types are not
    // converted.
    return value.typeId() == QMetaType::QVariantMap && value.toMap().contains(kMarker);
}

bool readRows(const QVariant &value, QList<FieldDef> *fields, QList<QVariantList> *rows)
{
    if (!isRowsPacket(value))
        return false;
    const QVariantMap map = value.toMap();
    fields->clear();
    rows->clear();
    // Missing keys read as defaults: no fields entry gives no fields, a field without a type is
    // Text, and one without a size has size 0.
    for (const QVariant &f : map.value(kFields).toList()) {
        const QVariantMap m = f.toMap();
        fields->append(FieldDef{m.value(QStringLiteral("name")).toString(),
                                DataPacket::typeFromName(m.value(QStringLiteral("type")).toString()),
                                m.value(QStringLiteral("size")).toInt()});
    }
    const QVariantList rowList = map.value(kRows).toList();
    rows->reserve(rowList.size());
    for (const QVariant &r : rowList)
        rows->append(r.toList());
    return true;
}

} // namespace
