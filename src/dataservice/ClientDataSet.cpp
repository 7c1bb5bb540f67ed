#include "dataservice/ClientDataSet.h"

#include "common/GbkText.h"

#include <algorithm>

bool ClientDataSet::loadPacket(const QVariant &packet)
{
    QList<FieldDef> fields;
    QList<QVariantList> rows;
    if (!DataPacket::read(packet, &fields, &rows))
        return false;
    defineFields(fields);
    for (QVariantList &r : rows)
        r.resize(fields.size());
    m_rows = std::move(rows);
    return true;
}

QVariant ClientDataSet::toPacket() const
{
    return DataPacket::make(m_fields, m_rows);
}

void ClientDataSet::defineFields(const QList<FieldDef> &fields)
{
    m_fields = fields;
    m_index.clear();
    for (int i = 0; i < m_fields.size(); ++i) {
        const QString key = m_fields.at(i).name.toLower();
        if (!m_index.contains(key)) // of two columns with one name, the first is found
            m_index.insert(key, i);
    }
    m_rows.clear();
}

int ClientDataSet::fieldIndex(const QString &name) const
{
    return m_index.value(name.toLower(), -1);
}

QVariant ClientDataSet::value(int recNo, const QString &field) const
{
    const int column = fieldIndex(field);
    if (column < 0 || !validRecord(recNo))
        return QVariant();
    return m_rows.at(recNo - 1).at(column);
}

QString ClientDataSet::asString(int recNo, const QString &field) const
{
    const QVariant v = value(recNo, field);
    if (v.typeId() == QMetaType::Double) {
        // Whole numbers read without a decimal part, as the original table did.
        return QString::number(v.toDouble(), 'g', 15);
    }
    return v.toString();
}

qint64 ClientDataSet::asInteger(int recNo, const QString &field) const
{
    const QVariant v = value(recNo, field);
    if (v.typeId() == QMetaType::Double)
        return qint64(v.toDouble());
    return v.toString().trimmed().toLongLong(); // 0 when not a number
}

double ClientDataSet::asFloat(int recNo, const QString &field) const
{
    return value(recNo, field).toString().toDouble();
}

QVariant ClientDataSet::stored(int column, const QVariant &value) const
{
    const FieldDef &f = m_fields.at(column);
    if (f.type == FieldType::Text && f.size > 0 && !value.isNull())
        return GbkTruncate(value.toString(), f.size);
    return value;
}

bool ClientDataSet::setValue(int recNo, const QString &field, const QVariant &value)
{
    const int column = fieldIndex(field);
    if (column < 0 || !validRecord(recNo))
        return false;
    m_rows[recNo - 1][column] = stored(column, value);
    return true;
}

int ClientDataSet::appendRecord()
{
    m_rows.append(QVariantList(m_fields.size()));
    return int(m_rows.size());
}

int ClientDataSet::insertRecord(int recNo)
{
    const int at = std::clamp(recNo, 1, int(m_rows.size()) + 1);
    m_rows.insert(at - 1, QVariantList(m_fields.size()));
    return at;
}

bool ClientDataSet::deleteRecord(int recNo)
{
    if (!validRecord(recNo))
        return false;
    m_rows.removeAt(recNo - 1);
    return true;
}
