/*
 * Turns the --where texts into the condition builder's items and its SQL condition. Each text is
 * split into field, operator and value. The field is found by caption or name, the operator is
 * mapped to a factor, and the value is checked for that factor and field. Items are joined with
 * AND, then GenerateCondition builds the text. The first problem stops the build with result.error
 * set, and nothing after it is read.
 */
#include "WhereConditions.h"

namespace {

struct Operator {
    const char *text;
    ConditionFactor factor;
};

// Matched case-insensitively. "!=" is a second spelling of <>. An operator not listed here is
// passed on to FactorFromWord.
const Operator kOperators[] = {
    {"=", ConditionFactor::Equal},
    {"<>", ConditionFactor::NotEqual},
    {"!=", ConditionFactor::NotEqual},
    {">", ConditionFactor::Greater},
    {">=", ConditionFactor::GreaterOrEqual},
    {"<", ConditionFactor::Less},
    {"<=", ConditionFactor::LessOrEqual},
    {"like", ConditionFactor::Contains},
    {"notlike", ConditionFactor::NotContains},
    {"starts", ConditionFactor::StartsWith},
};

bool isOperatorSign(QChar ch)
{
    return ch == QLatin1Char('<') || ch == QLatin1Char('>') || ch == QLatin1Char('=') || ch == QLatin1Char('!');
}

struct WhereParts {
    QString field;
    QString op;
    QString value;
};

// Splits "FIELD OP VALUE": the field runs to the first blank or operator
// sign, the operator is a run of signs or one word, the value is the rest.
std::optional<WhereParts> splitWhere(const QString &text)
{
    // For example, "f_spbm>=100" gives "f_spbm", ">=" and "100", while "f_spbm like 12" gives the
    // word "like". A run such as "=<>" stays one operator and is refused later as unknown. The
    // value may be empty; only the field and the operator are required.
    const QString s = text.trimmed();
    qsizetype i = 0;
    while (i < s.size() && !s.at(i).isSpace() && !isOperatorSign(s.at(i)))
        ++i;
    WhereParts parts;
    parts.field = s.left(i);
    while (i < s.size() && s.at(i).isSpace())
        ++i;
    const qsizetype opStart = i;
    if (i < s.size() && isOperatorSign(s.at(i))) {
        while (i < s.size() && isOperatorSign(s.at(i)))
            ++i;
    } else {
        while (i < s.size() && !s.at(i).isSpace())
            ++i;
    }
    parts.op = s.mid(opStart, i - opStart);
    parts.value = s.mid(i).trimmed();
    if (parts.field.isEmpty() || parts.op.isEmpty())
        return std::nullopt;
    return parts;
}

const ConditionField *findField(const ConditionFields &fields, const QString &nameOrCaption)
{
    // A caption must match exactly, while a name matches in any case. The first field that matches
    // wins.
    for (const ConditionField &field : fields)
        if (field.caption() == nameOrCaption || field.name.compare(nameOrCaption, Qt::CaseInsensitive) == 0)
            return &field;
    return nullptr;
}

QString fieldList(const ConditionFields &fields)
{
    QStringList names;
    for (const ConditionField &field : fields)
        names << (field.displayName.isEmpty() ? field.name : field.name + QLatin1Char('(') + field.caption() + QLatin1Char(')'));
    return names.join(QStringLiteral(", "));
}

} // namespace

std::optional<ConditionFactor> FactorOfOperator(const QString &op)
{
    for (const Operator &known : kOperators)
        if (op.compare(QLatin1String(known.text), Qt::CaseInsensitive) == 0)
            return known.factor;
    return FactorFromWord(op);
}

WhereConditions BuildWhereConditions(const QStringList &wheres, const ConditionFields &fields)
{
    WhereConditions result;
    for (const QString &where : wheres) {
        const std::optional<WhereParts> parts = splitWhere(where);
        if (!parts) {
            result.error = QStringLiteral("--where \"%1\": write it as FIELD OP VALUE").arg(where);
            return result;
        }
        const ConditionField *field = findField(fields, parts->field);
        if (!field) {
            result.error = QStringLiteral("--where \"%1\": no field \"%2\"; the fields are %3")
                               .arg(where, parts->field, fieldList(fields));
            return result;
        }
        const std::optional<ConditionFactor> factor = FactorOfOperator(parts->op);
        if (!factor) {
            result.error = QStringLiteral("--where \"%1\": unknown operator \"%2\"; use = <> > >= < <= like notlike starts")
                               .arg(where, parts->op);
            return result;
        }
        if (const std::optional<QString> problem = ConditionValueProblem(*factor, parts->value, field->isText)) {
            result.error = QStringLiteral("--where \"%1\": %2").arg(where, *problem);
            return result;
        }
        // An AND relation goes between consecutive expressions. Each expression stores the field's
        // caption and the factor's word, as the builder's own items do.
        if (!result.items.isEmpty())
            result.items.append(ConditionItem::relation(RelationAnd()));
        result.items.append(ConditionItem::expression(field->caption(), FactorWord(*factor), parts->value));
    }
    // With no --where, the condition stays empty and GenerateCondition is not called.
    if (result.items.isEmpty())
        return result;
    try {
        // A ConditionError thrown by the builder becomes result.error, so the caller refuses the
        // run rather than seeing the exception.
        result.condition = GenerateCondition(result.items, ConditionMode::Query, fields, QString(), QString()).text.trimmed();
    } catch (const ConditionError &e) {
        result.error = e.message();
    }
    return result;
}
