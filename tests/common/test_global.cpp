/*
 * Checks the free helpers of common/global.h: integer checking, zero padding, month ranges and
 * month-table unions, error texts, delimited fields, trimmed splitting, variant arrays and the IIf
 * choosers. Most tests run a table of inputs and expected results in a loop, streaming the input
 * into the failure message.
 */
#include "common/global.h"

#include <gtest/gtest.h>

#include <limits>

TEST(IsInteger, AcceptsWhatTheConversionAccepts)
{
    // The limits are the signed 64-bit bounds, so one past either end is refused. Leading spaces
    // are accepted but trailing ones are not, and a sign must be followed by digits.
    const struct {
        const char *text;
        bool expected;
    } cases[] = {
        {"0", true}, {"123", true}, {"-5", true}, {"+7", true}, {"  42", true},
        {"9223372036854775807", true}, {"-9223372036854775808", true},
        {"9223372036854775808", false}, {"-9223372036854775809", false},
        {"", false}, {"   ", false}, {"12 ", false}, {"1a", false}, {"-", false}, {"1.5", false}, {"--1", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsInteger(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(ZeroPadNumber, PadsCutsOrKeeps)
{
    // The value is formatted and left-padded with zeros to the width. With cut set, a longer text
    // keeps only its last width characters, so 123456 at width 4 gives 3456. The minus sign is
    // padded like any character, so -12 at width 5 becomes 00-12, and width 0 with cut gives the
    // empty text.
    const struct {
        int width;
        bool cut;
        qint64 value;
        const char *expected;
    } cases[] = {
        {10, true, 1, "0000000001"},
        {4, true, 123456, "3456"},
        {4, false, 123456, "123456"},
        {10, true, 1234567890, "1234567890"},
        {5, true, -12, "00-12"},
        {0, true, 7, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ZeroPadNumber(c.width, c.cut, c.value), QString::fromUtf8(c.expected)) << c.width << " " << c.value;
}

TEST(MonthsBetween, RunsNewestFirstAcrossYears)
{
    // The list starts non-empty to show that MonthsBetween replaces its output instead of
    // appending to it.
    QStringList months{QStringLiteral("stale")};
    // Months run from the later bound back to the earlier and cross the year boundary: 200411 to
    // 200502 gives four entries, newest first. A start after the end gives an empty list.
    MonthsBetween(QStringLiteral("200411"), QStringLiteral("200502"), months);
    EXPECT_EQ(months, (QStringList{"200502", "200501", "200412", "200411"}));

    MonthsBetween(QStringLiteral("200507"), QStringLiteral("200506"), months);
    EXPECT_TRUE(months.isEmpty());

    MonthsBetween(QStringLiteral("200503"), QStringLiteral("200503"), months);
    EXPECT_EQ(months, QStringList{"200503"});
}

TEST(MonthsBetween, RejectsBadMonths)
{
    QStringList months;
    // Each bad start is not a valid YYYYMM: it is too short, has month 13, a non-digit, letters,
    // or is empty. Month 00 is refused as the end too.
    for (const char *bad : {"2005", "200513", "20050a", "abcdef", ""})
        EXPECT_THROW(MonthsBetween(QString::fromUtf8(bad), QStringLiteral("200506"), months), MonthConversionError) << bad;
    EXPECT_THROW(MonthsBetween(QStringLiteral("200501"), QStringLiteral("200500"), months), MonthConversionError);
}

TEST(UnionOverMonths, RepeatsTheTemplatePerMonth)
{
    // The template names its table with tb000000, and each month's copy puts that month's YYYYMM
    // in its place.
    const QString t = QStringLiteral("select f_djh from tb000000_ddzx_thszdzb");
    // The last argument picks Union, which drops duplicate rows, over Union All. Unlike
    // MonthsBetween, the copies run oldest first, and an empty range gives an empty string.
    EXPECT_EQ(UnionOverMonths(t, "200506", "200507", false),
              "select f_djh from tb200506_ddzx_thszdzb Union All select f_djh from tb200507_ddzx_thszdzb");
    EXPECT_EQ(UnionOverMonths(t, "200412", "200501", true),
              "select f_djh from tb200412_ddzx_thszdzb Union select f_djh from tb200501_ddzx_thszdzb");
    EXPECT_EQ(UnionOverMonths(t, "200507", "200507", false), "select f_djh from tb200507_ddzx_thszdzb");
    EXPECT_EQ(UnionOverMonths(t, "200508", "200507", false), "");
    // Every occurrence is replaced, and only in its exact letter case.
    EXPECT_EQ(UnionOverMonths("tb000000_a join tb000000_b on TB000000", "200507", "200507", false),
              "tb200507_a join tb200507_b on TB000000");
}

TEST(BuildErrorText, JoinsMessagesOrSaysUnknown)
{
    // A list of messages is joined with CRLF, with the heading as the first line when one is
    // given. A variant that is not a list, or an empty variant, gives the unknown-error text after
    // the heading.
    EXPECT_EQ(BuildErrorText(QVariantList{"first", "second"}, QString()), "first\r\nsecond");
    EXPECT_EQ(BuildErrorText(QVariantList{}, QString()), "");
    EXPECT_EQ(BuildErrorText(QVariantList{"only"}, "保存失败"), "保存失败\r\nonly");
    EXPECT_EQ(BuildErrorText(QVariant(QStringLiteral("plain text")), QString()), "未知错误！");
    EXPECT_EQ(BuildErrorText(QVariant(), "头"), "头\r\n未知错误！");
}

TEST(Fields, CountAndGet)
{
    // The count is the number of separators plus one, so empty fields count ("a,,b" has 3), but an
    // empty text has 0 fields. GetField numbers fields from 1 and gives empty text past the last
    // one.
    EXPECT_EQ(CountFields("", ','), 0);
    EXPECT_EQ(CountFields("a", ','), 1);
    EXPECT_EQ(CountFields("a,,b", ','), 3);

    const struct {
        const char *text;
        int n;
        const char *expected;
    } cases[] = {
        {"a,b,c", 1, "a"}, {"a,b,c", 2, "b"}, {"a,b,c", 3, "c"}, {"a,b,c", 4, ""},
        {"abc", 1, ""}, {"a,,b", 2, ""}, {"a,,b", 3, "b"}, {",x", 1, ""}, {",x", 2, "x"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetField(QString::fromUtf8(c.text), ',', c.n), QString::fromUtf8(c.expected)) << c.text << " #" << c.n;
}

TEST(SplitTrimmed, TrimsAndReportsEmptyItems)
{
    QStringList items{QStringLiteral("stale")};
    // The separator is matched as given, spaces included. The result is false when any item is
    // empty after trimming, and the items are still filled in: "a=1 and" split on "and" gives
    // "a=1" and "".
    EXPECT_TRUE(SplitTrimmed(" and ", "a=1 and b=2", items));
    EXPECT_EQ(items, (QStringList{"a=1", "b=2"}));

    EXPECT_FALSE(SplitTrimmed("and", "a=1 and", items));
    EXPECT_EQ(items, (QStringList{"a=1", ""}));

    EXPECT_TRUE(SplitTrimmed(",", "  lone  ", items));
    EXPECT_EQ(items, QStringList{"lone"});
}

TEST(StringsToVariantArray, ArrayOrUnassigned)
{
    // An empty list gives an invalid QVariant, not a variant holding an empty list.
    EXPECT_FALSE(StringsToVariantArray({}).isValid());
    const QVariant v = StringsToVariantArray({"x", "y"});
    ASSERT_EQ(v.typeId(), QMetaType::QVariantList);
    EXPECT_EQ(v.toList(), (QVariantList{"x", "y"}));
}

TEST(IIf, ChoosesByCondition)
{
    EXPECT_EQ(IIfStr(true, "a", "b"), "a");
    EXPECT_EQ(IIfStr(false, "a", "b"), "b");
    EXPECT_EQ(IIfInt(true, 1, 2), 1);
    // INT_MIN as the false branch shows that the value passes through unchanged.
    EXPECT_EQ(IIfInt(false, 1, std::numeric_limits<int>::min()), std::numeric_limits<int>::min());
}
