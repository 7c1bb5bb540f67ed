// One row of a condition list: a logic expression (field, factor, value) or a
// logic relation ("并且" / "或者") between two expressions; and the nine factors
// in the order the factor list shows them.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The factors by their position in the factor list; the position decides the
// operator written.
enum class ConditionFactor {
    Equal = 0,          // 等于
    Greater = 1,        // 大于
    GreaterOrEqual = 2, // 大于等于
    Less = 3,           // 小于
    LessOrEqual = 4,    // 小于等于
    NotEqual = 5,       // 不等于
    Contains = 6,       // 部分等于
    NotContains = 7,    // 部分不等于
    StartsWith = 8,     // 左等于
};
inline constexpr int kConditionFactorCount = 9;

// The factor words in list order.
QStringList ConditionFactorWords();
QString FactorWord(ConditionFactor factor);
// The factor of a factor word; none for any other text.
std::optional<ConditionFactor> FactorFromWord(const QString &word);

// The two relation words.
QString RelationAnd(); // "并且"
QString RelationOr();  // "或者"

struct ConditionItem {
    QString FieldCaption; // display name of a field; empty for a relation
    QString Factor;       // one of the factor words; empty for a relation
    QString Value;        // the value as typed; empty for a relation
    QString Relation;     // "并且" or "或者"; empty for an expression

    static ConditionItem expression(const QString &fieldCaption, const QString &factor, const QString &value);
    static ConditionItem relation(const QString &relation);

    bool isRelation() const { return !Relation.isEmpty(); }
    // Same field, factor and value (the duplicate check of Add).
    bool sameExpression(const ConditionItem &other) const;

    friend bool operator==(const ConditionItem &, const ConditionItem &) = default;
};

using ConditionItems = QList<ConditionItem>;
