// Fuzz target of the filter language: the text is parsed, bound to a small
// table of every field type and run over its rows. A fault must come as a
// FilterError, nothing else.
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "dataservice/FilterExpression.h"

#include <numeric>

namespace {

ResultTablePtr FilterFuzzTable()
{
    static const ResultTablePtr table = [] {
        const QList<FieldDef> fields{
            {QStringLiteral("f_spbm"), FieldType::Text, 13},  {QStringLiteral("f_spmc"), FieldType::Text, 40},
            {QStringLiteral("f_dnxh"), FieldType::Integer, 0}, {QStringLiteral("f_price"), FieldType::Float, 0},
            {QStringLiteral("t.f_code"), FieldType::Text, 10},
        };
        return ResultTable::fromRows(fields, {
            {QStringLiteral("6901"), QStringLiteral("纯牛奶"), 1, 2.5, QStringLiteral("10")},
            {QStringLiteral("6902"), QStringLiteral("it's"), -3, 1e300, QStringLiteral("")},
            {QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
            {QStringLiteral("%_"), QStringLiteral("Milk"), 2147483647, -0.0, QStringLiteral("007")},
        });
    }();
    return table;
}

} // namespace

int FuzzFilter(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(FuzzBytes(data, size));
    const ResultTablePtr table = FilterFuzzTable();
    try {
        const FilterExpression expression = FilterExpression::parse(text);
        const RowFilter filter = expression.bind(table);
        std::vector<int> rows(std::size_t(table->rowCount()));
        std::iota(rows.begin(), rows.end(), 0);
        const std::vector<int> passing = filter.select(rows);
        FUZZ_CHECK(passing.size() <= rows.size());
        const std::vector<unsigned char> mask = filter.passMask();
        FUZZ_CHECK(mask.empty() || mask.size() == rows.size());
    } catch (const FilterError &) {
    }
    return 0;
}
