/*
 * Checks the filter language that selects rows of a ResultTable. FilterExpression::parse turns
 * text into a tree, bind resolves its field names against one table into a RowFilter, and select
 * or accepts apply that filter to row numbers. A fixed five-row table with nulls, a quote and
 * numbers kept as text serves every case. Parameterized suites list expressions with the rows that
 * should pass, and another lists malformed expressions with the position and part of the reason
 * the FilterError must carry. Further tests cover deep nesting, very long conjunctions, empty
 * expressions and binding one tree to two tables.
 */
#include "dataservice/FilterExpression.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

// Five rows with text, integer and float fields, nulls, a quote and numbers kept as text.
ResultTablePtr goodsTable()
{
    const QList<FieldDef> fields{
        {QStringLiteral("f_spbm"), FieldType::Text, 13},  {QStringLiteral("f_spmc"), FieldType::Text, 40},
        {QStringLiteral("f_dnxh"), FieldType::Integer, 0}, {QStringLiteral("f_price"), FieldType::Float, 0},
        {QStringLiteral("f_code"), FieldType::Text, 10},  {QStringLiteral("f_x"), FieldType::Text, 10},
    };
    // Row 3 is null in every field after the name, and row 4 keeps '007' as text and an empty,
    // non-null f_x. The null, text and number cases below depend on these rows.
    return ResultTable::fromRows(fields, {
        {QStringLiteral("6901"), QStringLiteral("纯牛奶"), 1, 2.5, QStringLiteral("10"), QStringLiteral("it's")},
        {QStringLiteral("6902"), QStringLiteral("奶糖"), 3, 10.0, QStringLiteral("9"), QStringLiteral("a")},
        {QStringLiteral("6903"), QStringLiteral("面包"), 5, 0.5, QStringLiteral("abc"), QStringLiteral("Abc")},
        {QStringLiteral("7001"), QStringLiteral("Milk"), QVariant(), QVariant(), QVariant(), QVariant()},
        {QStringLiteral("7002"), QStringLiteral("milk tea"), 10, 7.25, QStringLiteral("007"), QString("")},
    });
}

// The rows that pass, as "0,2,4".
std::string passingRows(const QString &expression, const ResultTablePtr &table)
{
    // Every row index from 0 to rowCount-1 is handed to select, and the rows that pass come back
    // in order.
    const RowFilter filter = FilterExpression::parse(expression).bind(table);
    std::vector<int> all(std::size_t(table->rowCount()));
    std::iota(all.begin(), all.end(), 0);
    QStringList rows;
    for (const int row : filter.select(all))
        rows << QString::number(row);
    return rows.join(u',').toStdString();
}

struct FilterCase {
    const char16_t *expression;
    const char *rows;
};

// Lets GoogleTest print a case in failure messages as its expression instead of raw bytes.
void PrintTo(const FilterCase &c, std::ostream *os)
{
    *os << QString::fromUtf16(c.expression).toStdString();
}

class FilterLanguage : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterLanguage, SelectsTheExpectedRows)
{
    const FilterCase c = GetParam();
    EXPECT_EQ(passingRows(QString::fromUtf16(c.expression), goodsTable()), c.rows);
}

// Expressions in the shape the condition builder writes: parenthesised terms joined by And or OR
// in any letter case, and the always-true 1=1.
INSTANTIATE_TEST_SUITE_P(WhatTheConditionBuilderWrites, FilterLanguage, ::testing::Values(
    FilterCase{u"( f_spbm = '6901' ) And ( f_spmc LIKE '%奶%' )", "0"},
    FilterCase{u"( f_dnxh > 3 )", "2,4"},
    FilterCase{u"( f_spmc<>'temp@temp@temp' )", "0,1,2,3,4"},
    FilterCase{u"( f_spbm NOT LIKE '%1' ) OR ( f_x = 'it''s' )", "0,1,2,4"},
    FilterCase{u"( f_spmc<>'temp@temp@temp' ) and (f_spmc<>'纯牛奶' and f_spmc<>'奶糖')", "2,3,4"},
    FilterCase{u"( 1=1 Or f_spbm = '6901' )", "0,1,2,3,4"},
    FilterCase{u"( 1=1  )", "0,1,2,3,4"},
    FilterCase{u"( f_spbm LIKE '690%' )", "0,1,2"},
    FilterCase{u"f_spmc LIKE '%奶%'", "0,1"}));

// An integer field compares with a float literal numerically. For example, f_dnxh > 2.5 over 1, 3,
// 5, null (read as 0) and 10 passes rows 1, 2 and 4.
INSTANTIATE_TEST_SUITE_P(Operators, FilterLanguage, ::testing::Values(
    FilterCase{u"f_dnxh = 3", "1"},
    FilterCase{u"f_dnxh <> 3", "0,2,3,4"},  // the null reads as 0
    FilterCase{u"f_dnxh != 3", "0,2,3,4"},
    FilterCase{u"f_dnxh < 3", "0,3"},
    FilterCase{u"f_dnxh <= 3", "0,1,3"},
    FilterCase{u"f_dnxh >= 5", "2,4"},
    FilterCase{u"f_dnxh > 2.5", "1,2,4"},
    FilterCase{u"f_price > 2.5", "1,4"},
    FilterCase{u"f_price = 10", "1"},
    FilterCase{u"f_price <= '0.5'", "2,3"},  // a quoted number meets a numeric field as a number
    FilterCase{u"f_spbm > '6902'", "2,3,4"},
    FilterCase{u"f_spbm < '7'", "0,1,2"},
    FilterCase{u"f_spmc = 'milk tea'", "4"},
    FilterCase{u"f_spmc = 'MILK TEA'", ""},  // text compares with letter case
    FilterCase{u"f_spmc >= 'm'", "0,1,2,4"}, // code unit order: 'M' < 'm' < CJK
    FilterCase{u"f_x = ''", "3,4"},          // a null reads as empty text
    FilterCase{u"f_x = 'it''s'", "0"},
    FilterCase{u"f_spbm IN ('6901', '7002')", "0,4"},
    FilterCase{u"f_dnxh NOT IN (1, 3)", "2,3,4"},
    FilterCase{u"f_dnxh BETWEEN 3 AND 5", "1,2"},
    FilterCase{u"f_dnxh not between 3 and 5", "0,3,4"},
    FilterCase{u"f_dnxh IS NULL", "3"},
    FilterCase{u"f_code is not null", "0,1,2,4"}));

INSTANTIATE_TEST_SUITE_P(LikePatterns, FilterLanguage, ::testing::Values(
    FilterCase{u"f_spbm LIKE '690_'", "0,1,2"},
    FilterCase{u"f_spbm LIKE '69_'", ""},
    FilterCase{u"f_spmc LIKE '%k%'", "3,4"},
    FilterCase{u"f_spmc LIKE 'M%'", "3"},
    FilterCase{u"f_spmc NOT LIKE '%奶%'", "2,3,4"},
    FilterCase{u"f_dnxh LIKE '1%'", "0,4"}));  // a number matches by its text

// In the first case AND joins f_dnxh = 3 with f_spbm = '7001', which no row meets, so only row 0
// passes. The third case shows the same keywords in mixed letter case.
INSTANTIATE_TEST_SUITE_P(PrecedenceAndKeywords, FilterLanguage, ::testing::Values(
    FilterCase{u"f_dnxh = 1 OR f_dnxh = 3 AND f_spbm = '7001'", "0"},  // AND binds tighter
    FilterCase{u"(f_dnxh = 1 OR f_dnxh = 3) AND f_spbm = '6902'", "1"},
    FilterCase{u"f_dnxh = 1 oR f_dnxh = 3 aNd f_spbm = '6902'", "0,1"},
    FilterCase{u"NOT f_dnxh > 3", "0,1,3"},
    FilterCase{u"not (f_spmc like '%奶%') and not f_spbm = '7001'", "2,4"},
    FilterCase{u"((f_dnxh>=5))and(f_spbm='7002')", "4"},
    FilterCase{u"\t f_spbm\n=\n'6901' ", "0"},
    FilterCase{u"f_spbm = '6901' or f_spbm = '7001' or f_dnxh = 5", "0,2,3"},
    FilterCase{u"", "0,1,2,3,4"},
    FilterCase{u"   ", "0,1,2,3,4"}));

// In f_code > 8, '10' and '9' compare as numbers. 'abc' is no number and compares as text with
// '8', where the letter sorts after the digit. '007' reads as 7 and fails.
INSTANTIATE_TEST_SUITE_P(NumbersAndFields, FilterLanguage, ::testing::Values(
    FilterCase{u"f_code > 8", "0,1,2"},   // numbers as numbers, 'abc' as text against '8'
    FilterCase{u"f_code = 7", "4"},       // '007' is the number 7
    FilterCase{u"f_code = '7'", ""},      // a quoted value compares as text
    FilterCase{u"f_code = '007'", "4"},
    FilterCase{u"F_SPBM = '6901'", "0"},  // field names in any letter case
    FilterCase{u"a.f_spbm = '6901'", "0"}, // a name qualified by a table alias
    FilterCase{u"'6901' = f_spbm", "0"},
    FilterCase{u"3 < f_dnxh", "2,4"},
    FilterCase{u"f_dnxh < f_price", "0,1"},
    FilterCase{u"-1 < f_dnxh", "0,1,2,3,4"},
    FilterCase{u"1 = 0", ""}));

// The positions are counted from 1, and an error at the end of the text points one past its last
// character. "( f_spbm = '6901' " has 18 characters, so the missing parenthesis is reported at 19,
// and F_NONE in the second unknown-field case starts at 18.
struct BadCase {
    const char16_t *expression;
    qsizetype position;
    const char16_t *reason; // a part of the reason
};

void PrintTo(const BadCase &c, std::ostream *os)
{
    *os << QString::fromUtf16(c.expression).toStdString();
}

class MalformedFilter : public ::testing::TestWithParam<BadCase> {};

TEST_P(MalformedFilter, ThrowsNamingThePosition)
{
    const BadCase c = GetParam();
    const ResultTablePtr table = goodsTable();
    try {
        // Some errors, such as an unknown field, are raised only by bind, so the call covers both
        // steps.
        FilterExpression::parse(QString::fromUtf16(c.expression)).bind(table);
        FAIL() << "no error";
    } catch (const FilterError &e) {
        EXPECT_EQ(e.position(), c.position) << e.what();
        EXPECT_TRUE(e.reason().contains(QString::fromUtf16(c.reason))) << e.what();
        // The message text must state the same position as the position() accessor.
        EXPECT_TRUE(e.message().contains(QStringLiteral("第 %1 个字符").arg(c.position))) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(BadInputs, MalformedFilter, ::testing::Values(
    BadCase{u"( f_spbm = '6901' ", 19, u"缺少右括号"},
    BadCase{u"((f_spbm = '6901')", 19, u"缺少右括号"},
    BadCase{u"( f_spbm = '6901' ) )", 21, u"多余的右括号"},
    BadCase{u"f_spbm = 'abc", 10, u"引号没有闭合"},
    BadCase{u"f_x = 'it's'", 12, u"引号没有闭合"},
    BadCase{u"f_none = 1", 1, u"f_none"},
    BadCase{u"f_spbm = '1' And F_NONE LIKE '%a%'", 18, u"F_NONE"},
    BadCase{u"f_spbm =", 9, u"缺少比较的值"},
    BadCase{u"f_spbm = '1' 'x'", 14, u"多余的内容"},
    BadCase{u"f_spbm '1'", 8, u"缺少比较运算符"},
    BadCase{u"f_spbm", 7, u"缺少比较运算符"},
    BadCase{u"And f_spbm = '1'", 1, u"缺少条件"},
    BadCase{u"f_spbm = '1' And", 17, u"缺少条件"},
    BadCase{u"f_spbm = '1' Or Or f_spbm = '2'", 17, u"缺少条件"},
    BadCase{u"()", 2, u"缺少条件"},
    BadCase{u"f_spbm LIKE 5", 13, u"LIKE"},
    BadCase{u"f_spbm NOT = '1'", 12, u"NOT"},
    BadCase{u"f_dnxh = 'abc'", 10, u"不是数字"},
    BadCase{u"f_dnxh IN (1, 'x')", 15, u"不是数字"},
    BadCase{u"f_spbm # '1'", 8, u"#"},
    BadCase{u"f_spbm = 5x", 11, u"x"},
    BadCase{u"f_spbm IN ('1', ", 17, u"缺少值"},
    BadCase{u"f_spbm IN '1'", 11, u"左括号"},
    BadCase{u"f_spbm BETWEEN '1' '2'", 20, u"AND"},
    BadCase{u"f_spbm IS '1'", 11, u"NULL"}));

TEST(FilterExpression, DeepNestingIsRefusedNotACrash)
{
    // Parentheses or NOT nested 5000 deep must be refused with a FilterError while parsing.
    const QString deep = QString(5000, u'(') + QStringLiteral("f_spbm = '1'") + QString(5000, u')');
    EXPECT_THROW(FilterExpression::parse(deep), FilterError);
    const QString nots = QStringLiteral("NOT ").repeated(5000) + QStringLiteral("f_spbm = '1'");
    EXPECT_THROW(FilterExpression::parse(nots), FilterError);
}

TEST(FilterExpression, ALongExclusionListActsAsOneSet)
{
    // The partial-mismatch filter lists every excluded value, once per row that carries it.
    QStringList parts;
    // The 20000 terms alternate the names of rows 0 and 1, and the last term excludes row 2 by its
    // f_dnxh of 5. Row 3's null f_dnxh reads as 0, so rows 3 and 4 remain.
    for (int i = 0; i < 20000; ++i)
        parts << QStringLiteral("f_spmc<>'%1'").arg(i % 2 ? QStringLiteral("纯牛奶") : QStringLiteral("奶糖"));
    parts << QStringLiteral("f_dnxh<>5");
    const QString expression = QStringLiteral("( f_spmc<>'temp@temp@temp' ) and (") + parts.join(QStringLiteral(" and "))
        + QStringLiteral(")");
    EXPECT_EQ(passingRows(expression, goodsTable()), "3,4");
}

TEST(FilterExpression, EmptyExpressionPassesEverythingEvenWithoutATable)
{
    const FilterExpression empty = FilterExpression::parse(QStringLiteral("  "));
    // A blank expression and ( 1=1 ) both bind to a filter that reports passesEverything, while a
    // real condition leaves the expression non-empty.
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(empty.bind(goodsTable()).passesEverything());
    EXPECT_TRUE(FilterExpression::parse(QStringLiteral("( 1=1 )")).bind(goodsTable()).passesEverything());
    EXPECT_FALSE(FilterExpression::parse(QStringLiteral("f_dnxh > 0")).isEmpty());
}

TEST(FilterExpression, OneTreeBindsToSeveralTables)
{
    const FilterExpression expression = FilterExpression::parse(QStringLiteral("f_spmc LIKE '%奶%'"));
    // The second table spells the field in capitals and has only that column, so the same tree
    // resolves the name separately for each table. accepts gives false for a row beyond the table.
    const ResultTablePtr other = ResultTable::fromRows({{QStringLiteral("F_SPMC"), FieldType::Text, 0}},
                                                       {{QStringLiteral("面")}, {QStringLiteral("奶")}});
    const RowFilter onGoods = expression.bind(goodsTable());
    const RowFilter onOther = expression.bind(other);
    EXPECT_TRUE(onGoods.accepts(0));
    EXPECT_FALSE(onGoods.accepts(2));
    EXPECT_FALSE(onOther.accepts(0));
    EXPECT_TRUE(onOther.accepts(1));
    EXPECT_FALSE(onOther.accepts(7)); // no such row
}

} // namespace
