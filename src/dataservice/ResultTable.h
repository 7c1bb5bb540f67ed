// An immutable query result shared by the data service, the in-memory table
// and the grid model. Columns are typed and stored column-wise: integers as
// qint64, floats as double, text interned per distinct value (ColumnStorage.h).
// A null cell reads as empty text or 0; value() gives an invalid QVariant.
// Rows and columns count from 0; an index out of range reads as a null.
#pragma once

#include "dataservice/ColumnStorage.h"
#include "dataservice/FieldDef.h"

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <memory>
#include <span>
#include <vector>

class ResultTable;
using ResultTablePtr = std::shared_ptr<const ResultTable>;

class ResultTable {
public:
    // A small table from rows of values; see ResultTableBuilder::appendValue
    // for how each value is converted to its column's type. A row shorter
    // than the fields is padded with nulls; a longer one is refused
    // (std::invalid_argument).
    static ResultTablePtr fromRows(const QList<FieldDef> &fields, const QList<QVariantList> &rows);

    // The table inside a QVariant, by reference: the rows are not copied.
    static QVariant toVariant(ResultTablePtr table);
    // The table a QVariant carries, or null when it carries none.
    static ResultTablePtr fromVariant(const QVariant &value);

    // A table of the named fields of `source`, in the order given, sharing
    // their storage (nothing per row is copied). A name the source lacks
    // gives a column of nulls of the wanted type. The names, sizes and types
    // come from `fields`; a column whose stored type differs keeps its own.
    static ResultTablePtr selectFields(const ResultTablePtr &source, const QList<FieldDef> &fields);

    int rowCount() const { return m_rowCount; }
    int columnCount() const { return int(m_fields.size()); }
    const QList<FieldDef> &fields() const { return m_fields; }
    // The definition of column `column`; an empty definition when out of range.
    const FieldDef &field(int column) const;
    // The column of the field named `name` in any letter case, or -1.
    int fieldIndex(QStringView name) const;

    bool isNull(int row, int column) const;
    // Integers in decimal, floats as their shortest decimal text, null as "".
    QString text(int row, int column) const;
    // The integer; a float rounds; a text that is an integer converts; else 0.
    qint64 integer(int row, int column) const;
    // The number; a text that is a number converts; else 0.
    double real(int row, int column) const;
    // QString, qint64 or double by the column's type; invalid for a null.
    QVariant value(int row, int column) const;

    // Column-wise access for filters, sorts and grid models. Each gives the
    // column's storage when its type matches and nothing otherwise (nullptr,
    // an empty span). A null integer or float cell holds 0.
    const TextColumn *textColumn(int column) const;
    std::span<const qint64> integerColumn(int column) const;
    std::span<const double> floatColumn(int column) const;
    const NullMask *nullMask(int column) const;

    // Bytes held by the columns' storage (not counting field definitions).
    qsizetype byteSize() const;

private:
    friend class ResultTableBuilder;

    struct Column {
        FieldType type = FieldType::Text;
        TextColumn text;
        std::vector<qint64> integers;
        std::vector<double> floats;
        NullMask nulls;
    };

    ResultTable() = default;
    const Column &col(int column) const { return *m_columns[std::size_t(column)]; }
    bool contains(int row, int column) const
    {
        return row >= 0 && row < m_rowCount && column >= 0 && column < columnCount();
    }

    QList<FieldDef> m_fields;
    QHash<QString, int> m_fieldIndex; // lower-case name -> first column of that name
    // Shared so that tables made by selectFields() hold the same storage.
    std::vector<std::shared_ptr<const Column>> m_columns;
    int m_rowCount = 0;
};

Q_DECLARE_METATYPE(ResultTablePtr)
