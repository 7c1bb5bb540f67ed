/*
 * Tests ClientDataSet, a record set addressed by 1-based record number and case-insensitive field
 * name, and the DataPacket forms it loads from and saves to. A loaded packet shares its
 * ResultTable and reads through a TableView with a filter and indexes. The first write turns it
 * into its own editable rows, which drops the current index and filtering but keeps the filter
 * text. Editable rows given an index go the other way and become a table. Also checked: text cut
 * to its field size in GBK bytes, typed reads with nulls and missing fields, and which values
 * count as packets.
 */
#include "common/GbkText.h"
#include "dataservice/ClientDataSet.h"

#include <gtest/gtest.h>

namespace {
QVariant samplePacket()
{
    // Two records. f_sl holds one whole float and one fractional float, so the tests can check how
    // each prints.
    return DataPacket::make({{"f_Djh", FieldType::Text, 20}, {"f_jb", FieldType::Integer, 0}, {"f_sl", FieldType::Float, 0}},
                            {{"0000000001", 1, 2.0}, {"0000000002", 2, 2.5}});
}
} // namespace

TEST(ClientDataSet, LoadsPacketAndFindsFieldsWithoutCase)
{
    ClientDataSet table;
    ASSERT_TRUE(table.loadPacket(samplePacket()));
    EXPECT_EQ(table.recordCount(), 2);
    EXPECT_EQ(table.asString(1, "f_djh"), "0000000001");
    EXPECT_EQ(table.asString(2, "F_DJH"), "0000000002");
    EXPECT_EQ(table.asInteger(2, "f_JB"), 2);
    // A whole float prints with no decimal part.
    EXPECT_EQ(table.asString(1, "f_sl"), "2");
    EXPECT_EQ(table.asString(2, "f_sl"), "2.5");
    // Unknown fields and records read as empty, never crash.
    EXPECT_EQ(table.asString(3, "f_djh"), "");
    EXPECT_EQ(table.asString(0, "f_djh"), "");
    EXPECT_EQ(table.asInteger(1, "nope"), 0);
    // Numeric text reads as its number, so 0000000001 gives 1.
    EXPECT_EQ(table.asInteger(1, "f_djh"), 1);
}

TEST(ClientDataSet, ReplacesContentsOrKeepsThemOnBadPacket)
{
    ClientDataSet table;
    ASSERT_TRUE(table.loadPacket(samplePacket()));
    // A rejected value returns false and leaves both records in place.
    EXPECT_FALSE(table.loadPacket(QVariant(QStringLiteral("not a packet"))));
    EXPECT_EQ(table.recordCount(), 2);
    // A valid packet with no rows still replaces everything, fields included.
    ASSERT_TRUE(table.loadPacket(DataPacket::make({{"x", FieldType::Text, 0}}, {})));
    EXPECT_TRUE(table.isEmpty());
    EXPECT_FALSE(table.hasField("f_djh"));
}

TEST(ClientDataSet, CutsTextToItsSizeInGbkBytes)
{
    // f_bz holds at most 5 GBK bytes, and each Chinese character here takes two.
    ClientDataSet rows({{"f_bz", FieldType::Text, 5}, {"f_n", FieldType::Integer, 0}});
    const int r = rows.appendRecord();
    const struct {
        const char *in;
        const char *stored;
    } cases[] = {{"abcdefg", "abcde"}, {"管理员", "管理"}, {"a管理", "a管理"}, {"ab管理", "ab管"}, {"", ""}};
    for (const auto &c : cases) {
        ASSERT_TRUE(rows.setValue(r, "F_BZ", QString::fromUtf8(c.in)));
        EXPECT_EQ(rows.asString(r, "f_bz"), QString::fromUtf8(c.stored)) << c.in;
    }
    // Both fail: the field is unknown, and the record lies past the only one appended.
    EXPECT_FALSE(rows.setValue(r, "missing", 1));
    EXPECT_FALSE(rows.setValue(r + 1, "f_n", 1));
}

TEST(ClientDataSet, InsertsAndDeletesRecords)
{
    ClientDataSet rows({{"k", FieldType::Text, 0}});
    rows.setValue(rows.appendRecord(), "k", "b");
    // insertRecord(1) places the new record before the current first one and returns its number.
    rows.setValue(rows.insertRecord(1), "k", "a");
    rows.setValue(rows.appendRecord(), "k", "c");
    EXPECT_EQ(rows.asString(1, "k") + rows.asString(2, "k") + rows.asString(3, "k"), "abc");
    EXPECT_TRUE(rows.deleteRecord(2));
    // After one delete only two records remain, so record 3 no longer exists.
    EXPECT_FALSE(rows.deleteRecord(3));
    EXPECT_EQ(rows.asString(2, "k"), "c");
    ClientDataSet copy;
    ASSERT_TRUE(copy.loadPacket(rows.toPacket()));
    EXPECT_EQ(copy.recordCount(), 2);
}

// ---- a loaded result table --------------------------------------------------

namespace {

const QList<FieldDef> kGoodsFields{{"f_spbm", FieldType::Text, 15},
                                   {"f_spmc", FieldType::Text, 60},
                                   {"f_jb", FieldType::Integer, 0},
                                   {"f_xsdj", FieldType::Float, 0}};

QVariant goodsPacket()
{
    // Row three checks trimmed numeric text, nulls, and a sum, 0.1+0.2, that is not exactly 0.3.
    // Row four holds negative numbers.
    return DataPacket::fromTable(ResultTable::fromRows(kGoodsFields, {
        {"10010001", "纯牛奶", 2, 2.5},
        {"10010002", "矿泉水", 1, 2.0},
        {" 12 ", QVariant(), QVariant(), 0.1 + 0.2},
        {"abc", "Apple", -3, -2.7},
    }));
}

// Joins one field over every record the set shows, so the filter and the index order appear in the
// result. Nulls show as empty entries.
QString column(const ClientDataSet &table, const char *field)
{
    QStringList values;
    for (int recNo = 1; recNo <= table.recordCount(); ++recNo)
        values << table.asString(recNo, field);
    return values.join(u',');
}

} // namespace

TEST(ClientDataSetOverTable, ReadsTypedValuesAsTheRowTableDid)
{
    ClientDataSet table;
    ASSERT_TRUE(table.loadPacket(goodsPacket()));
    // A loaded packet reads from the shared table and cannot be edited until something is written.
    ASSERT_FALSE(table.isEditable());
    EXPECT_TRUE(table.isActive());
    const struct {
        int recNo;
        const char *field;
        const char *text;
        qint64 integer;
        double real;
        bool null;
    } cases[] = {
        {1, "F_SPMC", "纯牛奶", 0, 0.0, false},
        {1, "f_jb", "2", 2, 2.0, false},
        {1, "f_xsdj", "2.5", 2, 2.5, false},   // a float is cut towards zero
        {2, "f_xsdj", "2", 2, 2.0, false},     // whole: no decimal part
        {3, "f_xsdj", "0.3", 0, 0.1 + 0.2, false}, // 15 significant digits
        {3, "f_spbm", " 12 ", 12, 12.0, false},  // a text that is a number
        {3, "f_spmc", "", 0, 0.0, true},
        {3, "f_jb", "", 0, 0.0, true},
        {4, "f_spbm", "abc", 0, 0.0, false},
        {4, "f_jb", "-3", -3, -3.0, false},
        {4, "f_xsdj", "-2.7", -2, -2.7, false},
        {5, "f_spbm", "", 0, 0.0, true},       // no such record
        {1, "nothing", "", 0, 0.0, true},       // no such field
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " of record " + std::to_string(c.recNo));
        EXPECT_EQ(table.asString(c.recNo, c.field), QString::fromUtf8(c.text));
        EXPECT_EQ(table.asInteger(c.recNo, c.field), c.integer);
        EXPECT_DOUBLE_EQ(table.asFloat(c.recNo, c.field), c.real);
        // Null values and missing records or fields all read as an invalid QVariant.
        EXPECT_EQ(!table.value(c.recNo, c.field).isValid(), c.null);
    }
    EXPECT_EQ(table.value(1, "f_jb").typeId(), QMetaType::LongLong);
    EXPECT_EQ(table.row(2), (QVariantList{"10010002", "矿泉水", qint64(1), 2.0}));
    // A record past the end gives an empty list.
    EXPECT_TRUE(table.row(9).isEmpty());
}

TEST(ClientDataSetOverTable, LoadingSharesTheTableAndWritingCopiesIt)
{
    const QVariant packet = goodsPacket();
    ClientDataSet table;
    ASSERT_TRUE(table.loadPacket(packet));
    EXPECT_EQ(table.table(), ResultTable::fromVariant(packet)); // not a copy
    // This copy keeps reading the shared table after the write below.
    const ClientDataSet before = table;
    const QString names = column(table, "f_spmc");

    // The first write copies the table into editable rows, which makes table() null. The text is
    // then cut to f_spmc's 60 GBK bytes.
    ASSERT_TRUE(table.setValue(2, "f_spmc", "矿泉水550ml, a name too long for its field of sixty bytes ......"));
    EXPECT_TRUE(table.isEditable());
    EXPECT_EQ(table.table(), nullptr);
    EXPECT_EQ(GbkLength(table.asString(2, "f_spmc")), 60);
    // Every other read is as before, numbers included.
    EXPECT_EQ(column(table, "f_spbm"), column(before, "f_spbm"));
    EXPECT_EQ(column(table, "f_jb"), column(before, "f_jb"));
    EXPECT_EQ(column(table, "f_xsdj"), column(before, "f_xsdj"));
    EXPECT_EQ(table.asInteger(4, "f_xsdj"), -2);
    EXPECT_TRUE(table.value(3, "f_spmc").isNull());
    // The shared table and the copy taken before did not change.
    EXPECT_EQ(column(before, "f_spmc"), names);
    // ResultTable indexes rows and columns from 0, so (1,1) is record 2's f_spmc.
    EXPECT_EQ(ResultTable::fromVariant(packet)->text(1, 1), "矿泉水");

    // Editable rows take new records. The fifth is appended, then deleting record 1 moves 10010002
    // to the front.
    EXPECT_EQ(table.appendRecord(), 5);
    EXPECT_TRUE(table.deleteRecord(1));
    EXPECT_EQ(table.recordCount(), 4);
    EXPECT_EQ(table.asString(1, "f_spbm"), "10010002");
}

TEST(ClientDataSetOverTable, FiltersAndSortsThroughTheView)
{
    ClientDataSet table;
    ASSERT_TRUE(table.loadPacket(goodsPacket()));
    // Drops the record whose name contains 奶. The record with a null name passes, so three of the
    // four show.
    table.setFilterText("( f_spbm<>'temp@temp@temp' ) and (f_spmc NOT LIKE '%奶%')");
    EXPECT_EQ(table.recordCount(), 4) << "the filter waits for its switch";
    table.setFiltered(true);
    EXPECT_EQ(column(table, "f_spbm"), "10010002, 12 ,abc");
    // Sorts by f_jb then f_xsdj, with f_jb descending. Among 1, null and -3 this gives 1, -3,
    // null.
    table.addIndex("byPrice", "f_jb;f_xsdj", "f_jb");
    EXPECT_EQ(table.indexNames(), QStringList{"byPrice"});
    table.setIndexName("BYPRICE");
    EXPECT_EQ(table.indexName(), "byPrice");
    EXPECT_EQ(column(table, "f_jb"), "1,-3,"); // descending, null last
    EXPECT_EQ(table.asString(1, "f_spmc"), "矿泉水");
    // view().rows() gives the 0-based table row behind each shown record.
    EXPECT_EQ(table.view().rows(), (std::vector<int>{1, 3, 2}));

    // Writing through a sorted, filtered view changes the record it named.
    ClientDataSet edited = table;
    // Record 2 of the view is table row 3 (abc), and its name is changed there. The copy's rows
    // come back in table order, with filtering and the current index dropped.
    ASSERT_TRUE(edited.setValue(2, "f_spmc", "苹果"));
    EXPECT_FALSE(edited.isFiltered());
    EXPECT_EQ(edited.indexName(), "");
    EXPECT_EQ(edited.filterText(), table.filterText());
    EXPECT_EQ(column(edited, "f_spmc"), "纯牛奶,矿泉水,,苹果");

    // The original set keeps its view. It is now unfiltered but still sorted by f_jb descending
    // with nulls last.
    table.setFiltered(false);
    EXPECT_EQ(column(table, "f_jb"), "2,1,-3,");
    // Index names match without case, and deleting the current index returns to table order.
    table.deleteIndex("byprice");
    EXPECT_EQ(table.indexName(), "");
    EXPECT_EQ(column(table, "f_jb"), "2,1,,-3");
}

TEST(ClientDataSetOverTable, FilterAndIndexFaultsReachTheCaller)
{
    ClientDataSet table;
    ASSERT_TRUE(table.loadPacket(goodsPacket()));
    // An incomplete expression and an unknown field both throw and leave the filter text empty.
    EXPECT_THROW(table.setFilterText("f_spbm = "), FilterError);
    EXPECT_THROW(table.setFilterText("f_nothing = '1'"), FilterError);
    EXPECT_EQ(table.filterText(), "");
    EXPECT_THROW(table.addIndex("x", "f_nothing"), IndexError);
    EXPECT_THROW(table.setIndexName("missing"), IndexError);
    EXPECT_THROW(table.deleteIndex("missing"), IndexError);
    // None of these faults changes the four records shown.
    EXPECT_EQ(table.recordCount(), 4);
}

TEST(ClientDataSetOverTable, ANewLoadKeepsTheFilterAndTheIndexes)
{
    ClientDataSet table;
    ASSERT_TRUE(table.loadPacket(goodsPacket()));
    table.setFilterText("f_jb >= 1");
    table.setFiltered(true);
    table.addIndex("byCode", "f_spbm", "f_spbm");
    table.setIndexName("byCode");

    // The kept filter f_jb >= 1 meets new values 0, 5 and 7, leaving codes 2 and 3.
    ASSERT_TRUE(table.loadPacket(DataPacket::make(kGoodsFields, {{"1", "a", 0, 0}, {"2", "b", 5, 0}, {"3", "c", 7, 0}})));
    EXPECT_TRUE(table.isFiltered());
    EXPECT_EQ(column(table, "f_spbm"), "2,3");
    EXPECT_EQ(table.indexNames(), QStringList{"byCode"});
    EXPECT_EQ(table.indexName(), "") << "a new result shows its own order";
    table.setIndexName("byCode");
    // byCode sorts f_spbm descending.
    EXPECT_EQ(column(table, "f_spbm"), "3,2");

    // A result without the filter's field is loaded, unfiltered, and the fault reported.
    EXPECT_THROW(table.loadPacket(DataPacket::make({{"f_other", FieldType::Text, 4}}, {{"x"}, {"y"}})), FilterError);
    EXPECT_FALSE(table.isFiltered());
    EXPECT_EQ(column(table, "f_other"), "x,y");
}

TEST(ClientDataSetOverTable, EditableRowsBecomeATableForTheView)
{
    ClientDataSet rows({{"k", FieldType::Text, 4}, {"n", FieldType::Integer, 0}});
    EXPECT_TRUE(rows.isEditable());
    EXPECT_EQ(rows.table(), nullptr);
    // Three editable records with n values 2, 3 and 1.
    for (const auto &[k, n] : {std::pair{"b", 2}, std::pair{"a", 3}, std::pair{"c", 1}}) {
        const int r = rows.appendRecord();
        rows.setValue(r, "k", k);
        rows.setValue(r, "n", n);
    }
    // Selecting an index turns the editable rows into a table behind a view, so the set stops
    // being editable. Ascending n gives c, b, a.
    rows.addIndex("byN", "n");
    rows.setIndexName("byN");
    EXPECT_FALSE(rows.isEditable());
    EXPECT_EQ(column(rows, "k"), "c,b,a");
    ASSERT_NE(rows.table(), nullptr);
    EXPECT_EQ(rows.view().recordCount(), 3);
    // A default set holds no data and is inactive.
    EXPECT_FALSE(ClientDataSet().isActive());
}

TEST(DataPacketForms, BothFormsAreReadAndOnlyThey)
{
    const ResultTablePtr table = ResultTable::fromRows({{"a", FieldType::Integer, 0}, {"b", FieldType::Text, 3}},
                                                       {{1, "x"}, {QVariant(), "yy"}});
    const QVariant tablePacket = DataPacket::fromTable(table);
    // The first row carries one value beyond the single field.
    const QVariant rowsPacket = DataPacket::make({{"a", FieldType::Integer, 0}}, {{1, "extra"}, {2}});
    const struct {
        const char *what;
        QVariant value;
        bool packet;
    } cases[] = {
        {"table packet", tablePacket, true},
        {"rows packet", rowsPacket, true},
        {"no value", QVariant(), false},
        {"text", QVariant("goodsback.packet"), false},
        {"a map without the marker", QVariantMap{{"fields", QVariantList()}}, false},
        {"a null table", DataPacket::fromTable(nullptr), false},
        {"a list of errors", QVariantList{"error"}, false},
    };
    // isPacket, toTable and loadPacket must accept exactly the same values.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DataPacket::isPacket(c.value), c.packet);
        EXPECT_EQ(DataPacket::toTable(c.value) != nullptr, c.packet);
        ClientDataSet loaded;
        EXPECT_EQ(loaded.loadPacket(c.value), c.packet);
    }
    // toTable returns the same table object that a table packet wraps.
    EXPECT_EQ(DataPacket::toTable(tablePacket), table);
    QList<FieldDef> fields;
    QList<QVariantList> rows;
    ASSERT_TRUE(DataPacket::read(tablePacket, &fields, &rows));
    EXPECT_EQ(fields.at(1).size, 3);
    // read returns the integer as qint64 and keeps the null.
    EXPECT_EQ(rows, (QList<QVariantList>{{qint64(1), "x"}, {QVariant(), "yy"}}));
    const ResultTablePtr fromRows = DataPacket::toTable(rowsPacket);
    ASSERT_NE(fromRows, nullptr);
    EXPECT_EQ(fromRows->columnCount(), 1) << "values beyond the fields are dropped";
    // integer(1, 0) reads the second row, counted from 0, which holds 2.
    EXPECT_EQ(fromRows->integer(1, 0), 2);
}
