// The condition list the builder dialog edits, without the dialog: adding an
// expression (checks, duplicate rule, the relation question), modifying,
// setting a relation, deleting in pairs and clearing. The list stays
// alternating: expression, relation, expression, ...
#pragma once

#include "ui/ConditionItem.h"
#include "ui/QueryConditions.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

inline constexpr char kMsgValueRequired[] = "请输入一个值。";
inline constexpr char kMsgExpressionExists[] = "该逻辑表达式已经存在。";
inline constexpr char kMsgSelectExpression[] = "请选择一个逻辑表达式。";
inline constexpr char kMsgSelectFieldAndFactor[] = "请选择字段和条件。";
inline constexpr char kMsgSelectRelation[] = "请选择一个逻辑关系。";
inline constexpr char kRelationQuestionCaption[] = "选择框";
inline constexpr char kRelationQuestionPrompt[] = "请选择一个逻辑关系：";
inline constexpr char kAskDeleteRelation[] = "删除该逻辑关系，将同时删除与之关联的逻辑表达式。\n您确认继续吗？";
inline constexpr char kAskDeleteExpression[] = "您确认删除该逻辑表达式吗？";

// The control the dialog focuses after a refusal.
enum class ConditionInput { None, Field, Factor, Value, List };

// The outcome of a check: ok, or the message to show and where to go next.
struct ConditionCheck {
    bool ok = true;
    QString message;
    ConditionInput focus = ConditionInput::None;

    static ConditionCheck accepted() { return {}; }
    static ConditionCheck refused(const char *message, ConditionInput focus);
    static ConditionCheck refused(const QString &message, ConditionInput focus);
};

enum class AddOutcome {
    Added,         // the expression (and a relation before it) was appended
    Refused,       // a check failed; show `message` as a warning
    Duplicate,     // show "该逻辑表达式已经存在。"
    ConfirmDialog, // it repeats the last item: generate and close with OK
    Cancelled,     // the relation question was cancelled
};

struct AddResult {
    AddOutcome outcome = AddOutcome::Added;
    QString message;
    ConditionInput focus = ConditionInput::None;
};

// What deleting the selected item needs: a refusal, or the question to ask.
struct DeleteQuestion {
    bool allowed = false;
    QString text;
};

class ConditionList {
public:
    // Asks for the relation among `choices`, the first preselected; none when
    // the question was cancelled.
    using RelationQuestion = std::function<std::optional<QString>(const QStringList &choices)>;

    explicit ConditionList(ConditionFields fields, ConditionItems items = {});

    const ConditionItems &items() const { return m_items; }
    bool lastRelationWasOr() const { return m_lastRelationWasOr; }

    // The relation question's choices: "并且" first unless the last relation
    // chosen was "或者".
    QStringList relationChoices() const;

    // Add: the checks, the duplicate rule (a repeat of the last item confirms
    // the dialog while `confirmOnRepeat`, i.e. the Add button is shown), then
    // the relation question when the list is not empty.
    AddResult add(const ConditionItem &expression, bool confirmOnRepeat, const RelationQuestion &askRelation);

    // Whether the item at `index` can be modified as an expression.
    ConditionCheck checkModifiable(int index) const;
    // Writes the expression into the item at `index`; no duplicate check.
    ConditionCheck modify(int index, const ConditionItem &expression);
    // Sets the relation of the relation item at `index`.
    ConditionCheck setRelation(int index, const QString &relation);

    DeleteQuestion deletionQuestion(int index) const;
    // Deletes the item at `index` with its partner: a relation with the
    // expression after it, an expression with the relation before it (the
    // first expression with the relation after it). False for a bad index.
    bool removeAt(int index);

    void clear() { m_items.clear(); }

private:
    ConditionCheck checkExpression(const ConditionItem &expression) const;
    bool isValidIndex(int index) const { return index >= 0 && index < m_items.size(); }

    ConditionFields m_fields;
    ConditionItems m_items;
    bool m_lastRelationWasOr = false;
};

// `items` without the expressions whose field caption names none of `fields`,
// each removed with its partner relation as removeAt() does, so the list stays
// alternating. Used when the result set's fields change under kept conditions.
ConditionItems KeepConditionsOnFields(const ConditionItems &items, const ConditionFields &fields);
