/*
 * Keeps the builder dialog's condition rules apart from its widgets. Every change to the list goes
 * through add, modify, setRelation, removeAt or clear, and each one checks its input first and
 * then changes m_items. Add and removeAt keep the list alternating (expression, relation,
 * expression), so a non-empty list always ends with an expression. m_lastRelationWasOr remembers
 * the last relation picked in Add, and that decides which word is offered first the next time.
 * KeepConditionsOnFields reuses removeAt to prune conditions whose field is gone.
 */
#include "ui/ConditionList.h"

#include <algorithm>

#include <utility>

ConditionCheck ConditionCheck::refused(const char *message, ConditionInput focus)
{
    return refused(QString::fromUtf8(message), focus);
}

ConditionCheck ConditionCheck::refused(const QString &message, ConditionInput focus)
{
    return {false, message, focus};
}

ConditionList::ConditionList(ConditionFields fields, ConditionItems items)
    : m_fields(std::move(fields)), m_items(std::move(items))
{
}

QStringList ConditionList::relationChoices() const
{
    // The first choice is the one preselected. After "或者" was picked, it comes first next time.
    if (m_lastRelationWasOr)
        return {RelationOr(), RelationAnd()};
    return {RelationAnd(), RelationOr()};
}

// The value is checked first (the dialog's first question), then the choice
// of field and factor, then whether the value suits the field and factor.
ConditionCheck ConditionList::checkExpression(const ConditionItem &expression) const
{
    if (expression.Value.isEmpty())
        return ConditionCheck::refused(kMsgValueRequired, ConditionInput::Value);
    if (expression.FieldCaption.isEmpty())
        return ConditionCheck::refused(kMsgSelectFieldAndFactor, ConditionInput::Field);
    const std::optional<ConditionFactor> factor = FactorFromWord(expression.Factor);
    if (!factor)
        return ConditionCheck::refused(kMsgSelectFieldAndFactor, ConditionInput::Factor);
    // A caption that names no known field is refused with the same message as an unselected field,
    // so the focus goes back to the field choice.
    const ConditionField *field = FindConditionField(m_fields, expression.FieldCaption);
    if (!field)
        return ConditionCheck::refused(kMsgSelectFieldAndFactor, ConditionInput::Field);
    // ConditionValueProblem returns a message when the value does not suit the factor and the
    // field's text type. That message is shown as it stands.
    if (const auto problem = ConditionValueProblem(*factor, expression.Value, field->isText))
        return ConditionCheck::refused(*problem, ConditionInput::Value);
    return ConditionCheck::accepted();
}

AddResult ConditionList::add(const ConditionItem &expression, bool confirmOnRepeat,
                             const RelationQuestion &askRelation)
{
    if (const ConditionCheck check = checkExpression(expression); !check.ok)
        return {AddOutcome::Refused, check.message, check.focus};

    // Relation rows are skipped. Only the first matching expression decides the result.
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const ConditionItem &item = m_items.at(i);
        if (item.isRelation() || !item.sameExpression(expression))
            continue;
        // Only a repeat of the last row, while confirmOnRepeat holds, becomes ConfirmDialog. A
        // match anywhere else, or with confirmOnRepeat false, is a Duplicate.
        if (i == m_items.size() - 1 && confirmOnRepeat)
            return {AddOutcome::ConfirmDialog, QString(), ConditionInput::None};
        return {AddOutcome::Duplicate, QString::fromUtf8(kMsgExpressionExists), ConditionInput::Value};
    }

    if (!m_items.isEmpty()) {
        const QStringList choices = relationChoices();
        // An empty askRelation is treated like a cancelled question. No relation and no expression
        // is appended then.
        const std::optional<QString> answer = askRelation ? askRelation(choices) : std::nullopt;
        // An answer that is not one of the two offered words also cancels, so the list never gets
        // any other relation text.
        if (!answer || !choices.contains(*answer))
            return {AddOutcome::Cancelled, QString(), ConditionInput::None};
        // Only a relation chosen here updates the remembered choice. setRelation leaves it alone.
        m_lastRelationWasOr = *answer == RelationOr();
        m_items.append(ConditionItem::relation(*answer));
    }
    // The expression is rebuilt rather than copied, so any Relation text in the argument is
    // dropped and the row stays an expression.
    m_items.append(ConditionItem::expression(expression.FieldCaption, expression.Factor, expression.Value));
    return {AddOutcome::Added, QString(), ConditionInput::None};
}

ConditionCheck ConditionList::checkModifiable(int index) const
{
    // Refuses a bad index and a relation row alike, with focus on the list.
    if (!isValidIndex(index) || m_items.at(index).isRelation())
        return ConditionCheck::refused(kMsgSelectExpression, ConditionInput::List);
    return ConditionCheck::accepted();
}

// Modify skips the duplicate rule but keeps the value checks: an empty value
// would otherwise become a condition that holds for every row.
ConditionCheck ConditionList::modify(int index, const ConditionItem &expression)
{
    if (const ConditionCheck selected = checkModifiable(index); !selected.ok)
        return selected;
    if (const ConditionCheck check = checkExpression(expression); !check.ok)
        return check;
    // Rebuilt rather than assigned, so the row keeps an empty Relation.
    m_items[index] = ConditionItem::expression(expression.FieldCaption, expression.Factor, expression.Value);
    return ConditionCheck::accepted();
}

ConditionCheck ConditionList::setRelation(int index, const QString &relation)
{
    // Both the row and the new word must be relations. Any text other than the two relation words
    // is refused.
    if (!isValidIndex(index) || !m_items.at(index).isRelation()
        || (relation != RelationAnd() && relation != RelationOr()))
        return ConditionCheck::refused(kMsgSelectRelation, ConditionInput::List);
    m_items[index].Relation = relation;
    return ConditionCheck::accepted();
}

DeleteQuestion ConditionList::deletionQuestion(int index) const
{
    // A bad index is refused with the "select an expression" message, whatever kind of row was
    // meant.
    if (!isValidIndex(index))
        return {false, QString::fromUtf8(kMsgSelectExpression)};
    return {true, QString::fromUtf8(m_items.at(index).isRelation() ? kAskDeleteRelation : kAskDeleteExpression)};
}

bool ConditionList::removeAt(int index)
{
    if (!isValidIndex(index))
        return false;
    int first = index;
    // A relation at index i is removed with the expression at i+1. The expression at 0 stays
    // first, so it is removed with the relation at 1.
    if (!m_items.at(index).isRelation() && index > 0)
        first = index - 1; // the relation before a later expression
    // One row is removed when no partner follows. For example, in [A] removeAt(0) removes just A;
    // in [A, and, B] removeAt(2) removes rows 1 and 2, leaving [A].
    const int count = first + 1 < m_items.size() ? 2 : 1;
    m_items.remove(first, count);
    return true;
}

ConditionItems KeepConditionsOnFields(const ConditionItems &items, const ConditionFields &fields)
{
    // Compares each caption with field.caption() directly. Relations are never tested.
    const auto known = [&fields](const QString &caption) {
        return std::any_of(fields.begin(), fields.end(),
                           [&caption](const ConditionField &field) { return field.caption() == caption; });
    };
    ConditionList list(fields, items);
    // From the end, so that removing a pair never moves an item not yet seen.
    for (int i = int(items.size()) - 1; i >= 0; --i) {
        // An earlier removal can shorten the list below i. For example, in [A, and, B] with B
        // unknown, removing rows 1–2 leaves size 1, so i=1 is skipped.
        if (i >= list.items().size())
            continue;
        const ConditionItem &item = list.items().at(i);
        if (!item.isRelation() && !known(item.FieldCaption))
            list.removeAt(i);
    }
    return list.items();
}
