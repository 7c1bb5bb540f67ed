// Fills a ResultTable row by row, value by value, so that a data service can
// copy a QSqlQuery row straight in:
//
//     ResultTableBuilder builder(fields);
//     while (query.next()) {
//         for (int c = 0; c < fields.size(); ++c)
//             builder.appendValue(c, query.value(c));
//         builder.finishRow();
//     }
//     ResultTablePtr table = builder.build();
//
// Within a row the columns may come in any order; a column left out of a row
// is null. A value is converted to its column's type: a number into a text
// column becomes its decimal text; a text into a numeric column is read as a
// number (blanks ignored), and a text that is no number stores a null; a float
// into an integer column is rounded.
#pragma once

#include "dataservice/ResultTable.h"

#include <QStringView>

#include <functional>
#include <vector>

class ResultTableBuilder {
public:
    explicit ResultTableBuilder(const QList<FieldDef> &fields);

    void reserve(qsizetype rows);
    int columnCount() const { return int(m_columns.size()); }
    // Rows finished so far.
    int rowCount() const { return m_rowCount; }

    // Each sets the value of `column` in the current row. A column out of
    // range throws std::out_of_range; a second value for the same column in
    // one row throws std::logic_error.
    void appendText(int column, QStringView text);
    // The same for `bytes` of UTF-8 text, as a database hands it over: a text
    // column decodes each distinct value once.
    void appendUtf8(int column, const char *text, qsizetype bytes);
    void appendInteger(int column, qint64 value);
    void appendFloat(int column, double value);
    void appendNull(int column);
    // Null for an invalid or null variant; integers, booleans and floats by
    // their type; anything else by its text.
    void appendValue(int column, const QVariant &value);

    // Closes the current row; columns without a value in it are null.
    void finishRow();

    FieldType columnType(int column) const { return m_columns.at(std::size_t(column)).type; }
    // Gives `column` a wider type and converts the values it holds so far:
    // integers to floats, numbers to their text; nulls stay null. For a
    // reader that learns a column's type from its values. Asking for a
    // narrower type (text to a number, float to integer) throws
    // std::invalid_argument; a column out of range std::out_of_range.
    void widenColumn(int column, FieldType type);
    // Calls `visit` once for each distinct text that the text column `column`
    // holds so far (the empty text included); nothing for other columns.
    void forEachDistinctText(int column, const std::function<void(QStringView)> &visit) const;
    // The size the table's definition of `column` will carry.
    void setFieldSize(int column, int size);

    // The table; a row that was started and not finished is finished first.
    // The builder is empty afterwards, with the same fields.
    ResultTablePtr build();

private:
    struct ColumnBuilder {
        FieldType type = FieldType::Text;
        TextColumnBuilder text;
        AppendBuffer<qint64> integers;
        AppendBuffer<double> floats;
        NullMask nulls;
    };

    ColumnBuilder &cellFor(int column);
    void storeText(ColumnBuilder &c, QStringView text);
    void storeInteger(ColumnBuilder &c, qint64 value);
    void storeFloat(ColumnBuilder &c, double value);
    void storeNull(ColumnBuilder &c);
    bool rowStarted() const;
    void reset();

    QList<FieldDef> m_fields;
    std::vector<ColumnBuilder> m_columns;
    int m_rowCount = 0;
};
