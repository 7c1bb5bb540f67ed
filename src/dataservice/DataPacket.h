// The data packet that carries a table across the data-service interface:
// named columns with a type and a size, and rows of values. It travels inside
// a QVariant as a QVariantMap so that no custom type has to be registered on
// both sides of the library border.
#pragma once

#include "dataservice/FieldDef.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace DataPacket {

QVariant make(const QList<FieldDef> &fields, const QList<QVariantList> &rows);
bool isPacket(const QVariant &value);
// Unpacks a packet; false when `value` is not one.
bool read(const QVariant &value, QList<FieldDef> *fields, QList<QVariantList> *rows);

QString typeName(FieldType type);
FieldType typeFromName(const QString &name);

} // namespace DataPacket
