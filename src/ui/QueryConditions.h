// Turning a condition list into condition text: the query condition appended
// to a statement, the filter expression for the loaded rows (with the
// partial-mismatch part handed over separately), and the readable condition
// text of the condition pane and the print header.
#pragma once

#include "ui/ConditionItem.h"

#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

enum class ConditionMode { Query, Filter };

// A field of the result set as the condition builder sees it.
struct ConditionField {
    QString name;
    QString displayName; // the display label; empty when the field has none
    bool isText = true;  // text values are quoted, others written as numbers
    int tag = 0;         // picks the table alias (field number in the alias list)
    bool visible = true;

    // What the field list shows and what an item's FieldCaption holds.
    QString caption() const { return displayName.isEmpty() ? name : displayName; }
};
using ConditionFields = QList<ConditionField>;

// The captions offered in the field list, in field order.
QStringList ConditionFieldCaptions(const ConditionFields &fields, bool onlyVisible);
// The first field whose caption is `caption`, else the first field; null
// when there is no field at all.
const ConditionField *FindConditionField(const ConditionFields &fields, const QString &caption);

// Raised by GenerateCondition for an item it cannot write safely (a value
// that is not a number for a numeric field, an unknown factor, a malformed
// range, no field at all). message() is meant for the user.
class ConditionError : public std::runtime_error {
public:
    explicit ConditionError(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Why `value` cannot be used with `factor` on a field of that kind; none when
// it can. The same rules GenerateCondition applies, so Add can refuse early.
std::optional<QString> ConditionValueProblem(ConditionFactor factor, const QString &value, bool textField);

struct GeneratedCondition {
    QString text;
    // Filter mode, last partial-mismatch expression: the partial match of
    // the excluded values and the field it is on; empty otherwise.
    QString MismatchProbe;
    QString MismatchField;
    // The negation of MismatchProbe, which FinishFilterExpression appends.
    QString MismatchExclusion;
};

// The condition text of `items`. Throws ConditionError (see above).
GeneratedCondition GenerateCondition(const ConditionItems &items, ConditionMode mode,
                                     const ConditionFields &fields, const QString &aliasList,
                                     const QString &fieldMap);

// The filter expression the grid sets: the generated text, trimmed, and when
// there is a partial mismatch, " and (" + its exclusion + ")".
QString FinishFilterExpression(const GeneratedCondition &generated);

// The readable text of the query and filter conditions, lines ended by CRLF.
QString GetConditionText(const QString &prefix, const ConditionItems &queryItems,
                         const ConditionItems &filterItems);
