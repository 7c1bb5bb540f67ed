/*
 * Turns a parsed filter tree into a tree of Predicate objects tied to one ResultTable. bind hands
 * the root to a Binder, which walks the nodes recursively, resolves field names to column indexes,
 * checks literals against field types, and throws FilterError at the first misfit. A leaf with no
 * field becomes a Constant, a test on a text column a ByDistinctValue that runs once per distinct
 * value at construction, and any other test a ByRow; AllOf, AnyOf and Negation combine them. The
 * predicates keep references and spans into the table, so the table must outlive them.
 */
#include "dataservice/FilterPredicates.h"

#include "dataservice/FilterError.h"
#include "dataservice/LikePattern.h"
#include "dataservice/ValueText.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <map>
#include <optional>

namespace filter {
namespace {

// ---- the predicates -------------------------------------------------------

class Constant final : public Predicate {
public:
    // Stands for an outcome known at bind time, such as a comparison of two literals or IS NULL on
    // a literal; a true one reports alwaysTrue, so an AND drops it.
    explicit Constant(bool value) : m_value(value) {}
    bool accepts(int) const override { return m_value; }
    bool alwaysTrue() const override { return m_value; }

private:
    bool m_value;
};

class AllOf final : public Predicate {
public:
    explicit AllOf(std::vector<PredicatePtr> parts) : m_parts(std::move(parts)) {}
    // Stops at the first part that rejects the row; junction and the BETWEEN case only build it
    // with two or more parts.
    bool accepts(int row) const override
    {
        for (const PredicatePtr &p : m_parts) {
            if (!p->accepts(row))
                return false;
        }
        return true;
    }

private:
    std::vector<PredicatePtr> m_parts;
};

class AnyOf final : public Predicate {
public:
    explicit AnyOf(std::vector<PredicatePtr> parts) : m_parts(std::move(parts)) {}
    // Stops at the first part that accepts the row.
    bool accepts(int row) const override
    {
        for (const PredicatePtr &p : m_parts) {
            if (p->accepts(row))
                return true;
        }
        return false;
    }

private:
    std::vector<PredicatePtr> m_parts;
};

class Negation final : public Predicate {
public:
    explicit Negation(PredicatePtr inner) : m_inner(std::move(inner)) {}
    // Does not override alwaysTrue, so a negated constant is never dropped from an AND.
    bool accepts(int row) const override { return !m_inner->accepts(row); }

private:
    PredicatePtr m_inner;
};

// A verdict per distinct value of a text column, looked up by the row's id.
class ByDistinctValue final : public Predicate {
public:
    // Runs test once for each distinct id in the constructor, so callers' lambdas may capture
    // locals by reference; only the verdicts outlive construction. Example: a million rows over
    // three distinct values cost three tests, then one lookup per row.
    ByDistinctValue(const TextColumn &column, const std::function<bool(QStringView)> &test)
        : m_ids(column.ids())
        , m_verdicts(std::size_t(column.distinctCount()))
    {
        for (std::size_t id = 0; id < m_verdicts.size(); ++id)
            m_verdicts[id] = test(column.distinctValue(quint32(id))) ? 1 : 0;
    }
    // m_ids refers into the column, so the table must outlive this predicate, and row must be
    // below the column's row count.
    bool accepts(int row) const override { return m_verdicts[m_ids[std::size_t(row)]] != 0; }

private:
    const std::vector<quint32> &m_ids;
    std::vector<unsigned char> m_verdicts;
};

// The lambda is stored and run on every call, so whatever it captures by reference (the table, a
// null mask) must outlive the predicate.
class ByRow final : public Predicate {
public:
    explicit ByRow(std::function<bool(int)> test) : m_test(std::move(test)) {}
    bool accepts(int row) const override { return m_test(row); }

private:
    std::function<bool(int)> m_test;
};

// ---- comparing ------------------------------------------------------------

template <typename T>
bool holds(const T &left, CompareOp op, const T &right)
{
    // Every operator is derived from == and < alone; e.g. Greater is right < left and LessEqual is
    // !(right < left).
    switch (op) {
    case CompareOp::Equal:
        return left == right;
    case CompareOp::NotEqual:
        return !(left == right);
    case CompareOp::Less:
        return left < right;
    case CompareOp::LessEqual:
        return !(right < left);
    case CompareOp::Greater:
        return right < left;
    case CompareOp::GreaterEqual:
        return !(left < right);
    }
    return false;
}

bool textHolds(QStringView left, CompareOp op, QStringView right)
{
    // Maps text order onto numbers: compare gives a negative, zero or positive value, tested
    // against 0 with the same operator; e.g. "a" against "b" is negative, so Less holds.
    return holds(left.compare(right, Qt::CaseSensitive), op, 0);
}

// The operator seen from the other side: a < b is b > a.
CompareOp mirrored(CompareOp op)
{
    // Equal and NotEqual read the same from both sides and fall to default unchanged.
    switch (op) {
    case CompareOp::Less:
        return CompareOp::Greater;
    case CompareOp::LessEqual:
        return CompareOp::GreaterEqual;
    case CompareOp::Greater:
        return CompareOp::Less;
    case CompareOp::GreaterEqual:
        return CompareOp::LessEqual;
    default:
        return op;
    }
}

bool isNumericType(FieldType type)
{
    return type == FieldType::Integer || type == FieldType::Float;
}

class Binder {
public:
    explicit Binder(const ResultTable &table) : m_table(table) {}

    PredicatePtr node(const Node &n)
    {
        switch (n.kind) {
        case Node::Kind::And:
            return junction(n, true);
        case Node::Kind::Or:
            return junction(n, false);
        case Node::Kind::Not:
            // NOT wraps its single child.
            return negate(node(*n.children.front()));
        case Node::Kind::Compare:
            return compare(n.operands[0], n.op, n.operands[1]);
        case Node::Kind::Like:
            return maybeNegated(like(n.operands[0], n.operands[1].text), n.negated);
        case Node::Kind::In:
            return maybeNegated(in(n.operands[0], {n.operands.begin() + 1, n.operands.end()}), n.negated);
        case Node::Kind::Between: {
            std::vector<PredicatePtr> both;
            // BETWEEN is inclusive at both ends: x BETWEEN 1 AND 5 becomes x >= 1 AND x <= 5, so
            // bounds given high first match nothing; NOT negates the pair as a whole.
            both.push_back(compare(n.operands[0], CompareOp::GreaterEqual, n.operands[1]));
            both.push_back(compare(n.operands[0], CompareOp::LessEqual, n.operands[2]));
            return maybeNegated(std::make_unique<AllOf>(std::move(both)), n.negated);
        }
        case Node::Kind::IsNull:
            return maybeNegated(isNull(n.operands[0]), n.negated);
        }
        // Reached only for a kind outside the enumeration; such a node passes every row.
        return std::make_unique<Constant>(true);
    }

private:
    static PredicatePtr negate(PredicatePtr p) { return std::make_unique<Negation>(std::move(p)); }
    static PredicatePtr maybeNegated(PredicatePtr p, bool negated)
    {
        return negated ? negate(std::move(p)) : std::move(p);
    }

    // Tries the name as written first (fieldIndex ignores letter case), then only the part after
    // the last dot; e.g. "t.amount" falls back to "amount" only when no field is named "t.amount".
    int column(const Operand &field) const
    {
        int index = m_table.fieldIndex(field.text);
        const qsizetype dot = field.text.lastIndexOf(u'.');
        if (index < 0 && dot >= 0) // a name qualified by a table alias
            index = m_table.fieldIndex(QStringView(field.text).mid(dot + 1));
        if (index < 0)
            throw FilterError(field.position, QStringLiteral("字段“%1”不存在").arg(field.text));
        return index;
    }

    // ---- AND / OR, with runs of (in)equalities on one text field as a set

    PredicatePtr junction(const Node &n, bool all)
    {
        // For AND collect "field <> 'text'", for OR "field = 'text'".
        const CompareOp collected = all ? CompareOp::NotEqual : CompareOp::Equal;
        // Keyed by column index; std::map appends the set predicates in column order.
        std::map<int, QSet<QString>> sets;
        std::vector<PredicatePtr> parts;
        for (const NodePtr &child : n.children) {
            // A collected comparison is not bound on its own, but textEquality has already
            // resolved its column, so an unknown field still throws.
            if (const auto entry = textEquality(*child, collected)) {
                sets[entry->first].insert(entry->second);
                continue;
            }
            PredicatePtr p = node(*child);
            // Inside AND a part that always holds changes nothing and is dropped; OR keeps every
            // part.
            if (all && p->alwaysTrue())
                continue;
            parts.push_back(std::move(p));
        }
        for (auto &[index, values] : sets) {
            // The set lives for one iteration; the lambda may reference it because ByDistinctValue
            // runs it only while constructing. "!= all" flips the test: for AND a value passes
            // when it is not in the set, for OR when it is; e.g. a <> 'x' AND a <> 'y' keeps rows
            // whose a is neither.
            const QSet<QString> set = std::move(values);
            parts.push_back(std::make_unique<ByDistinctValue>(
                *m_table.textColumn(index),
                [&set, all](QStringView value) { return set.contains(value.toString()) != all; }));
        }
        // With no parts left, AND holds for every row and OR for none; a single part is returned
        // unwrapped.
        if (parts.empty())
            return std::make_unique<Constant>(all);
        if (parts.size() == 1)
            return std::move(parts.front());
        if (all)
            return std::make_unique<AllOf>(std::move(parts));
        return std::make_unique<AnyOf>(std::move(parts));
    }

    // The (column, text) of "text field op 'text'" in either order, else nothing.
    std::optional<std::pair<int, QString>> textEquality(const Node &n, CompareOp op) const
    {
        // Only the operator being collected qualifies; a field against a field or a bare number,
        // or a non-text field, is left to compare.
        if (n.kind != Node::Kind::Compare || n.op != op)
            return std::nullopt;
        const Operand *field = &n.operands[0];
        const Operand *value = &n.operands[1];
        // Puts the field first, so 'x' = a is collected like a = 'x'.
        if (field->kind != Operand::Kind::Field)
            std::swap(field, value);
        if (field->kind != Operand::Kind::Field || value->kind != Operand::Kind::Text)
            return std::nullopt;
        const int index = column(*field);
        if (m_table.field(index).type != FieldType::Text)
            return std::nullopt;
        return std::make_pair(index, value->text);
    }

    // ---- comparisons

    PredicatePtr compare(const Operand &left, CompareOp op, const Operand &right)
    {
        // With the field only on the right the operator is mirrored, so compareField always sees
        // field op value; e.g. 5 < price becomes price > 5.
        const bool leftField = left.kind == Operand::Kind::Field;
        const bool rightField = right.kind == Operand::Kind::Field;
        if (leftField && rightField)
            return compareFields(column(left), op, column(right));
        if (leftField)
            return compareField(column(left), op, right);
        if (rightField)
            return compareField(column(right), mirrored(op), left);
        return std::make_unique<Constant>(literalsHold(left, op, right));
    }

    static bool literalsHold(const Operand &left, CompareOp op, const Operand &right)
    {
        // Two quoted texts compare as text even when both look numeric. Otherwise both are tried
        // as numbers, with text order as fallback; e.g. '10' = 10 holds because both parse to 10.
        if (left.kind == Operand::Kind::Text && right.kind == Operand::Kind::Text)
            return textHolds(left.text, op, right.text);
        const auto l = ValueText::toNumber(left.text);
        const auto r = ValueText::toNumber(right.text);
        if (l && r)
            return holds(*l, op, *r);
        return textHolds(left.text, op, right.text);
    }

    PredicatePtr compareField(int index, CompareOp op, const Operand &value)
    {
        const FieldDef &field = m_table.field(index);
        if (field.type == FieldType::Text)
            return compareTextField(index, op, value);
        const auto number = ValueText::toNumber(value.text);
        // A non-numeric value against a numeric field is a bind-time error at the value's
        // position.
        if (!number) {
            throw FilterError(value.position,
                              QStringLiteral("“%1”不是数字，不能与数值字段“%2”比较").arg(value.text, field.name));
        }
        if (field.type == FieldType::Integer) {
            // The span views the table's storage and is copied into the lambda; it is valid only
            // while the table lives.
            const std::span<const qint64> values = m_table.integerColumn(index);
            // A whole constant keeps the comparison in qint64, so large integers lose no
            // precision; a fractional one, e.g. qty > 2.5, compares each value converted to
            // double.
            if (const auto whole = ValueText::toInteger(value.text)) {
                const qint64 constant = *whole;
                return std::make_unique<ByRow>(
                    [values, op, constant](int row) { return holds(values[std::size_t(row)], op, constant); });
            }
            const double constant = *number;
            return std::make_unique<ByRow>(
                [values, op, constant](int row) { return holds(double(values[std::size_t(row)]), op, constant); });
        }
        const std::span<const double> values = m_table.floatColumn(index);
        const double constant = *number;
        return std::make_unique<ByRow>(
            [values, op, constant](int row) { return holds(values[std::size_t(row)], op, constant); });
    }

    PredicatePtr compareTextField(int index, CompareOp op, const Operand &value)
    {
        const TextColumn &column = *m_table.textColumn(index);
        // Captured by reference below, which is enough because ByDistinctValue uses the lambda
        // only during construction.
        const QString constant = value.text;
        if (value.kind == Operand::Kind::Text) {
            return std::make_unique<ByDistinctValue>(
                column, [&constant, op](QStringView v) { return textHolds(v, op, constant); });
        }
        // A bare number: a distinct value that toNumber reads compares numerically, any other as
        // text against the number as written; e.g. for code = 7, 'A7' compares as text with "7".
        const double number = value.number;
        return std::make_unique<ByDistinctValue>(column, [&constant, number, op](QStringView v) {
            if (const auto n = ValueText::toNumber(v))
                return holds(*n, op, number);
            return textHolds(v, op, constant);
        });
    }

    PredicatePtr compareFields(int left, CompareOp op, int right)
    {
        const ResultTable &table = m_table;
        const bool leftNumeric = isNumericType(table.field(left).type);
        const bool rightNumeric = isNumericType(table.field(right).type);
        // real() reads Integer and Float cells as double, a null as 0.
        if (leftNumeric && rightNumeric) {
            return std::make_unique<ByRow>(
                [&table, left, op, right](int row) { return holds(table.real(row, left), op, table.real(row, right)); });
        }
        // Otherwise both cells are formatted as text per row; only when one side is numeric are
        // both texts tried as numbers, so two text fields always compare as text.
        const bool anyNumeric = leftNumeric || rightNumeric;
        return std::make_unique<ByRow>([&table, left, op, right, anyNumeric](int row) {
            const QString l = table.text(row, left);
            const QString r = table.text(row, right);
            if (anyNumeric) {
                const auto ln = ValueText::toNumber(l);
                const auto rn = ValueText::toNumber(r);
                if (ln && rn)
                    return holds(*ln, op, *rn);
            }
            return textHolds(l, op, r);
        });
    }

    // ---- LIKE, IN, IS NULL

    PredicatePtr like(const Operand &subject, const QString &pattern)
    {
        // Built once per LIKE node. A text column references it only during construction; the
        // ByRow lambda below takes a copy because it outlives this call, and matches the row's
        // text form, a null reading as empty text.
        const LikePattern matcher(pattern);
        if (subject.kind != Operand::Kind::Field)
            return std::make_unique<Constant>(matcher.matches(subject.text));
        const int index = column(subject);
        if (const TextColumn *text = m_table.textColumn(index))
            return std::make_unique<ByDistinctValue>(*text, [&matcher](QStringView v) { return matcher.matches(v); });
        const ResultTable &table = m_table;
        return std::make_unique<ByRow>(
            [&table, index, matcher](int row) { return matcher.matches(table.text(row, index)); });
    }

    PredicatePtr in(const Operand &subject, const std::vector<Operand> &values)
    {
        // A literal subject folds to true when any entry equals it by literalsHold rules, else
        // false.
        if (subject.kind != Operand::Kind::Field) {
            for (const Operand &v : values) {
                if (literalsHold(subject, CompareOp::Equal, v))
                    return std::make_unique<Constant>(true);
            }
            return std::make_unique<Constant>(false);
        }
        const int index = column(subject);
        QSet<QString> texts;
        QSet<double> numbers;
        // A quoted text against a text field goes to texts; anything numeric goes to numbers, a
        // bare number also kept as written; a quoted non-number against a numeric field throws.
        // Example: code IN (7, 'x') on a text field gives numbers {7} and texts {"7", "x"}.
        for (const Operand &v : values) {
            if (v.kind == Operand::Kind::Text && m_table.field(index).type == FieldType::Text) {
                texts.insert(v.text);
            } else if (const auto n = ValueText::toNumber(v.text)) {
                numbers.insert(*n);
                if (v.kind == Operand::Kind::Number)
                    texts.insert(v.text); // a text field's value that is no number meets it as written
            } else {
                throw FilterError(v.position, QStringLiteral("“%1”不是数字，不能与数值字段“%2”比较")
                                                  .arg(v.text, m_table.field(index).name));
            }
        }
        // A distinct value matches when it reads as a listed number or equals a listed text
        // exactly; the sets are referenced only during construction.
        if (const TextColumn *text = m_table.textColumn(index)) {
            return std::make_unique<ByDistinctValue>(*text, [&texts, &numbers](QStringView v) {
                if (const auto n = ValueText::toNumber(v); n && numbers.contains(*n))
                    return true;
                return texts.contains(v.toString());
            });
        }
        // The row's value as double, a null as 0, must equal a listed number exactly; numbers is
        // copied because ByRow keeps the lambda.
        const ResultTable &table = m_table;
        return std::make_unique<ByRow>(
            [&table, index, numbers](int row) { return numbers.contains(table.real(row, index)); });
    }

    PredicatePtr isNull(const Operand &subject)
    {
        // A literal is never null: IS NULL gives false and IS NOT NULL, through maybeNegated,
        // true.
        if (subject.kind != Operand::Kind::Field)
            return std::make_unique<Constant>(false);
        const int index = column(subject);
        // column() has validated the index, so nullMask is non-null here; the mask is referenced,
        // so the table must outlive the predicate.
        const NullMask &nulls = *m_table.nullMask(index);
        return std::make_unique<ByRow>([&nulls](int row) { return nulls.isNull(row); });
    }

    const ResultTable &m_table;
};

} // namespace

PredicatePtr bind(const Node &node, const ResultTable &table)
{
    // A fresh Binder per call; it holds only a reference to the table.
    return Binder(table).node(node);
}

} // namespace filter
