#include "dataservice/ResultTable.h"
#include "dataservice/ResultTableBuilder.h"

#include <gtest/gtest.h>

namespace {

const QList<FieldDef> kFields{
    {QStringLiteral("f_SPBM"), FieldType::Text, 13},
    {QStringLiteral("f_dnxh"), FieldType::Integer, 0},
    {QStringLiteral("f_price"), FieldType::Float, 0},
};

ResultTablePtr sampleTable()
{
    return ResultTable::fromRows(kFields, {
        {QStringLiteral("6901"), 3, 2.5},
        {QVariant(), QVariant(), QVariant()},
        {QString(""), -12, 0.1},
        {QStringLiteral("42"), 7, 1e20},
    });
}

TEST(ResultTable, FieldLookupIgnoresLetterCase)
{
    const ResultTablePtr table = sampleTable();
    EXPECT_EQ(table->fieldIndex(u"f_spbm"), 0);
    EXPECT_EQ(table->fieldIndex(u"F_SPBM"), 0);
    EXPECT_EQ(table->fieldIndex(u"F_Dnxh"), 1);
    EXPECT_EQ(table->fieldIndex(u"f_none"), -1);
    EXPECT_EQ(table->field(2).type, FieldType::Float);
    EXPECT_TRUE(table->field(9).name.isEmpty());
}

struct CellCase {
    int row;
    int column;
    bool null;
    const char16_t *text;
    qint64 integer;
    double real;
};

class ResultTableCells : public ::testing::TestWithParam<CellCase> {};

TEST_P(ResultTableCells, ReadsEveryAccessor)
{
    const ResultTablePtr table = sampleTable();
    const CellCase c = GetParam();
    EXPECT_EQ(table->isNull(c.row, c.column), c.null);
    EXPECT_EQ(table->text(c.row, c.column), QString::fromUtf16(c.text));
    EXPECT_EQ(table->integer(c.row, c.column), c.integer);
    EXPECT_DOUBLE_EQ(table->real(c.row, c.column), c.real);
    EXPECT_EQ(table->value(c.row, c.column).isValid(), !c.null);
}

INSTANTIATE_TEST_SUITE_P(Cells, ResultTableCells, ::testing::Values(
    CellCase{0, 0, false, u"6901", 6901, 6901.0},
    CellCase{0, 1, false, u"3", 3, 3.0},
    CellCase{0, 2, false, u"2.5", 3, 2.5},       // a float rounds to an integer
    CellCase{1, 0, true, u"", 0, 0.0},           // nulls read as empty / 0
    CellCase{1, 1, true, u"", 0, 0.0},
    CellCase{1, 2, true, u"", 0, 0.0},
    CellCase{2, 0, false, u"", 0, 0.0},          // an empty text is not a null
    CellCase{2, 1, false, u"-12", -12, -12.0},
    CellCase{2, 2, false, u"0.1", 0, 0.1},       // shortest decimal text
    CellCase{3, 2, false, u"1e+20", 0, 1e20},    // out of integer range: 0
    CellCase{5, 0, true, u"", 0, 0.0},           // row out of range
    CellCase{0, -1, true, u"", 0, 0.0}));        // column out of range

TEST(ResultTable, ValuesCarryTheColumnType)
{
    const ResultTablePtr table = sampleTable();
    EXPECT_EQ(table->value(0, 0).metaType(), QMetaType::fromType<QString>());
    EXPECT_EQ(table->value(0, 1).metaType(), QMetaType::fromType<qint64>());
    EXPECT_EQ(table->value(0, 2).metaType(), QMetaType::fromType<double>());
    EXPECT_EQ(table->value(0, 1).toLongLong(), 3);
}

TEST(ResultTable, TextThatIsNoIntegerReadsAsZero)
{
    const ResultTablePtr table = ResultTable::fromRows({{QStringLiteral("t"), FieldType::Text, 0}},
                                                       {{QStringLiteral("12a")}, {QStringLiteral(" 17 ")},
                                                        {QStringLiteral("2.5")}});
    EXPECT_EQ(table->integer(0, 0), 0);
    EXPECT_EQ(table->integer(1, 0), 17);
    EXPECT_EQ(table->integer(2, 0), 0);
    EXPECT_DOUBLE_EQ(table->real(2, 0), 2.5);
    EXPECT_DOUBLE_EQ(table->real(0, 0), 0.0);
}

TEST(ResultTable, ValuesConvertToTheirColumnType)
{
    const ResultTablePtr table = ResultTable::fromRows(kFields, {
        {42, QStringLiteral(" 17 "), QStringLiteral("2.25")},
        {1.5, QStringLiteral("abc"), 4},
        {true, 2.6, QStringLiteral("x")},
    });
    EXPECT_EQ(table->text(0, 0), QStringLiteral("42"));
    EXPECT_EQ(table->integer(0, 1), 17);
    EXPECT_DOUBLE_EQ(table->real(0, 2), 2.25);
    EXPECT_EQ(table->text(1, 0), QStringLiteral("1.5"));
    EXPECT_TRUE(table->isNull(1, 1)); // text that is no number: null
    EXPECT_DOUBLE_EQ(table->real(1, 2), 4.0);
    EXPECT_EQ(table->integer(2, 1), 3);
    EXPECT_TRUE(table->isNull(2, 2));
}

TEST(ResultTable, ShortRowsArePaddedLongRowsRefused)
{
    const ResultTablePtr table = ResultTable::fromRows(kFields, {{QStringLiteral("a")}});
    EXPECT_EQ(table->rowCount(), 1);
    EXPECT_TRUE(table->isNull(0, 1));
    EXPECT_THROW(ResultTable::fromRows(kFields, {{1, 2, 3, 4}}), std::invalid_argument);
}

TEST(ResultTable, TravelsInsideAVariantByReference)
{
    const ResultTablePtr table = sampleTable();
    const QVariant carried = ResultTable::toVariant(table);
    const QVariant copy = carried; // NOLINT: the copy must share the table too
    EXPECT_EQ(ResultTable::fromVariant(copy).get(), table.get());
    EXPECT_EQ(ResultTable::fromVariant(QVariant(QStringLiteral("no table"))), nullptr);
    EXPECT_EQ(ResultTable::fromVariant(QVariant()), nullptr);
}

TEST(ResultTable, SelectedFieldsShareStorageInTheirNewOrder)
{
    const ResultTablePtr table = sampleTable();
    const ResultTablePtr chosen = ResultTable::selectFields(
        table, {{QStringLiteral("F_DNXH"), FieldType::Integer, 0},
                {QStringLiteral("f_spbm"), FieldType::Text, 15},
                {QStringLiteral("f_missing"), FieldType::Text, 8}});
    ASSERT_EQ(chosen->columnCount(), 3);
    ASSERT_EQ(chosen->rowCount(), table->rowCount());
    EXPECT_EQ(chosen->field(0).name, QStringLiteral("F_DNXH"));
    EXPECT_EQ(chosen->field(1).size, 15);
    EXPECT_EQ(chosen->fieldIndex(u"f_price"), -1);
    EXPECT_EQ(chosen->integer(2, 0), -12);
    EXPECT_EQ(chosen->text(0, 1), QStringLiteral("6901"));
    EXPECT_TRUE(chosen->isNull(1, 1));
    // The storage is the source's, not a copy.
    EXPECT_EQ(chosen->textColumn(1), table->textColumn(0));
    for (int row = 0; row < chosen->rowCount(); ++row)
        EXPECT_TRUE(chosen->isNull(row, 2)) << row;
    EXPECT_EQ(ResultTable::selectFields(nullptr, kFields)->rowCount(), 0);
}

TEST(ResultTable, InterningKeepsOneCopyPerDistinctValue)
{
    ResultTableBuilder builder({{QStringLiteral("name"), FieldType::Text, 0}});
    const QStringList names{QStringLiteral("纯牛奶"), QStringLiteral("奶糖"), QString()};
    for (int i = 0; i < 3000; ++i) {
        builder.appendText(0, names[i % 3]);
        builder.finishRow();
    }
    const ResultTablePtr table = builder.build();
    ASSERT_EQ(table->rowCount(), 3000);
    EXPECT_EQ(table->textColumn(0)->distinctCount(), 3); // "", 纯牛奶, 奶糖
    EXPECT_EQ(table->text(2997, 0), QStringLiteral("纯牛奶"));
    EXPECT_EQ(table->text(2998, 0), QStringLiteral("奶糖"));
    EXPECT_EQ(table->text(2999, 0), QString());
    EXPECT_FALSE(table->isNull(2, 0)); // an empty text given as text is not null
}

TEST(ResultTableBuilder, ColumnsMayComeInAnyOrderAndMissingOnesAreNull)
{
    ResultTableBuilder builder(kFields);
    builder.appendFloat(2, 9.5);
    builder.appendText(0, u"x");
    builder.finishRow();
    builder.appendInteger(1, 5); // the last row is finished by build()
    const ResultTablePtr table = builder.build();
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->text(0, 0), QStringLiteral("x"));
    EXPECT_TRUE(table->isNull(0, 1));
    EXPECT_DOUBLE_EQ(table->real(0, 2), 9.5);
    EXPECT_TRUE(table->isNull(1, 0));
    EXPECT_EQ(table->integer(1, 1), 5);
    EXPECT_EQ(builder.rowCount(), 0);
}

TEST(ResultTableBuilder, RefusesBadColumnsAndDoubleValues)
{
    ResultTableBuilder builder(kFields);
    EXPECT_THROW(builder.appendText(3, u"x"), std::out_of_range);
    EXPECT_THROW(builder.appendNull(-1), std::out_of_range);
    builder.appendInteger(1, 1);
    EXPECT_THROW(builder.appendInteger(1, 2), std::logic_error);
}

TEST(ResultTableBuilder, ManyRowsKeepTheirValuesAndNullBits)
{
    ResultTableBuilder builder(kFields);
    constexpr int rows = 5000;
    for (int i = 0; i < rows; ++i) {
        builder.appendText(0, QString::number(i % 701));
        if (i % 3 == 0)
            builder.appendNull(1);
        else
            builder.appendInteger(1, i);
        builder.finishRow();
    }
    const ResultTablePtr table = builder.build();
    EXPECT_EQ(table->textColumn(0)->distinctCount(), 701 + 1); // plus the empty text
    for (int i = 0; i < rows; i += 97) {
        EXPECT_EQ(table->text(i, 0), QString::number(i % 701)) << i;
        EXPECT_EQ(table->isNull(i, 1), i % 3 == 0) << i;
        EXPECT_EQ(table->isNull(i, 2), true) << i;
        EXPECT_EQ(table->integer(i, 1), i % 3 == 0 ? 0 : i) << i;
    }
}

} // namespace
