// The data packet that carries a table across the data-service interface, in
// one of two forms inside a QVariant:
//
// - a table packet: the shared, immutable ResultTable itself, by reference
//   (ResultTablePtr). The data service answers queries this way, so a result
//   of a million rows is never copied on its way to the in-memory table.
// - a rows packet: a QVariantMap of named, typed columns and a list of rows of
//   values, for small tables made by hand (tests, scripted services).
//
// Readers accept both.
#pragma once

#include "dataservice/FieldDef.h"
#include "dataservice/ResultTable.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace DataPacket {

// A rows packet.
QVariant make(const QList<FieldDef> &fields, const QList<QVariantList> &rows);
// A table packet; a null table gives an empty variant.
QVariant fromTable(ResultTablePtr table);

bool isPacket(const QVariant &value);
bool isTablePacket(const QVariant &value);

// The packet as a table: the table a table packet carries (not copied), or a
// table built from a rows packet (values converted to their field's type,
// values beyond the fields dropped); null when `value` is no packet.
ResultTablePtr toTable(const QVariant &value);

// Unpacks a packet of either form into fields and rows of values (a table
// packet gives QString, qint64 or double values, invalid for a null); false
// when `value` is not one.
bool read(const QVariant &value, QList<FieldDef> *fields, QList<QVariantList> *rows);

QString typeName(FieldType type);
FieldType typeFromName(const QString &name);

} // namespace DataPacket
