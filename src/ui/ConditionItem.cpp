/*
 * Maps the nine condition factors to their words and back, and builds the two kinds of condition
 * row. A factor's enum value is its position in ConditionFactorWords(), so the list order must
 * match the enum. An expression row and a relation row are told apart only by whether Relation is
 * empty.
 */
#include "ui/ConditionItem.h"

QStringList ConditionFactorWords()
{
    return {QStringLiteral("等于"),     QStringLiteral("大于"),     QStringLiteral("大于等于"),
            QStringLiteral("小于"),     QStringLiteral("小于等于"), QStringLiteral("不等于"),
            QStringLiteral("部分等于"), QStringLiteral("部分不等于"), QStringLiteral("左等于")};
}

QString FactorWord(ConditionFactor factor)
{
    // The enum value is used directly as the list index, e.g. Greater (1) gives the second word.
    return ConditionFactorWords().at(static_cast<int>(factor));
}

std::optional<ConditionFactor> FactorFromWord(const QString &word)
{
    // Only an exact match of a whole word counts. For example, "大于" is found at position 1 and
    // becomes Greater.
    const qsizetype position = ConditionFactorWords().indexOf(word);
    if (position < 0)
        return std::nullopt;
    return static_cast<ConditionFactor>(position);
}

QString RelationAnd()
{
    return QStringLiteral("并且");
}

QString RelationOr()
{
    return QStringLiteral("或者");
}

ConditionItem ConditionItem::expression(const QString &fieldCaption, const QString &factor, const QString &value)
{
    // Relation stays empty, so isRelation() is false for every expression made here.
    return ConditionItem{fieldCaption, factor, value, QString()};
}

ConditionItem ConditionItem::relation(const QString &relation)
{
    return ConditionItem{QString(), QString(), QString(), relation};
}

bool ConditionItem::sameExpression(const ConditionItem &other) const
{
    // Relation is not compared, so only the three expression fields decide a duplicate.
    return FieldCaption == other.FieldCaption && Factor == other.Factor && Value == other.Value;
}
