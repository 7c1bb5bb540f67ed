// The in-memory table: holds a query result loaded from a data packet, or a
// table whose fields the caller defines (the entry form's row tables). Fields
// are found by name without regard to letter case; records are numbered from 1.
#pragma once

#include "dataservice/DataPacket.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

class ClientDataSet {
public:
    ClientDataSet() = default;
    explicit ClientDataSet(const QList<FieldDef> &fields) { defineFields(fields); }

    // Replaces fields and rows with those of the packet; false (and the table
    // unchanged) when `packet` is not a data packet.
    bool loadPacket(const QVariant &packet);
    QVariant toPacket() const;

    // Replaces the fields and drops every row.
    void defineFields(const QList<FieldDef> &fields);
    void clearRows() { m_rows.clear(); }

    const QList<FieldDef> &fields() const { return m_fields; }
    int fieldCount() const { return int(m_fields.size()); }
    // Index of the field named `name` (any letter case), or -1.
    int fieldIndex(const QString &name) const;
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }

    int recordCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }

    // Values of record `recNo` (1-based). An unknown field or record reads as
    // an empty text / 0.
    QVariant value(int recNo, const QString &field) const;
    QString asString(int recNo, const QString &field) const;
    // The value as an integer; 0 when it is not one.
    qint64 asInteger(int recNo, const QString &field) const;
    double asFloat(int recNo, const QString &field) const;

    // Writes a value; a text longer than the field's size is cut to it.
    // False for an unknown field or record.
    bool setValue(int recNo, const QString &field, const QVariant &value);
    // Appends an empty record and returns its number.
    int appendRecord();
    // Inserts an empty record before `recNo` (1-based) and returns its number.
    int insertRecord(int recNo);
    bool deleteRecord(int recNo);
    const QVariantList &row(int recNo) const { return m_rows.at(recNo - 1); }

private:
    QVariant stored(int column, const QVariant &value) const;
    bool validRecord(int recNo) const { return recNo >= 1 && recNo <= m_rows.size(); }

    QList<FieldDef> m_fields;
    QHash<QString, int> m_index; // lower-case name -> column
    QList<QVariantList> m_rows;
};
