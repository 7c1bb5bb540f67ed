// The in-memory table. Fields are found by name without regard to letter
// case; records are numbered from 1. It holds its data in one of two ways:
//
// - a loaded result: the shared, immutable ResultTable of a data packet and a
//   TableView over it. Loading copies no row; record numbers and every reader
//   follow the view (its filter and its current index), and the filter and
//   index definitions survive the next load. The query grid reads table() and
//   view().rows() directly.
// - editable rows: a row of values per record, for tables whose fields the
//   caller defines (the entry form's row tables). The first write into a
//   loaded result turns it into editable rows: every row of the table is
//   copied in table order, and the view's filter switch goes off and its
//   current index is cleared (the filter text and the index definitions stay).
//   A filter or index operation on editable rows makes them a result table
//   again first.
//
// Filter and index faults throw FilterError and IndexError (TableView.h).
#pragma once

#include "dataservice/DataPacket.h"
#include "dataservice/TableView.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class ClientDataSet {
public:
    ClientDataSet() = default;
    explicit ClientDataSet(const QList<FieldDef> &fields) { defineFields(fields); }

    // Replaces fields and rows with those of the packet (either form, see
    // DataPacket.h); false (and the table unchanged) when `packet` is not a
    // data packet. The table is installed even when the kept filter does not
    // fit it; the FilterError is thrown afterwards, with filtering off.
    bool loadPacket(const QVariant &packet);
    // The whole data (every row, whatever the view shows) as a packet.
    QVariant toPacket() const;

    // Replaces the fields and drops every row; the table becomes editable.
    void defineFields(const QList<FieldDef> &fields);
    void clearRows();

    const QList<FieldDef> &fields() const { return m_fields; }
    int fieldCount() const { return int(m_fields.size()); }
    // Index of the field named `name` (any letter case), or -1.
    int fieldIndex(const QString &name) const;
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }
    // True once the table has fields.
    bool isActive() const { return !m_fields.isEmpty(); }
    bool isEditable() const { return !m_table; }

    int recordCount() const;
    bool isEmpty() const { return recordCount() == 0; }

    // Values of record `recNo` (1-based). An unknown field or record reads as
    // an empty text / 0; a null reads as an invalid QVariant.
    QVariant value(int recNo, const QString &field) const;
    // Integers in decimal; floats with up to 15 significant digits, whole
    // numbers without a decimal part.
    QString asString(int recNo, const QString &field) const;
    // The same by the field's index (see fieldIndex), for many rows at a time.
    QString asString(int recNo, int column) const;
    // The value as an integer (a float is cut towards zero); 0 when it is not one.
    qint64 asInteger(int recNo, const QString &field) const;
    double asFloat(int recNo, const QString &field) const;
    // Every value of record `recNo`; empty for an unknown record.
    QVariantList row(int recNo) const;

    // Writes a value; a text longer than the field's size is cut to it.
    // False for an unknown field or record.
    bool setValue(int recNo, const QString &field, const QVariant &value);
    // The same by the field's index (see fieldIndex), for many rows at a time.
    bool setValue(int recNo, int column, const QVariant &value);
    // Appends an empty record and returns its number.
    int appendRecord();
    // Inserts an empty record before `recNo` (1-based) and returns its number.
    int insertRecord(int recNo);
    bool deleteRecord(int recNo);

    // The result-set operations of the query grid, delegated to the view.
    void setFilterText(const QString &text);
    QString filterText() const { return m_view.filterText(); }
    void setFiltered(bool on);
    bool isFiltered() const { return m_view.isFiltered(); }
    // `fields` and `descendingFields` are ";"-separated field names.
    void addIndex(const QString &name, const QString &fields, const QString &descendingFields = QString(),
                  bool caseInsensitive = false);
    void deleteIndex(const QString &name);
    QStringList indexNames() const { return m_view.indexNames(); }
    // "" shows the rows in the table's own order.
    void setIndexName(const QString &name);
    QString indexName() const { return m_view.currentIndex(); }

    // The view and its table, for grid models; view() makes editable rows a
    // result table first. table() is null (and the const view has no table)
    // while the rows are editable.
    TableView &view();
    const TableView &view() const { return m_view; }
    ResultTablePtr table() const { return m_table; }

private:
    void setFields(const QList<FieldDef> &fields);
    void makeEditable();
    void makeTable();
    // Storage index of record `recNo` (table row or editable row), or -1.
    int storageRow(int recNo) const;
    QVariant stored(int column, const QVariant &value) const;
    QString tableText(int row, int column) const;
    qint64 tableInteger(int row, int column) const;
    double tableFloat(int row, int column) const;

    QList<FieldDef> m_fields;
    QHash<QString, int> m_index; // lower-case name -> column
    ResultTablePtr m_table;      // null: the rows are editable
    TableView m_view;
    QList<QVariantList> m_rows;  // editable rows
};
