// The builder's condition list without the dialog: Add with its checks, the
// duplicate rule and the relation question; modify, relations, deletion in
// pairs and clearing.
#include "ui/ConditionList.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

// The helper takes the arguments in the order caption, factor, value. It defaults to "等于" on the
// "商品|编码" field, so most tests give only the value.
ConditionItem expr(const QString &value, const char *factor = "等于", const char *caption = "商品|编码")
{
    return ConditionItem::expression(QString::fromUtf8(caption), QString::fromUtf8(factor), value);
}

// Every test list is built from these three fields. The tests below refuse non-numeric values on
// "单内序号" and accept "12" with "大于" on it.
ConditionFields fields()
{
    return {
        {QStringLiteral("f_spbm"), QStringLiteral("商品|编码"), true, 0, true},
        {QStringLiteral("f_spmc"), QStringLiteral("商品|名称"), true, 0, true},
        {QStringLiteral("f_dnxh"), QStringLiteral("单内序号"), false, 0, true},
    };
}

// A list with a scripted relation question that records what it was asked.
class ConditionListTest : public ::testing::Test {
protected:
    // The relation question is scripted. Each call records the choices it was offered, then
    // answers with the next queued entry. An empty queue or a queued nullopt answers as a cancel.
    // confirmOnRepeat defaults to true, as when the Add button is shown.
    AddResult add(const ConditionItem &e, bool confirmOnRepeat = true)
    {
        return list.add(e, confirmOnRepeat, [this](const QStringList &choices) -> std::optional<QString> {
            asked.push_back(choices);
            if (answers.empty())
                return std::nullopt;
            const std::optional<QString> a = answers.front();
            answers.pop_front();
            return a;
        });
    }
    // Builds E1, R1, E2, R2, E3 with the values 1, 2, 3.
    void addThree()
    {
        // The second add is answered with And and the third with Or. The items become 1, 并且, 2,
        // 或者, 3, which the deletion cases rely on.
        answers = {RelationAnd(), RelationOr()};
        ASSERT_EQ(add(expr(QStringLiteral("1"))).outcome, AddOutcome::Added);
        ASSERT_EQ(add(expr(QStringLiteral("2"))).outcome, AddOutcome::Added);
        ASSERT_EQ(add(expr(QStringLiteral("3"))).outcome, AddOutcome::Added);
        // The questions asked while building are cleared, so each test checks only the questions
        // raised by its own adds.
        asked.clear();
    }
    // Relation items show their relation text and expression items their value. This lets a single
    // list compare the whole sequence.
    QStringList values() const
    {
        QStringList v;
        for (const ConditionItem &i : list.items())
            v.append(i.isRelation() ? i.Relation : i.Value);
        return v;
    }

    // A fresh fixture holds an empty list over fields(). Tests that loop reassign it to start
    // over.
    ConditionList list{fields()};
    std::deque<std::optional<QString>> answers;
    std::vector<QStringList> asked;
};

// These are the two orders in which the relation question offers its choices. The relation chosen
// last comes first, and And comes first before any choice has been made.
const QStringList kAndFirst{QStringLiteral("并且"), QStringLiteral("或者")};
const QStringList kOrFirst{QStringLiteral("或者"), QStringLiteral("并且")};

} // namespace

// The first expression needs no relation, so only the second and third adds ask. The second add is
// asked And-first and answered Or. The third is therefore asked Or-first and answered And, after
// which relationChoices is And-first again.
TEST_F(ConditionListTest, RelationQuestionPreselectsTheLastChoice)
{
    answers = {RelationOr(), RelationAnd()};
    EXPECT_EQ(add(expr(QStringLiteral("1"))).outcome, AddOutcome::Added);
    EXPECT_TRUE(asked.empty()); // the first expression asks nothing
    EXPECT_EQ(add(expr(QStringLiteral("2"))).outcome, AddOutcome::Added);
    EXPECT_EQ(add(expr(QStringLiteral("3"))).outcome, AddOutcome::Added);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], kAndFirst);
    EXPECT_EQ(asked[1], kOrFirst);
    EXPECT_EQ(list.relationChoices(), kAndFirst);
    EXPECT_EQ(values(), (QStringList{QStringLiteral("1"), QStringLiteral("或者"), QStringLiteral("2"),
                                     QStringLiteral("并且"), QStringLiteral("3")}));
}

// The only scripted answer is a cancel, so the second expression is not added and no relation is
// stored. lastRelationWasOr stays false because no Or was ever chosen.
TEST_F(ConditionListTest, CancelledQuestionAddsNothing)
{
    answers = {std::nullopt};
    add(expr(QStringLiteral("1")));
    EXPECT_EQ(add(expr(QStringLiteral("2"))).outcome, AddOutcome::Cancelled);
    EXPECT_EQ(values(), QStringList{QStringLiteral("1")});
    EXPECT_FALSE(list.lastRelationWasOr());
}

// An expression equal to an earlier item is refused with a message. One equal to the last item
// asks for a confirmation dialog, but only while confirmOnRepeat is true. Neither case asks the
// relation question or changes the five items. A different factor makes the expression new.
TEST_F(ConditionListTest, DuplicateIsShownUnlessItRepeatsTheLastItem)
{
    addThree();
    const AddResult earlier = add(expr(QStringLiteral("1")));
    EXPECT_EQ(earlier.outcome, AddOutcome::Duplicate);
    EXPECT_EQ(earlier.message, QStringLiteral("该逻辑表达式已经存在。"));
    EXPECT_EQ(add(expr(QStringLiteral("3"))).outcome, AddOutcome::ConfirmDialog);
    // while an expression is being modified the Add button is hidden
    EXPECT_EQ(add(expr(QStringLiteral("3")), false).outcome, AddOutcome::Duplicate);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(list.items().size(), 5);
    // another factor or field is not a duplicate
    answers = {RelationAnd()};
    EXPECT_EQ(add(expr(QStringLiteral("3"), "不等于")).outcome, AddOutcome::Added);
}

// Each case names the refusal message expected and the input that gets the focus. The checks run
// in order: a missing value is reported first, even when the field and factor are missing too.
// Next come a missing field, then a missing factor, then values unfit for the field or factor.
TEST_F(ConditionListTest, AddRefusesIncompleteOrUnfitExpressions)
{
    struct Case {
        ConditionItem expression;
        QString message; // empty: any message
        ConditionInput focus;
    };
    const Case cases[] = {
        {expr(QString()), QStringLiteral("请输入一个值。"), ConditionInput::Value},
        {ConditionItem::expression(QString(), QString(), QString()), QStringLiteral("请输入一个值。"), ConditionInput::Value},
        {ConditionItem::expression(QString(), QStringLiteral("等于"), QStringLiteral("1")), QStringLiteral("请选择字段和条件。"),
         ConditionInput::Field},
        {ConditionItem::expression(QStringLiteral("商品|编码"), QString(), QStringLiteral("1")), QStringLiteral("请选择字段和条件。"),
         ConditionInput::Factor},
        {expr(QStringLiteral("3 or 1=1"), "大于", "单内序号"), QString(), ConditionInput::Value},
        {expr(QStringLiteral("1;2"), "大于"), QString(), ConditionInput::Value},
        {expr(QStringLiteral("1|2|3")), QString(), ConditionInput::Value},
    };
    // One item is already in the list. Any case that passed the checks would therefore ask the
    // relation question, and asked staying empty shows that refusal comes before it.
    add(expr(QStringLiteral("keep")));
    for (const Case &c : cases) {
        const AddResult r = add(c.expression);
        EXPECT_EQ(r.outcome, AddOutcome::Refused) << c.expression.Value.toStdString();
        EXPECT_FALSE(r.message.isEmpty());
        if (!c.message.isEmpty()) {
            EXPECT_EQ(r.message, c.message);
        }
        EXPECT_EQ(r.focus, c.focus) << c.expression.Value.toStdString();
    }
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(values(), QStringList{QStringLiteral("keep")});
}

// This is the counterpart of the refused "3 or 1=1": a plain number on the same field and factor
// is added.
TEST_F(ConditionListTest, NumericValueIsAccepted)
{
    EXPECT_EQ(add(expr(QStringLiteral("12"), "大于", "单内序号")).outcome, AddOutcome::Added);
}

// Deleting removes a pair. An expression goes together with the relation before it, or with the
// relation after it when it is the first item. A relation goes together with the expression after
// it. Deleting index 0 from 1, 并且, 2, 或者, 3 takes out 1 and 并且 and leaves 2, 或者, 3.
TEST_F(ConditionListTest, DeletionRemovesPairs)
{
    struct Case {
        int index;
        QStringList remaining;
    };
    const Case cases[] = {
        {2, {QStringLiteral("1"), QStringLiteral("或者"), QStringLiteral("3")}},  // E2 with R1 before it
        {1, {QStringLiteral("1"), QStringLiteral("或者"), QStringLiteral("3")}},  // R1 with E2 after it
        {0, {QStringLiteral("2"), QStringLiteral("或者"), QStringLiteral("3")}},  // E1 with R1 after it
        {4, {QStringLiteral("1"), QStringLiteral("并且"), QStringLiteral("2")}},  // E3 with R2
        {3, {QStringLiteral("1"), QStringLiteral("并且"), QStringLiteral("2")}},  // R2 with E3
    };
    for (const Case &c : cases) {
        // removeAt changes the list, so each case rebuilds it. The rebuild goes through addThree,
        // which also refills the scripted answers.
        list = ConditionList(fields());
        addThree();
        EXPECT_TRUE(list.removeAt(c.index));
        EXPECT_EQ(values(), c.remaining) << c.index;
    }
}

// A single expression has no relation to pair with, so it is removed alone. A removeAt on the now
// empty list returns false.
TEST_F(ConditionListTest, DeletingTheOnlyExpressionEmptiesTheList)
{
    add(expr(QStringLiteral("1")));
    EXPECT_TRUE(list.removeAt(0));
    EXPECT_TRUE(list.items().isEmpty());
    EXPECT_FALSE(list.removeAt(0));
}

// Selecting a relation warns that its linked expression goes too, while selecting an expression
// asks a plain confirmation. No selection (-1) and an index past the end are not allowed, and
// removeAt past the end removes nothing.
TEST_F(ConditionListTest, DeletionQuestionDependsOnTheSelection)
{
    addThree();
    EXPECT_EQ(list.deletionQuestion(1).text,
              QStringLiteral("删除该逻辑关系，将同时删除与之关联的逻辑表达式。\n您确认继续吗？"));
    EXPECT_EQ(list.deletionQuestion(2).text, QStringLiteral("您确认删除该逻辑表达式吗？"));
    EXPECT_TRUE(list.deletionQuestion(2).allowed);
    const DeleteQuestion none = list.deletionQuestion(-1);
    EXPECT_FALSE(none.allowed);
    EXPECT_EQ(none.text, QStringLiteral("请选择一个逻辑表达式。"));
    EXPECT_FALSE(list.deletionQuestion(5).allowed);
    EXPECT_FALSE(list.removeAt(5));
    EXPECT_EQ(list.items().size(), 5);
}

// modify replaces the expression in place without the duplicate check, so item 2 may equal item 0.
// It refuses a relation index, -1, an empty value and a non-numeric value on "单内序号". A refused
// modify leaves the item unchanged, as the final values show.
TEST_F(ConditionListTest, ModifyWritesTheExpressionWithoutDuplicateCheck)
{
    addThree();
    EXPECT_TRUE(list.modify(2, expr(QStringLiteral("1"))).ok); // equal to E1: allowed
    EXPECT_EQ(list.items().at(2), expr(QStringLiteral("1")));

    const ConditionCheck onRelation = list.modify(1, expr(QStringLiteral("9")));
    EXPECT_FALSE(onRelation.ok);
    EXPECT_EQ(onRelation.message, QStringLiteral("请选择一个逻辑表达式。"));
    EXPECT_FALSE(list.modify(-1, expr(QStringLiteral("9"))).ok);
    EXPECT_EQ(list.modify(0, expr(QString())).message, QStringLiteral("请输入一个值。"));
    EXPECT_FALSE(list.modify(0, expr(QStringLiteral("x"), "等于", "单内序号")).ok);
    EXPECT_EQ(values(), (QStringList{QStringLiteral("1"), QStringLiteral("并且"), QStringLiteral("1"),
                                     QStringLiteral("或者"), QStringLiteral("3")}));
    EXPECT_TRUE(list.checkModifiable(4).ok);
    EXPECT_FALSE(list.checkModifiable(3).ok);
}

// setRelation works only on relation items and only with a known relation. A refused call, such as
// "X" on item 3, keeps the old relation. Expression items carry an empty relation.
TEST_F(ConditionListTest, SetRelationOnlyOnRelationItems)
{
    addThree();
    EXPECT_TRUE(list.setRelation(1, RelationOr()).ok);
    EXPECT_EQ(list.items().at(1).Relation, RelationOr());
    EXPECT_FALSE(list.setRelation(0, RelationOr()).ok);
    EXPECT_FALSE(list.setRelation(3, QStringLiteral("X")).ok);
    EXPECT_EQ(list.items().at(3).Relation, RelationOr());
    EXPECT_TRUE(list.items().at(0).Relation.isEmpty());
}

// With no items, GenerateCondition produces empty text in query mode.
TEST_F(ConditionListTest, ClearedListGivesEmptyCondition)
{
    addThree();
    list.clear();
    EXPECT_TRUE(list.items().isEmpty());
    EXPECT_TRUE(GenerateCondition(list.items(), ConditionMode::Query, fields(), QString(), QString()).text.isEmpty());
}

// Only the second add asks the relation question, so one answer is queued. Each expression becomes
// "( field op value )" with the caption mapped to its column name. "等于" becomes "=", "部分等于"
// becomes LIKE with '%' on both sides of the value, and "并且" joins the parts as "And".
TEST_F(ConditionListTest, AddedItemsGenerateTheExampleCondition)
{
    answers = {RelationAnd()};
    add(expr(QStringLiteral("6901")));
    add(expr(QStringLiteral("奶"), "部分等于", "商品|名称"));
    EXPECT_EQ(GenerateCondition(list.items(), ConditionMode::Query, fields(), QString(), QString()).text,
              QStringLiteral("( f_spbm = '6901' ) And ( f_spmc LIKE '%奶%' )"));
}

// Expressions whose caption is not among the known fields are dropped together with one
// neighbouring relation. In the first case "备注" goes with the "a" before it, leaving 商品|编码, o,
// 商品|名称. A leading unknown expression takes the relation after it, and when no field is known the
// result is empty.
TEST(KeepConditionsOnFields, DropsExpressionsOfMissingFieldsWithTheirRelation)
{
    const auto e = [](const char *field) {
        return ConditionItem::expression(QString::fromUtf8(field), QStringLiteral("等于"), QStringLiteral("1"));
    };
    const ConditionItem a = ConditionItem::relation(RelationAnd());
    const ConditionItem o = ConditionItem::relation(RelationOr());
    // Only the column name and caption are given; the other members take their defaults.
    const ConditionFields known = {{QStringLiteral("f_spbm"), QStringLiteral("商品|编码")},
                                   {QStringLiteral("f_spmc"), QStringLiteral("商品|名称")}};
    const struct {
        ConditionItems items;
        ConditionItems kept;
    } cases[] = {
        {{e("商品|编码"), a, e("备注"), o, e("商品|名称")}, {e("商品|编码"), o, e("商品|名称")}},
        {{e("备注"), a, e("商品|编码")}, {e("商品|编码")}},
        {{e("商品|编码"), a, e("备注")}, {e("商品|编码")}},
        {{e("备注"), a, e("退货日期")}, {}},
        {{e("商品|编码"), o, e("商品|名称")}, {e("商品|编码"), o, e("商品|名称")}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KeepConditionsOnFields(c.items, known), c.kept) << c.items.size();
}
