#include "dataservice/DataPacket.h"

#include <QVariantMap>

namespace {
const QString kMarker = QStringLiteral("goodsback.packet");
const QString kFields = QStringLiteral("fields");
const QString kRows = QStringLiteral("rows");
} // namespace

namespace DataPacket {

QString typeName(FieldType type)
{
    switch (type) {
    case FieldType::Integer: return QStringLiteral("integer");
    case FieldType::Float: return QStringLiteral("float");
    case FieldType::Text: break;
    }
    return QStringLiteral("text");
}

FieldType typeFromName(const QString &name)
{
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

bool isPacket(const QVariant &value)
{
    return value.typeId() == QMetaType::QVariantMap && value.toMap().contains(kMarker);
}

bool read(const QVariant &value, QList<FieldDef> *fields, QList<QVariantList> *rows)
{
    if (!isPacket(value))
        return false;
    const QVariantMap map = value.toMap();
    fields->clear();
    rows->clear();
    for (const QVariant &f : map.value(kFields).toList()) {
        const QVariantMap m = f.toMap();
        fields->append(FieldDef{m.value(QStringLiteral("name")).toString(),
                                typeFromName(m.value(QStringLiteral("type")).toString()),
                                m.value(QStringLiteral("size")).toInt()});
    }
    const QVariantList rowList = map.value(kRows).toList();
    rows->reserve(rowList.size());
    for (const QVariant &r : rowList)
        rows->append(r.toList());
    return true;
}

} // namespace DataPacket
