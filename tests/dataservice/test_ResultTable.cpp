/*
 * Checks ResultTable, a column-stored table of typed fields, and the builders that fill it.
 * fromRows makes a table from rows of QVariants, converting each value to its column type.
 * ResultTableBuilder takes values column by column, closes rows with finishRow, and build hands
 * back a shared ResultTablePtr. Text columns turn their values into ids through TextColumnBuilder,
 * and AppendBuffer holds growing values across blocks. The tests read cells through every typed
 * accessor and cover nulls, out-of-range access, storage shared by selectFields, and widening a
 * column's type after many rows.
 */
#include "dataservice/ResultTable.h"
#include "dataservice/ResultTableBuilder.h"

#include <gtest/gtest.h>

namespace {

// f_SPBM mixes letter case so that fieldIndex can be tried with other spellings.
const QList<FieldDef> kFields{
    {QStringLiteral("f_SPBM"), FieldType::Text, 13},
    {QStringLiteral("f_dnxh"), FieldType::Integer, 0},
    {QStringLiteral("f_price"), FieldType::Float, 0},
};

ResultTablePtr sampleTable()
{
    // Row 1 is all null, row 2 holds an empty but non-null text, and row 3 a float beyond the
    // 64-bit integer range.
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
    // A column index past the end gives a field with an empty name instead of throwing.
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
    // Every accessor is read for each cell. A null reads as empty text, 0, 0.0 and an invalid
    // QVariant, and a row or column out of range reads the same way.
    EXPECT_EQ(table->isNull(c.row, c.column), c.null);
    EXPECT_EQ(table->text(c.row, c.column), QString::fromUtf16(c.text));
    EXPECT_EQ(table->integer(c.row, c.column), c.integer);
    EXPECT_DOUBLE_EQ(table->real(c.row, c.column), c.real);
    EXPECT_EQ(table->value(c.row, c.column).isValid(), !c.null);
}

// As an integer, 2.5 reads as 3. 1e20 lies outside the integer range and reads as 0, and its
// shortest text is 1e+20.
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
    // value() gives the column's own type, qint64 or double, whatever type fromRows was handed.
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
    // A text cell reads as an integer only when it is a whole number. ' 17 ' gives 17 with its
    // spaces ignored, while '12a' and '2.5' give 0, although real still reads '2.5' as 2.5.
    EXPECT_EQ(table->integer(0, 0), 0);
    EXPECT_EQ(table->integer(1, 0), 17);
    EXPECT_EQ(table->integer(2, 0), 0);
    EXPECT_DOUBLE_EQ(table->real(2, 0), 2.5);
    EXPECT_DOUBLE_EQ(table->real(0, 0), 0.0);
}

TEST(ResultTable, ValuesConvertToTheirColumnType)
{
    // Values are converted on the way in: 42 becomes the text '42', the text ' 17 ' the integer
    // 17, and 2.6 the integer 3. Text that is no number, such as 'abc' or 'x', is stored as null
    // in a numeric column.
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
    // A row with fewer values than fields is padded with nulls, and one with more throws
    // std::invalid_argument.
    const ResultTablePtr table = ResultTable::fromRows(kFields, {{QStringLiteral("a")}});
    EXPECT_EQ(table->rowCount(), 1);
    EXPECT_TRUE(table->isNull(0, 1));
    EXPECT_THROW(ResultTable::fromRows(kFields, {{1, 2, 3, 4}}), std::invalid_argument);
}

TEST(ResultTable, TravelsInsideAVariantByReference)
{
    const ResultTablePtr table = sampleTable();
    // Every copy of the variant gives back the same table. A variant holding anything else, or
    // nothing, gives nullptr.
    const QVariant carried = ResultTable::toVariant(table);
    const QVariant copy = carried; // NOLINT: the copy must share the table too
    EXPECT_EQ(ResultTable::fromVariant(copy).get(), table.get());
    EXPECT_EQ(ResultTable::fromVariant(QVariant(QStringLiteral("no table"))), nullptr);
    EXPECT_EQ(ResultTable::fromVariant(QVariant()), nullptr);
}

TEST(ResultTable, SelectedFieldsShareStorageInTheirNewOrder)
{
    const ResultTablePtr table = sampleTable();
    // Fields are picked by name in any letter case and in the given order, and they take the new
    // names and sizes. A name the source lacks becomes an all-null column with the source's row
    // count.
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
    // A null source gives a table with no rows.
    EXPECT_EQ(ResultTable::selectFields(nullptr, kFields)->rowCount(), 0);
}

TEST(ResultTable, InterningKeepsOneCopyPerDistinctValue)
{
    ResultTableBuilder builder({{QStringLiteral("name"), FieldType::Text, 0}});
    const QStringList names{QStringLiteral("纯牛奶"), QStringLiteral("奶糖"), QString()};
    // The 3000 appends cycle through two names and a null QString, so the column must hold three
    // distinct ids. The null QString is stored as the empty text, not as a null cell.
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
    // Values of one row may arrive in any column order, and a column given no value before
    // finishRow is null. build finishes a pending row and leaves the builder with zero rows.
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
    // Column indexes outside 0..2 throw std::out_of_range, and a second value for the same column
    // in one row throws std::logic_error.
    EXPECT_THROW(builder.appendText(3, u"x"), std::out_of_range);
    EXPECT_THROW(builder.appendNull(-1), std::out_of_range);
    builder.appendInteger(1, 1);
    EXPECT_THROW(builder.appendInteger(1, 2), std::logic_error);
}

TEST(ResultTableBuilder, ManyRowsKeepTheirValuesAndNullBits)
{
    ResultTableBuilder builder(kFields);
    constexpr int rows = 5000;
    // Every third row is null in column 1, column 2 is never given a value, and the texts cycle
    // through 701 values. Checking every 97th row covers null and non-null rows across the whole
    // range.
    for (int i = 0; i < rows; ++i) {
        builder.appendText(0, QString::number(i % 701));
        if (i % 3 == 0)
            builder.appendNull(1);
        else
            builder.appendInteger(1, i);
        builder.finishRow();
    }
    const ResultTablePtr table = builder.build();
    // The count is 702: the 701 values plus the empty text, which is counted even though no row
    // here uses it.
    EXPECT_EQ(table->textColumn(0)->distinctCount(), 701 + 1); // plus the empty text
    for (int i = 0; i < rows; i += 97) {
        EXPECT_EQ(table->text(i, 0), QString::number(i % 701)) << i;
        EXPECT_EQ(table->isNull(i, 1), i % 3 == 0) << i;
        EXPECT_EQ(table->isNull(i, 2), true) << i;
        EXPECT_EQ(table->integer(i, 1), i % 3 == 0 ? 0 : i) << i;
    }
}

} // namespace

namespace {

// Text handed over as UTF-8 bytes reads back as the same text, and a value
// gets one id however it came: as UTF-8 or as UTF-16, and byte strings that
// decode alike (malformed UTF-8 becomes U+FFFD).
TEST(TextColumnBuilder, Utf8AndUtf16ValuesShareOneIdPerDistinctValue)
{
    const struct {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"6901234567890", QStringLiteral("6901234567890")},
        {"纯牛奶", QStringLiteral("纯牛奶")},
        {"", QString()},
        {QByteArray("a\0b", 3), QString::fromUtf16(u"a\0b", 3)}, // a nul inside a value is kept
        {"\xff", QString(QChar::ReplacementCharacter)},
        {"\xfe", QString(QChar::ReplacementCharacter)},
        {"O'Brien 清退 2025", QStringLiteral("O'Brien 清退 2025")},
        {"abcdefghijklmnopqrstuvwxyz0123456789", QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789")},
    };
    // Each value goes in twice, once as UTF-8 bytes and once as a QString, so rows 2i and 2i+1
    // must share an id. The 8 cases give 7 distinct values because both malformed inputs decode to
    // U+FFFD, and row 4, the empty case, gets TextColumn::EmptyId.
    TextColumnBuilder builder;
    for (const auto &c : cases) {
        builder.appendUtf8(c.bytes.constData(), c.bytes.size());
        builder.append(c.text);
    }
    const TextColumn column = builder.finish();
    ASSERT_EQ(column.rowCount(), qsizetype(std::size(cases)) * 2);
    for (qsizetype i = 0; i < qsizetype(std::size(cases)); ++i) {
        const auto &c = cases[i];
        EXPECT_EQ(column.valueAt(2 * i).toString(), c.text) << i;
        EXPECT_EQ(column.idAt(2 * i), column.idAt(2 * i + 1)) << i;
    }
    EXPECT_EQ(column.idAt(4), TextColumn::EmptyId);
    EXPECT_EQ(column.idAt(8), column.idAt(10)); // both malformed bytes: one U+FFFD value
    EXPECT_EQ(column.distinctCount(), qsizetype(std::size(cases)) - 1); // the two malformed ones are one value
    EXPECT_EQ(builder.rowCount(), 0); // the builder starts again empty
}

// Orders of values that the builder's shortcuts guess at (runs of one value,
// a sequence that repeats) and one that defeats them, each with enough
// distinct values to grow the lookup tables, and empty texts between.
TEST(TextColumnBuilder, EveryRowReadsBackItsValueWhateverTheOrder)
{
    constexpr int distinct = 3000;
    constexpr int rows = 20000;
    const struct {
        const char *name;
        int (*pick)(int row);
    } orders[] = {
        {"repeated sequence", [](int row) { return row % distinct; }},
        {"runs", [](int row) { return row / 7 % distinct; }},
        {"scattered", [](int row) {
             // Multiply and xor-shift steps scatter the picks so that neither runs nor a repeating
             // sequence appear.
             quint32 x = quint32(row) * 2654435761u;
             x ^= x >> 15;
             x *= 2246822519u;
             x ^= x >> 13;
             return int(x % distinct);
         }},
        {"sequence broken by empties", [](int row) { return row % 5 == 0 ? -1 : row % distinct; }},
    };
    std::vector<QByteArray> values;
    for (int i = 0; i < distinct; ++i)
        values.push_back(QByteArray::number(i * 7919) + (i % 2 ? "商品" : "")); // short and long, ASCII and not
    for (const auto &order : orders) {
        SCOPED_TRACE(order.name);
        TextColumnBuilder builder;
        std::vector<bool> seen(distinct, false);
        qsizetype seenCount = 1; // the empty text is always there
        for (int row = 0; row < rows; ++row) {
            const int pick = order.pick(row);
            const QByteArray bytes = pick < 0 ? QByteArray() : values[std::size_t(pick)];
            builder.appendUtf8(bytes.constData(), bytes.size());
            if (pick >= 0 && !seen[std::size_t(pick)]) {
                seen[std::size_t(pick)] = true;
                ++seenCount;
            }
        }
        const TextColumn column = builder.finish();
        ASSERT_EQ(column.rowCount(), rows);
        // Guards the test itself: each order must reach more than 2000 distinct values.
        EXPECT_GT(seenCount, 2000);
        EXPECT_EQ(column.distinctCount(), seenCount);
        for (int row = 0; row < rows; ++row) {
            const int pick = order.pick(row);
            const QString expected = pick < 0 ? QString() : QString::fromUtf8(values[std::size_t(pick)]);
            // ASSERT stops the order at its first wrong row instead of reporting up to 20000
            // failures.
            ASSERT_EQ(column.valueAt(row).toString(), expected) << row;
        }
    }
}

// Values appended past block borders stay in order; a reserved buffer gives
// its one block back as the vector.
TEST(AppendBuffer, KeepsEveryValueInOrderAcrossBlocks)
{
    const struct {
        std::size_t count;
        std::size_t reserved;
    } cases[] = {{0, 0}, {1, 0}, {256, 0}, {257, 0}, {70000, 0}, {300001, 0}, {1000, 1000}, {1001, 1000}, {10, 5000}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " values, " << c.reserved << " reserved");
        AppendBuffer<qint64> buffer;
        buffer.reserve(c.reserved);
        for (std::size_t i = 0; i < c.count; ++i) {
            buffer.push_back(qint64(i) * 3 - 7);
            // back() is checked after every push, so a value that starts a new block is seen at
            // once.
            ASSERT_EQ(buffer.back(), qint64(i) * 3 - 7);
        }
        EXPECT_EQ(buffer.size(), c.count);
        const std::vector<qint64> values = buffer.take();
        ASSERT_EQ(values.size(), c.count);
        EXPECT_EQ(values.capacity(), c.count); // trimmed to size
        for (std::size_t i = 0; i < c.count; ++i)
            ASSERT_EQ(values[i], qint64(i) * 3 - 7) << i;
        EXPECT_TRUE(buffer.empty());
        // take() leaves the buffer empty, so a second take gives an empty vector.
        EXPECT_TRUE(buffer.take().empty());
    }
}

TEST(ResultTableBuilder, Utf8TextConvertsToTheColumnType)
{
    ResultTableBuilder builder(kFields);
    const QByteArray code = "6901", number = " 42 ", word = "九";
    // appendUtf8 parses the bytes for the column's type: ' 42 ' gives 42 in the integer column and
    // 42.0 in the float one. A non-numeric text in a numeric column becomes null, and the column
    // index is range-checked as in the other append calls.
    builder.appendUtf8(0, code.constData(), code.size());
    builder.appendUtf8(1, number.constData(), number.size());
    builder.appendUtf8(2, number.constData(), number.size());
    builder.finishRow();
    builder.appendUtf8(1, word.constData(), word.size()); // no number: null
    builder.appendUtf8(2, "2.5", 3);
    builder.finishRow();
    const ResultTablePtr table = builder.build();
    EXPECT_EQ(table->text(0, 0), QStringLiteral("6901"));
    EXPECT_EQ(table->integer(0, 1), 42);
    EXPECT_DOUBLE_EQ(table->real(0, 2), 42.0);
    EXPECT_TRUE(table->isNull(1, 1));
    EXPECT_DOUBLE_EQ(table->real(1, 2), 2.5);
    EXPECT_THROW(builder.appendUtf8(3, "x", 1), std::out_of_range);
}

// A column widened after many rows (integers to floats, then to text) keeps
// every value and every null.
TEST(ResultTableBuilder, WideningAfterManyRowsKeepsValuesAndNulls)
{
    constexpr int rows = 70000;
    // After 70000 integer rows, every ninth one null, the column is widened to Float and later to
    // Text. Each earlier value must be rewritten in the new type with its null bit kept, and the
    // float 0.5 reads back as '0.5' once the column is text.
    ResultTableBuilder builder({{QStringLiteral("v"), FieldType::Integer, 0}});
    for (int i = 0; i < rows; ++i) {
        if (i % 9 == 0)
            builder.appendNull(0);
        else
            builder.appendInteger(0, i);
        builder.finishRow();
    }
    builder.widenColumn(0, FieldType::Float);
    builder.appendFloat(0, 0.5);
    builder.finishRow();
    builder.widenColumn(0, FieldType::Text);
    builder.appendText(0, u"end");
    builder.finishRow();
    const ResultTablePtr table = builder.build();
    ASSERT_EQ(table->rowCount(), rows + 2);
    // The built table reports the widened type, Text, as the field's type.
    EXPECT_EQ(table->field(0).type, FieldType::Text);
    for (int i = 0; i < rows; i += 101) {
        EXPECT_EQ(table->isNull(i, 0), i % 9 == 0) << i;
        EXPECT_EQ(table->text(i, 0), i % 9 == 0 ? QString() : QString::number(i)) << i;
    }
    EXPECT_EQ(table->text(rows, 0), QStringLiteral("0.5"));
    EXPECT_EQ(table->text(rows + 1, 0), QStringLiteral("end"));
}

} // namespace
