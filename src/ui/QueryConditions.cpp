#include "ui/QueryConditions.h"

#include "common/SqlText.h"
#include "common/global.h"

#include <QRegularExpression>

#include <vector>

namespace {

constexpr char kMsgNotNumber[] = "该字段是数值字段，只能输入数字（例如 12 或 -3.5）。";
constexpr char kMsgBadRange[] = "范围请写成“下限|上限”，例如 001|009。";
constexpr char kMsgRangeNeedsEquality[] = "只有“等于”和“不等于”可以使用范围。";
constexpr char kMsgSingleValueOnly[] = "大于、小于一类的条件只能比较一个值。";
constexpr char kMsgEmptyList[] = "请输入一个值。";
constexpr char kMsgUnknownFactor[] = "无法识别的条件：";
constexpr char kMsgNoField[] = "没有可供查询的字段。";
constexpr char kMsgUnusableCharacter[] = "该值含有NUL等不能用于查询的字符。";

constexpr char kAlwaysTrueMismatch[] = "<>'temp@temp@temp'";

[[noreturn]] void refuse(const char *message, const QString &detail = QString())
{
    throw ConditionError(QString::fromUtf8(message) + detail);
}

// One element of a value: a single value, or a range low|high.
struct ValueTerm {
    QString low;
    QString high; // null for a single value
    bool isRange() const { return !high.isNull(); }
};

struct ParsedValue {
    bool isList = false;
    std::vector<ValueTerm> terms;
};

bool isOrderingFactor(ConditionFactor factor)
{
    return factor == ConditionFactor::Greater || factor == ConditionFactor::GreaterOrEqual
           || factor == ConditionFactor::Less || factor == ConditionFactor::LessOrEqual;
}

// A value holding ";" or "|" is a list of values and ranges; any other value,
// commas included, is one whole value.
bool isListValue(const QString &value)
{
    return CountFields(value, QLatin1Char(';')) > 1 || CountFields(value, QLatin1Char('|')) > 1;
}

// The number as it is written bare into the text: blanks and a leading "+"
// dropped. Anything but plain decimal digits with an optional sign and
// fraction is refused, so nothing typed can reach the text unquoted.
QString numberText(const QString &value)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+(\\.[0-9]+)?$"));
    QString text = value.trimmed();
    if (!number.match(text).hasMatch())
        refuse(kMsgNotNumber);
    if (text.startsWith(QLatin1Char('+')))
        text.remove(0, 1);
    return text;
}

QString checkedElement(const QString &element, bool textField)
{
    return textField ? element : numberText(element);
}

ValueTerm parseListElement(const QString &element, ConditionFactor factor, bool textField)
{
    if (!element.contains(QLatin1Char('|')))
        return {checkedElement(element, textField), QString()};
    if (factor != ConditionFactor::Equal && factor != ConditionFactor::NotEqual)
        refuse(kMsgRangeNeedsEquality);
    const QStringList bounds = element.split(QLatin1Char('|'));
    if (bounds.size() != 2 || bounds.at(0).trimmed().isEmpty() || bounds.at(1).trimmed().isEmpty())
        refuse(kMsgBadRange);
    return {checkedElement(bounds.at(0).trimmed(), textField), checkedElement(bounds.at(1).trimmed(), textField)};
}

// Splits a value into what is compared. List elements are separated by ","
// or ";" and trimmed; empty elements (a trailing ";") are skipped.
ParsedValue parseValue(ConditionFactor factor, const QString &value, bool textField)
{
    // The quoting routine would drop a NUL, and the condition then compare another value;
    // no stored text holds the other characters SqlAcceptable refuses.
    if (!SqlAcceptable(value))
        refuse(kMsgUnusableCharacter);
    if (!isListValue(value))
        return {false, {ValueTerm{checkedElement(value, textField), QString()}}};
    if (isOrderingFactor(factor))
        refuse(kMsgSingleValueOnly);
    static const QRegularExpression separators(QStringLiteral("[,;]"));
    ParsedValue parsed{true, {}};
    for (const QString &raw : value.split(separators)) {
        const QString element = raw.trimmed();
        if (!element.isEmpty())
            parsed.terms.push_back(parseListElement(element, factor, textField));
    }
    if (parsed.terms.empty())
        refuse(kMsgEmptyList);
    return parsed;
}

// Writes the pieces of one expression for a field. `sqlLike`: the LIKE
// patterns go to the database (a typed backslash is escaped there), not to
// the filter of the loaded rows, whose LIKE has no escape character.
class ExpressionWriter {
public:
    ExpressionWriter(QString field, bool textField, bool sqlLike)
        : m_field(std::move(field)), m_text(textField), m_sqlLike(sqlLike)
    {
    }

    QString compare(const char *op, const QString &value) const { return m_field + QLatin1String(op) + literal(value); }

    // Equal to one of the terms: a single value, or within a range.
    QString equalTo(const ValueTerm &t) const
    {
        if (!t.isRange())
            return compare(" = ", t.low);
        return compare(" >= ", t.low) + QStringLiteral(" And ") + compare(" <= ", t.high);
    }
    // Equal to none: unequal to a single value, outside a range.
    QString notEqualTo(const ValueTerm &t) const
    {
        if (!t.isRange())
            return compare(" <> ", t.low);
        return compare(" < ", t.low) + QStringLiteral(" OR ") + compare(" > ", t.high);
    }
    QString like(const ValueTerm &t, bool anywhere) const { return m_field + QStringLiteral(" LIKE ") + pattern(t.low, anywhere); }
    QString notLike(const ValueTerm &t) const { return m_field + QStringLiteral(" NOT LIKE ") + pattern(t.low, true); }

private:
    // Text values always pass the quoting routine; numbers were checked by
    // parseValue and are written bare.
    QString literal(const QString &value) const { return m_text ? SqlQuote(value) : value; }
    QString pattern(const QString &value, bool anywhere) const
    {
        const QString body = m_sqlLike ? SqlLikeEscape(value) : SqlEscape(value);
        return QLatin1Char('\'') + (anywhere ? QStringLiteral("%") : QString()) + body + QStringLiteral("%'")
               + (m_sqlLike ? SqlLikeEscapeClause(value) : QString());
    }

    QString m_field;
    bool m_text;
    bool m_sqlLike;
};

// Joins the pieces of a list; a piece that is itself a compound (a range) is
// put in parentheses once there is more than one piece.
template <typename WritePiece>
QString joinTerms(const std::vector<ValueTerm> &terms, const char *joiner, WritePiece write)
{
    if (terms.size() == 1)
        return write(terms.front());
    QStringList pieces;
    for (const ValueTerm &t : terms)
        pieces.append(t.isRange() ? QStringLiteral("( ") + write(t) + QStringLiteral(" )") : write(t));
    return pieces.join(QLatin1String(joiner));
}

const char *comparisonOperator(ConditionFactor factor)
{
    switch (factor) {
    case ConditionFactor::Greater: return " > ";
    case ConditionFactor::GreaterOrEqual: return " >= ";
    case ConditionFactor::Less: return " < ";
    case ConditionFactor::LessOrEqual: return " <= ";
    default: return " = ";
    }
}

// The table alias of a field: its entry in the comma-separated alias list,
// or the whole list when it is one alias without a comma.
QString fieldAlias(const QString &aliasList, int tag)
{
    const QString alias = GetField(aliasList, QLatin1Char(','), tag);
    if (alias.trimmed().isEmpty() && !aliasList.trimmed().isEmpty() && !aliasList.contains(QLatin1Char(',')))
        return aliasList;
    return alias;
}

// The field name replaced by the expression of the first map entry that
// names it before its "=" (the entry is compared and taken in lower case).
QString mappedName(const QString &name, const QStringList &fieldMap)
{
    const QString lowerName = name.toLower();
    for (const QString &entry : fieldMap) {
        const QString lowerEntry = entry.toLower();
        const qsizetype at = lowerEntry.indexOf(lowerName);
        const qsizetype equals = lowerEntry.indexOf(QLatin1Char('='));
        if (at >= 0 && equals > at)
            return lowerEntry.mid(equals + 1);
    }
    return name;
}

QString writtenField(const ConditionField &field, const QString &aliasList, const QStringList &fieldMap)
{
    const QString alias = fieldAlias(aliasList, field.tag);
    const QString name = mappedName(field.name, fieldMap);
    return alias.trimmed().isEmpty() ? name : alias + QLatin1Char('.') + name;
}

class ConditionWriter {
public:
    ConditionWriter(ConditionMode mode, const ConditionFields &fields, const QString &aliasList,
                    const QString &fieldMap)
        : m_mode(mode), m_fields(fields), m_aliasList(aliasList)
    {
        SplitTrimmed(QStringLiteral(";"), fieldMap, m_fieldMap);
    }

    GeneratedCondition write(const ConditionItems &items)
    {
        for (const ConditionItem &item : items) {
            if (item.isRelation())
                m_out.text += item.Relation == RelationAnd() ? QStringLiteral(" And ") : QStringLiteral(" OR ");
            else
                m_out.text += QStringLiteral("( ") + expression(item) + QStringLiteral(" )");
        }
        return m_out;
    }

private:
    QString expression(const ConditionItem &item)
    {
        const std::optional<ConditionFactor> factor = FactorFromWord(item.Factor);
        if (!factor)
            refuse(kMsgUnknownFactor, item.Factor);
        const ConditionField *field = FindConditionField(m_fields, item.FieldCaption);
        if (!field)
            refuse(kMsgNoField);
        const QString name = writtenField(*field, m_aliasList, m_fieldMap);
        const ParsedValue value = parseValue(*factor, item.Value, field->isText);
        const ExpressionWriter w(name, field->isText, m_mode == ConditionMode::Query);
        const auto &terms = value.terms;

        switch (*factor) {
        case ConditionFactor::Equal:
            return joinTerms(terms, " OR ", [&](const ValueTerm &t) { return w.equalTo(t); });
        case ConditionFactor::NotEqual:
            return joinTerms(terms, " And ", [&](const ValueTerm &t) { return w.notEqualTo(t); });
        case ConditionFactor::Contains:
            return joinTerms(terms, " OR ", [&](const ValueTerm &t) { return w.like(t, true); });
        case ConditionFactor::StartsWith:
            return joinTerms(terms, " OR ", [&](const ValueTerm &t) { return w.like(t, false); });
        case ConditionFactor::NotContains:
            if (m_mode == ConditionMode::Query)
                return joinTerms(terms, " And ", [&](const ValueTerm &t) { return w.notLike(t); });
            return partialMismatch(name, terms, w);
        default: // the ordering factors take one value only (parseValue saw to it)
            return w.compare(comparisonOperator(*factor), terms.front().low);
        }
    }

    // The filter cannot hold a partial mismatch in place: the expression
    // becomes an always-true comparison and the last one is handed over as a
    // probe, with its negation for FinishFilterExpression.
    QString partialMismatch(const QString &name, const std::vector<ValueTerm> &terms, const ExpressionWriter &w)
    {
        const QString probe = joinTerms(terms, " OR ", [&](const ValueTerm &t) { return w.like(t, true); });
        m_out.MismatchProbe = terms.size() == 1 ? probe : QStringLiteral("( ") + probe + QStringLiteral(" )");
        m_out.MismatchField = name;
        m_out.MismatchExclusion = joinTerms(terms, " And ", [&](const ValueTerm &t) { return w.notLike(t); });
        return name + QLatin1String(kAlwaysTrueMismatch);
    }

    ConditionMode m_mode;
    const ConditionFields &m_fields;
    QString m_aliasList;
    QStringList m_fieldMap;
    GeneratedCondition m_out;
};

const QString kCrLf = QStringLiteral("\r\n");
const QString kIndent = QStringLiteral("    ");

// Expressions at even positions, each with the relation after it on one line.
QString conditionLines(const ConditionItems &items)
{
    QString text;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const ConditionItem &item = items.at(i);
        if (i % 2 == 0)
            text += kIndent + item.FieldCaption + QLatin1Char(':') + item.Factor + item.Value;
        else
            text += item.Relation + kCrLf;
    }
    return text;
}

} // namespace

ConditionError::ConditionError(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

QStringList ConditionFieldCaptions(const ConditionFields &fields, bool onlyVisible)
{
    QStringList captions;
    for (const ConditionField &f : fields) {
        if (f.visible || !onlyVisible)
            captions.append(f.caption());
    }
    return captions;
}

const ConditionField *FindConditionField(const ConditionFields &fields, const QString &caption)
{
    for (const ConditionField &f : fields) {
        if (f.caption() == caption)
            return &f;
    }
    return fields.isEmpty() ? nullptr : &fields.front();
}

std::optional<QString> ConditionValueProblem(ConditionFactor factor, const QString &value, bool textField)
{
    try {
        parseValue(factor, value, textField);
    } catch (const ConditionError &e) {
        return e.message();
    }
    return std::nullopt;
}

GeneratedCondition GenerateCondition(const ConditionItems &items, ConditionMode mode,
                                     const ConditionFields &fields, const QString &aliasList,
                                     const QString &fieldMap)
{
    return ConditionWriter(mode, fields, aliasList, fieldMap).write(items);
}

// The grid used to filter by the probe, collect the field's value of every row
// that matched, and append fieldName<>'value' for each. A row's match of the
// probe depends on its own value of the field only, so a row is excluded
// exactly when its own value matches the probe: the negated probe keeps the
// same rows (provided "=" and LIKE compare letter case alike) and needs no
// pass over the rows, nor row values quoted into the expression.
QString FinishFilterExpression(const GeneratedCondition &generated)
{
    const QString base = generated.text.trimmed();
    if (generated.MismatchProbe.trimmed().isEmpty())
        return base;
    return base + QStringLiteral(" and (") + generated.MismatchExclusion + QLatin1Char(')');
}

QString GetConditionText(const QString &prefix, const ConditionItems &queryItems, const ConditionItems &filterItems)
{
    QString text;
    if (!queryItems.isEmpty()) {
        text += QStringLiteral("查询条件:") + kCrLf;
        if (!prefix.isEmpty())
            text += kIndent + prefix + QStringLiteral("并且") + kCrLf;
        text += conditionLines(queryItems) + kCrLf;
    } else if (!prefix.isEmpty()) {
        text += QStringLiteral("查询条件:") + kCrLf + kIndent + prefix + kCrLf;
    }
    if (!filterItems.isEmpty())
        text += QStringLiteral("过滤条件:") + kCrLf + conditionLines(filterItems);
    return text;
}
