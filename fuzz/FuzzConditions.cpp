// Fuzz target of the condition builder's values: each line of the input is a
// `--where "FIELD OP VALUE"` text, turned into the builder's items and
// written by the builder. Whatever is typed, the statement's condition keeps
// every value inside a closed literal (or refuses it), and the filter the
// forms set from the same items parses.
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "WhereConditions.h"
#include "dataservice/FilterExpression.h"

#include <cstdio>

namespace {

const ConditionFields &ConditionFuzzFields()
{
    static const ConditionFields fields{
        {QStringLiteral("f_spbm"), QStringLiteral("商品|编码"), true, 0, true},
        {QStringLiteral("f_spmc"), QStringLiteral("商品|名称"), true, 1, true},
        {QStringLiteral("f_dnxh"), QStringLiteral("单内序号"), false, 0, true},
        {QStringLiteral("f_je"), QString(), false, 2, false},
    };
    return fields;
}

} // namespace

int FuzzConditions(const uint8_t *data, size_t size)
{
    const QStringList wheres = QString::fromUtf8(FuzzBytes(data, size)).split(u'\n');
    if (wheres.size() > 16) return 0;
    const WhereConditions built = BuildWhereConditions(wheres, ConditionFuzzFields());
    if (!built.error.isEmpty() || built.items.isEmpty()) return 0;
    FUZZ_CHECK(FuzzLiteralsClosed(built.condition));
    try {
        const GeneratedCondition generated =
            GenerateCondition(built.items, ConditionMode::Filter, ConditionFuzzFields(), QString(), QString());
        (void)FilterExpression::parse(FinishFilterExpression(generated));
    } catch (const ConditionError &) {
    } catch (const FilterError &e) {
        std::fprintf(stderr, "the builder wrote a filter the filter language refuses: %s\n", e.what());
        FUZZ_CHECK(false);
    }
    return 0;
}
