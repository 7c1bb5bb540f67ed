// Condition text from condition lists: operators per factor, field lookup,
// aliases and the field map, quoting, list and range values, the filter-mode
// partial mismatch and its finishing, and the readable condition text.
#include "ui/QueryConditions.h"

#include <gtest/gtest.h>

namespace {

// Caption and factor come as UTF-8 literals so the Chinese words compare equal to the ones
// GenerateCondition recognises.
ConditionItem expr(const char *caption, const char *factor, const QString &value)
{
    return ConditionItem::expression(QString::fromUtf8(caption), QString::fromUtf8(factor), value);
}

// A relation row joins the expressions on either side; its word is written between their
// parenthesised texts.
ConditionItem andItem()
{
    return ConditionItem::relation(RelationAnd());
}

ConditionItem orItem()
{
    return ConditionItem::relation(RelationOr());
}

// The fields of a settings result set: two text fields and two numeric ones.
ConditionFields settingsFields()
{
    // Each field is name, caption, text flag, tag and a last flag that ConditionFieldCaptions
    // filters on; f_je has no caption, so it is found by its name.
    return {
        {QStringLiteral("f_spbm"), QStringLiteral("商品|编码"), true, 0, true},
        {QStringLiteral("f_spmc"), QStringLiteral("商品|名称"), true, 0, true},
        {QStringLiteral("f_dnxh"), QStringLiteral("单内序号"), false, 0, true},
        {QStringLiteral("f_je"), QString(), false, 0, false},
    };
}

// Always Query mode, so a partial mismatch is written directly as NOT LIKE and no probe is handed
// over.
QString queryText(const ConditionItems &items, const QString &alias = QString(), const QString &map = QString())
{
    return GenerateCondition(items, ConditionMode::Query, settingsFields(), alias, map).text;
}

// An empty expected text marks a case that must throw instead of producing text.
struct ExpressionCase {
    const char *caption;
    const char *factor;
    QString value;
    QString expected;
};

} // namespace

TEST(GenerateCondition, ExampleListJoinsExpressionsByRelation)
{
    // Each expression is wrapped in "( … )" with the relation word between; 部分等于 puts % on both
    // sides of the value.
    EXPECT_EQ(queryText({expr("商品|编码", "等于", QStringLiteral("6901")), andItem(),
                         expr("商品|名称", "部分等于", QStringLiteral("奶"))}),
              QStringLiteral("( f_spbm = '6901' ) And ( f_spmc LIKE '%奶%' )"));
    // Relations are written flat, with no grouping of And over OR, so the text reads left to right
    // in the order the list was built.
    EXPECT_EQ(queryText({expr("单内序号", "大于", QStringLiteral("3")), orItem(),
                         expr("单内序号", "小于", QStringLiteral("1")), andItem(),
                         expr("商品|编码", "左等于", QStringLiteral("69"))}),
              QStringLiteral("( f_dnxh > 3 ) OR ( f_dnxh < 1 ) And ( f_spbm LIKE '69%' )"));
}

TEST(GenerateCondition, EmptyListGivesEmptyCondition)
{
    // In Filter mode an empty list gives no text and no probe, and finishing has nothing to
    // append.
    const GeneratedCondition g = GenerateCondition({}, ConditionMode::Filter, settingsFields(), QString(), QString());
    EXPECT_TRUE(g.text.isEmpty());
    EXPECT_TRUE(g.MismatchProbe.isEmpty());
    EXPECT_TRUE(FinishFilterExpression(g).isEmpty());
}

TEST(GenerateCondition, EachFactorWritesItsOperator)
{
    // Text fields quote the value and numeric ones write it bare, except under the pattern
    // factors, which always build a quoted LIKE text.
    const ExpressionCase cases[] = {
        {"商品|编码", "等于", QStringLiteral("6901"), QStringLiteral("( f_spbm = '6901' )")},
        {"商品|编码", "大于", QStringLiteral("6901"), QStringLiteral("( f_spbm > '6901' )")},
        {"商品|编码", "大于等于", QStringLiteral("6901"), QStringLiteral("( f_spbm >= '6901' )")},
        {"商品|编码", "小于", QStringLiteral("6901"), QStringLiteral("( f_spbm < '6901' )")},
        {"商品|编码", "小于等于", QStringLiteral("6901"), QStringLiteral("( f_spbm <= '6901' )")},
        {"商品|编码", "不等于", QStringLiteral("6901"), QStringLiteral("( f_spbm <> '6901' )")},
        {"商品|名称", "部分等于", QStringLiteral("奶"), QStringLiteral("( f_spmc LIKE '%奶%' )")},
        {"商品|名称", "部分不等于", QStringLiteral("奶"), QStringLiteral("( f_spmc NOT LIKE '%奶%' )")},
        {"商品|编码", "左等于", QStringLiteral("69"), QStringLiteral("( f_spbm LIKE '69%' )")},
        // numbers are written bare, without blanks or a leading "+"
        {"单内序号", "大于", QStringLiteral("3"), QStringLiteral("( f_dnxh > 3 )")},
        {"单内序号", "等于", QStringLiteral(" +12 "), QStringLiteral("( f_dnxh = 12 )")},
        {"单内序号", "小于等于", QStringLiteral("-2.5"), QStringLiteral("( f_dnxh <= -2.5 )")},
        {"单内序号", "部分等于", QStringLiteral("12"), QStringLiteral("( f_dnxh LIKE '%12%' )")},
        // a field without a display label is listed under its name
        {"f_je", "不等于", QStringLiteral("0"), QStringLiteral("( f_je <> 0 )")},
        // a comma without ";" or "|" is part of one whole value
        {"商品|名称", "等于", QStringLiteral("a,b"), QStringLiteral("( f_spmc = 'a,b' )")},
        {"商品|名称", "部分等于", QStringLiteral("1,5L"), QStringLiteral("( f_spmc LIKE '%1,5L%' )")},
        // text values keep their blanks
        {"商品|名称", "等于", QStringLiteral(" 奶 "), QStringLiteral("( f_spmc = ' 奶 ' )")},
    };
    // Factor and value go into the failure message so a failing row can be told apart.
    for (const ExpressionCase &c : cases)
        EXPECT_EQ(queryText({expr(c.caption, c.factor, c.value)}), c.expected) << c.factor << ' ' << c.value.toStdString();
}

TEST(GenerateCondition, QuotesInValuesAreDoubled)
{
    // Each single quote inside a value is doubled before the value is wrapped, so the value stays
    // one quoted literal; the LIKE % marks go outside the doubled text.
    const ExpressionCase cases[] = {
        {"商品|名称", "等于", QStringLiteral("O'Neil"), QStringLiteral("( f_spmc = 'O''Neil' )")},
        {"商品|名称", "不等于", QStringLiteral("'"), QStringLiteral("( f_spmc <> '''' )")},
        {"商品|名称", "部分等于", QStringLiteral("x' OR '1'='1"),
         QStringLiteral("( f_spmc LIKE '%x'' OR ''1''=''1%' )")},
        {"商品|名称", "部分不等于", QStringLiteral("a'b"), QStringLiteral("( f_spmc NOT LIKE '%a''b%' )")},
        {"商品|编码", "左等于", QStringLiteral("a'b"), QStringLiteral("( f_spbm LIKE 'a''b%' )")},
        // ";" makes it a list: each element is still quoted on its own
        {"商品|名称", "部分等于", QStringLiteral("'; drop table tb --"),
         QStringLiteral("( f_spmc LIKE '%''%' OR f_spmc LIKE '%drop table tb --%' )")},
        {"商品|编码", "等于", QStringLiteral("a'|b'"), QStringLiteral("( f_spbm >= 'a''' And f_spbm <= 'b''' )")},
    };
    // In the list case the elements are trimmed, so " drop table tb --" loses its leading blank
    // but keeps the quoting.
    for (const ExpressionCase &c : cases)
        EXPECT_EQ(queryText({expr(c.caption, c.factor, c.value)}), c.expected) << c.value.toStdString();
}

TEST(GenerateCondition, CaptionMatchingNoFieldUsesFirstField)
{
    // A caption that matches no field falls back to the first field in the list, here f_spbm.
    EXPECT_EQ(queryText({expr("已删除的列", "等于", QStringLiteral("x"))}), QStringLiteral("( f_spbm = 'x' )"));
}

TEST(GenerateCondition, AliasAndFieldMapChangeTheWrittenField)
{
    struct Case {
        int tag;
        QString alias;
        QString map;
        QString expected;
    };
    // The tag picks an alias from a comma list by 1-based position, and 0 or a position beyond the
    // list picks none; a list without a comma applies whatever the tag. The map holds
    // "name=written" entries split by ";", matched on the name before "=" ignoring case, first
    // match winning, and the written side is lower-cased and still takes the alias.
    const Case cases[] = {
        {0, QStringLiteral("t"), QString(), QStringLiteral("( t.f_x = '1' )")},          // one alias, no comma
        {0, QStringLiteral(" "), QString(), QStringLiteral("( f_x = '1' )")},            // blank list
        {0, QStringLiteral("a,b"), QString(), QStringLiteral("( f_x = '1' )")},          // tag 0 picks none
        {1, QStringLiteral("a,b"), QString(), QStringLiteral("( a.f_x = '1' )")},
        {2, QStringLiteral("a,b"), QString(), QStringLiteral("( b.f_x = '1' )")},
        {3, QStringLiteral("a,b"), QString(), QStringLiteral("( f_x = '1' )")},          // beyond the list
        {0, QString(), QStringLiteral("f_y=s.y;f_x=s.x"), QStringLiteral("( s.x = '1' )")},
        {0, QString(), QStringLiteral("F_X=S.Code"), QStringLiteral("( s.code = '1' )")}, // taken lower-cased
        {0, QString(), QStringLiteral("y=f_x"), QStringLiteral("( f_x = '1' )")},         // named after "=" only
        {0, QString(), QStringLiteral("f_x=a.x;f_x=b.x"), QStringLiteral("( a.x = '1' )")}, // first entry wins
        {0, QStringLiteral("t"), QStringLiteral("f_x=x1"), QStringLiteral("( t.x1 = '1' )")},
    };
    for (const Case &c : cases) {
        // A single text field captioned X, with the tag varying per case.
        const ConditionFields fields{{QStringLiteral("f_x"), QStringLiteral("X"), true, c.tag, true}};
        const GeneratedCondition g = GenerateCondition({ConditionItem::expression(QStringLiteral("X"), QStringLiteral("等于"), QStringLiteral("1"))},
                                                       ConditionMode::Query, fields, c.alias, c.map);
        EXPECT_EQ(g.text, c.expected) << c.tag << ' ' << c.alias.toStdString() << ' ' << c.map.toStdString();
    }
}

TEST(GenerateCondition, ListAndRangeValuesMeanOneOf)
{
    // ";" separates alternatives, with empty elements dropped and blanks trimmed, and "," splits
    // as well once the value also holds ";"; "a|b" is an inclusive range. 等于 and the LIKE factors
    // join alternatives with OR, while 不等于 and 部分不等于 join with And and turn a range into "< OR >".
    const ExpressionCase cases[] = {
        {"商品|编码", "等于", QStringLiteral("6901,6902;"), QStringLiteral("( f_spbm = '6901' OR f_spbm = '6902' )")},
        {"商品|编码", "等于", QStringLiteral(" 6901 ; 6902 "), QStringLiteral("( f_spbm = '6901' OR f_spbm = '6902' )")},
        {"商品|编码", "等于", QStringLiteral("001|009"), QStringLiteral("( f_spbm >= '001' And f_spbm <= '009' )")},
        {"商品|编码", "等于", QStringLiteral("6901;001|009"),
         QStringLiteral("( f_spbm = '6901' OR ( f_spbm >= '001' And f_spbm <= '009' ) )")},
        {"商品|编码", "不等于", QStringLiteral("a;b"), QStringLiteral("( f_spbm <> 'a' And f_spbm <> 'b' )")},
        {"商品|编码", "不等于", QStringLiteral("a;1|5"),
         QStringLiteral("( f_spbm <> 'a' And ( f_spbm < '1' OR f_spbm > '5' ) )")},
        {"商品|名称", "部分等于", QStringLiteral("奶;糖"), QStringLiteral("( f_spmc LIKE '%奶%' OR f_spmc LIKE '%糖%' )")},
        {"商品|编码", "左等于", QStringLiteral("69,70;"), QStringLiteral("( f_spbm LIKE '69%' OR f_spbm LIKE '70%' )")},
        {"商品|名称", "部分不等于", QStringLiteral("奶;糖"),
         QStringLiteral("( f_spmc NOT LIKE '%奶%' And f_spmc NOT LIKE '%糖%' )")},
        {"单内序号", "等于", QStringLiteral("1;3|5"), QStringLiteral("( f_dnxh = 1 OR ( f_dnxh >= 3 And f_dnxh <= 5 ) )")},
    };
    for (const ExpressionCase &c : cases) {
        const QString text = queryText({expr(c.caption, c.factor, c.value)});
        EXPECT_EQ(text, c.expected) << c.factor << ' ' << c.value.toStdString();
        // A list never adds an always-true "1=1" term, for example for the empty element after a
        // trailing ";".
        EXPECT_FALSE(text.contains(QStringLiteral("1=1"))) << text.toStdString();
    }
}

TEST(GenerateCondition, ListInsideRelationsKeepsItsParentheses)
{
    // The list's OR terms stay inside the expression's own parentheses, so the following And binds
    // to the whole list.
    EXPECT_EQ(queryText({expr("商品|编码", "等于", QStringLiteral("a;b")), andItem(),
                         expr("单内序号", "大于", QStringLiteral("3"))}),
              QStringLiteral("( f_spbm = 'a' OR f_spbm = 'b' ) And ( f_dnxh > 3 )"));
}

TEST(GenerateCondition, UnsafeOrMeaninglessValuesAreRefused)
{
    // Numbers accept only a plain decimal form, so "1e3" is refused; a range needs exactly two
    // non-empty ends, and a list needs at least one element.
    const ExpressionCase cases[] = {
        // not a number for a numeric field, single or in a list or range
        {"单内序号", "等于", QStringLiteral("3 or 1=1"), QString()},
        {"单内序号", "大于", QStringLiteral("abc"), QString()},
        {"单内序号", "等于", QString(), QString()},
        {"单内序号", "部分等于", QStringLiteral("1a"), QString()},
        {"单内序号", "等于", QStringLiteral("1;x"), QString()},
        {"单内序号", "等于", QStringLiteral("1|x"), QString()},
        {"单内序号", "等于", QStringLiteral("1e3"), QString()},
        // lists with an ordering factor, ranges with a pattern factor, bad ranges
        {"商品|编码", "大于", QStringLiteral("1;2"), QString()},
        {"商品|名称", "部分等于", QStringLiteral("1|5"), QString()},
        {"商品|编码", "等于", QStringLiteral("1|2|3"), QString()},
        {"商品|编码", "等于", QStringLiteral("|5"), QString()},
        {"商品|编码", "等于", QStringLiteral(";"), QString()},
    };
    const ConditionFields fields = settingsFields();
    for (const ExpressionCase &c : cases) {
        const ConditionItems items{expr(c.caption, c.factor, c.value)};
        // Each value is refused twice: GenerateCondition throws ConditionError, and
        // ConditionValueProblem returns a non-empty message for the same factor, value and text
        // flag.
        EXPECT_THROW(queryText(items), ConditionError) << c.factor << ' ' << c.value.toStdString();
        const ConditionField *field = FindConditionField(fields, QString::fromUtf8(c.caption));
        ASSERT_NE(field, nullptr);
        // FactorFromWord is dereferenced without a check because every factor word in these cases
        // is a known one.
        const auto problem = ConditionValueProblem(*FactorFromWord(QString::fromUtf8(c.factor)), c.value, field->isText);
        ASSERT_TRUE(problem.has_value()) << c.value.toStdString();
        EXPECT_FALSE(problem->isEmpty());
    }
}

TEST(GenerateCondition, UnknownFactorOrNoFieldIsAnError)
{
    // An unknown factor word, or an empty field list where even the first-field fallback has
    // nothing to use, throws instead of writing text.
    EXPECT_THROW(queryText({expr("商品|编码", "像", QStringLiteral("1"))}), ConditionError);
    EXPECT_THROW(GenerateCondition({expr("商品|编码", "等于", QStringLiteral("1"))}, ConditionMode::Query, {}, QString(), QString()),
                 ConditionError);
}

TEST(GenerateCondition, FilterModePartialMismatchIsHandedOver)
{
    const GeneratedCondition one = GenerateCondition({expr("商品|名称", "部分不等于", QStringLiteral("奶"))},
                                                     ConditionMode::Filter, settingsFields(), QString(), QString());
    // In Filter mode 部分不等于 writes a placeholder comparison instead of NOT LIKE and hands over the
    // positive LIKE as the probe, together with the field it tests.
    EXPECT_EQ(one.text, QStringLiteral("( f_spmc<>'temp@temp@temp' )"));
    EXPECT_EQ(one.MismatchProbe, QStringLiteral("f_spmc LIKE '%奶%'"));
    EXPECT_EQ(one.MismatchField, QStringLiteral("f_spmc"));
    // Rows whose name matches the probe (纯牛奶, 奶糖) are the rows excluded.
    EXPECT_EQ(FinishFilterExpression(one), QStringLiteral("( f_spmc<>'temp@temp@temp' ) and (f_spmc NOT LIKE '%奶%')"));
}

TEST(GenerateCondition, TwoPartialMismatchesWriteBothComparisonsAndKeepTheLastProbe)
{
    // Each of the two writes its own placeholder, and the alias prefixes both, but the probe and
    // field keep only the last one, so finishing negates only that one.
    const GeneratedCondition g = GenerateCondition({expr("商品|名称", "部分不等于", QStringLiteral("奶")), andItem(),
                                                    expr("商品|编码", "部分不等于", QStringLiteral("69"))},
                                                   ConditionMode::Filter, settingsFields(), QStringLiteral("t"), QString());
    EXPECT_EQ(g.text, QStringLiteral("( t.f_spmc<>'temp@temp@temp' ) And ( t.f_spbm<>'temp@temp@temp' )"));
    EXPECT_EQ(g.MismatchProbe, QStringLiteral("t.f_spbm LIKE '%69%'"));
    EXPECT_EQ(g.MismatchField, QStringLiteral("t.f_spbm"));
    EXPECT_EQ(FinishFilterExpression(g),
              QStringLiteral("( t.f_spmc<>'temp@temp@temp' ) And ( t.f_spbm<>'temp@temp@temp' ) and (t.f_spbm NOT LIKE '%69%')"));
}

TEST(GenerateCondition, FilterModeMismatchWithListOrQuote)
{
    const GeneratedCondition list = GenerateCondition({expr("商品|名称", "部分不等于", QStringLiteral("奶;糖"))},
                                                      ConditionMode::Filter, settingsFields(), QString(), QString());
    EXPECT_EQ(list.text, QStringLiteral("( f_spmc<>'temp@temp@temp' )"));
    // A list probe keeps its outer parentheses and its OR; finishing negates each LIKE and joins
    // them with And inside a single pair of parentheses.
    EXPECT_EQ(list.MismatchProbe, QStringLiteral("( f_spmc LIKE '%奶%' OR f_spmc LIKE '%糖%' )"));
    EXPECT_EQ(FinishFilterExpression(list),
              QStringLiteral("( f_spmc<>'temp@temp@temp' ) and (f_spmc NOT LIKE '%奶%' And f_spmc NOT LIKE '%糖%')"));

    const GeneratedCondition quoted = GenerateCondition({expr("商品|名称", "部分不等于", QStringLiteral("a'b"))},
                                                        ConditionMode::Filter, settingsFields(), QString(), QString());
    // The doubled quote passes through finishing unchanged.
    EXPECT_EQ(FinishFilterExpression(quoted), QStringLiteral("( f_spmc<>'temp@temp@temp' ) and (f_spmc NOT LIKE '%a''b%')"));
}

TEST(GenerateCondition, FilterWithoutMismatchIsTheTrimmedText)
{
    const GeneratedCondition g = GenerateCondition({expr("商品|名称", "部分等于", QStringLiteral("奶"))},
                                                   ConditionMode::Filter, settingsFields(), QString(), QString());
    EXPECT_TRUE(g.MismatchProbe.isEmpty());
    // With no probe, finishing returns the text as it is, trimmed.
    EXPECT_EQ(FinishFilterExpression(g), QStringLiteral("( f_spmc LIKE '%奶%' )"));
    const GeneratedCondition query = GenerateCondition({expr("商品|名称", "部分不等于", QStringLiteral("奶"))},
                                                       ConditionMode::Query, settingsFields(), QString(), QString());
    // Query mode never fills the probe or the field, even for 部分不等于.
    EXPECT_TRUE(query.MismatchProbe.isEmpty());
    EXPECT_TRUE(query.MismatchField.isEmpty());
}

TEST(ConditionFieldList, CaptionsFollowFieldOrderAndVisibility)
{
    // Captions follow field order; with true the field whose last flag is false is left out, and a
    // field without a caption is listed by its name.
    EXPECT_EQ(ConditionFieldCaptions(settingsFields(), true),
              (QStringList{QStringLiteral("商品|编码"), QStringLiteral("商品|名称"), QStringLiteral("单内序号")}));
    EXPECT_EQ(ConditionFieldCaptions(settingsFields(), false).last(), QStringLiteral("f_je"));
}

TEST(GetConditionText, QueryConditionsWithPrefix)
{
    const ConditionItems query{expr("商品|编码", "等于", QStringLiteral("6901")), andItem(),
                               expr("商品|名称", "部分等于", QStringLiteral("奶"))};
    // The text starts with 查询条件:, indents each line by four blanks, ends lines with CRLF and
    // writes "caption:factor value"; a relation's word (并且 for And) ends the line before it, and
    // the prefix comes first, taking 并且 when query rows follow.
    EXPECT_EQ(GetConditionText(QStringLiteral("退货类别:非退货商品"), query, {}),
              QStringLiteral("查询条件:\r\n"
                             "    退货类别:非退货商品并且\r\n"
                             "    商品|编码:等于6901并且\r\n"
                             "    商品|名称:部分等于奶\r\n"));
}

TEST(GetConditionText, SectionsByWhatIsGiven)
{
    const ConditionItems query{expr("商品|编码", "等于", QStringLiteral("6901"))};
    const ConditionItems filter{expr("商品|名称", "部分不等于", QStringLiteral("奶")), orItem(),
                                expr("单内序号", "大于", QStringLiteral("3"))};
    struct Case {
        QString prefix;
        ConditionItems query;
        ConditionItems filter;
        QString expected;
    };
    // A heading appears only when something follows it, OR reads 或者, and the filter section has no
    // CRLF after its last line; with nothing given at all the text is empty.
    const Case cases[] = {
        {QString(), {}, {}, QString()},
        {QStringLiteral("P"), {}, {}, QStringLiteral("查询条件:\r\n    P\r\n")},
        {QString(), query, {}, QStringLiteral("查询条件:\r\n    商品|编码:等于6901\r\n")},
        {QString(), {}, filter, QStringLiteral("过滤条件:\r\n    商品|名称:部分不等于奶或者\r\n    单内序号:大于3")},
        {QStringLiteral("P"), {}, filter,
         QStringLiteral("查询条件:\r\n    P\r\n过滤条件:\r\n    商品|名称:部分不等于奶或者\r\n    单内序号:大于3")},
        {QStringLiteral("P"), query, filter,
         QStringLiteral("查询条件:\r\n    P并且\r\n    商品|编码:等于6901\r\n"
                        "过滤条件:\r\n    商品|名称:部分不等于奶或者\r\n    单内序号:大于3")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetConditionText(c.prefix, c.query, c.filter), c.expected) << c.prefix.toStdString();
}
