#include "dataservice/ClientDataSet.h"

#include <gtest/gtest.h>

namespace {
QVariant samplePacket()
{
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
    EXPECT_EQ(table.asString(1, "f_sl"), "2");
    EXPECT_EQ(table.asString(2, "f_sl"), "2.5");
    // Unknown fields and records read as empty, never crash.
    EXPECT_EQ(table.asString(3, "f_djh"), "");
    EXPECT_EQ(table.asString(0, "f_djh"), "");
    EXPECT_EQ(table.asInteger(1, "nope"), 0);
    EXPECT_EQ(table.asInteger(1, "f_djh"), 1);
}

TEST(ClientDataSet, ReplacesContentsOrKeepsThemOnBadPacket)
{
    ClientDataSet table;
    ASSERT_TRUE(table.loadPacket(samplePacket()));
    EXPECT_FALSE(table.loadPacket(QVariant(QStringLiteral("not a packet"))));
    EXPECT_EQ(table.recordCount(), 2);
    ASSERT_TRUE(table.loadPacket(DataPacket::make({{"x", FieldType::Text, 0}}, {})));
    EXPECT_TRUE(table.isEmpty());
    EXPECT_FALSE(table.hasField("f_djh"));
}

TEST(ClientDataSet, CutsTextToItsSizeInGbkBytes)
{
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
    EXPECT_FALSE(rows.setValue(r, "missing", 1));
    EXPECT_FALSE(rows.setValue(r + 1, "f_n", 1));
}

TEST(ClientDataSet, InsertsAndDeletesRecords)
{
    ClientDataSet rows({{"k", FieldType::Text, 0}});
    rows.setValue(rows.appendRecord(), "k", "b");
    rows.setValue(rows.insertRecord(1), "k", "a");
    rows.setValue(rows.appendRecord(), "k", "c");
    EXPECT_EQ(rows.asString(1, "k") + rows.asString(2, "k") + rows.asString(3, "k"), "abc");
    EXPECT_TRUE(rows.deleteRecord(2));
    EXPECT_FALSE(rows.deleteRecord(3));
    EXPECT_EQ(rows.asString(2, "k"), "c");
    ClientDataSet copy;
    ASSERT_TRUE(copy.loadPacket(rows.toPacket()));
    EXPECT_EQ(copy.recordCount(), 2);
}
