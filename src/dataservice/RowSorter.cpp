/*
 * Sorts row numbers by turning each sort key into a rank per row and then ordering the rows by
 * those ranks. A rank is 0 for a null and counts from 1 over the sorted distinct values, with
 * equal values sharing a rank. A descending key flips its ranks against the key's highest rank.
 * sortRows packs all keys into one 64-bit integer per row when their bit widths fit; otherwise it
 * compares the keys one by one with a stable sort, and both paths give the same order.
 */
#include "dataservice/RowSorter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>

namespace {

using Ranks = std::vector<quint32>; // per row; 0 = null, equal values share a rank

struct RankedKey {
    Ranks ranks;
    quint32 highest = 0;
    bool descending = false;
};

// Sorting the distinct values instead of the rows makes the string compares depend on the number
// of distinct texts; each row then costs one lookup of its id. Texts that compare equal share a
// rank: with distinct values b, A, a and caseInsensitive, A and a get rank 1 and b gets rank 2.
Ranks textRanks(const ResultTable &table, int column, bool caseInsensitive, quint32 *highest)
{
    const TextColumn &text = *table.textColumn(column);
    const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    std::vector<quint32> order(static_cast<std::size_t>(text.distinctCount()));
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&text, cs](quint32 a, quint32 b) {
        return text.distinctValue(a).compare(text.distinctValue(b), cs) < 0;
    });
    std::vector<quint32> rankOfId(order.size());
    quint32 rank = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i == 0 || text.distinctValue(order[i - 1]).compare(text.distinctValue(order[i]), cs) != 0)
            ++rank;
        rankOfId[order[i]] = rank;
    }
    const NullMask &nulls = *table.nullMask(column);
    Ranks ranks(std::size_t(table.rowCount()));
    for (int row = 0; row < table.rowCount(); ++row)
        ranks[std::size_t(row)] = nulls.isNull(row) ? 0 : rankOfId[text.idAt(row)];
    *highest = rank;
    return ranks;
}

// NaN sorts below every number, so that the order stays strict and weak.
bool numberLess(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && !std::isnan(b);
    return a < b;
}

template <typename T>
Ranks numericRanks(const ResultTable &table, int column, std::span<const T> values, quint32 *highest)
{
    const NullMask &nulls = *table.nullMask(column);
    std::vector<int> rows;
    rows.reserve(values.size());
    // Null rows are left out and keep rank 0, below every value.
    for (int row = 0; row < table.rowCount(); ++row) {
        if (!nulls.isNull(row))
            rows.push_back(row);
    }
    // Values are compared as doubles and, when those tie, in their own type. Two integers such as
    // 2^53 and 2^53+1 that convert to the same double therefore still get separate ranks.
    const auto less = [values](int a, int b) {
        return numberLess(double(values[std::size_t(a)]), double(values[std::size_t(b)]))
            || (!numberLess(double(values[std::size_t(b)]), double(values[std::size_t(a)]))
                && values[std::size_t(a)] < values[std::size_t(b)]);
    };
    std::sort(rows.begin(), rows.end(), less);
    Ranks ranks(std::size_t(table.rowCount()), 0);
    quint32 rank = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i == 0 || less(rows[i - 1], rows[i]))
            ++rank;
        ranks[std::size_t(rows[i])] = rank;
    }
    *highest = rank;
    return ranks;
}

RankedKey rank(const ResultTable &table, const SortKey &key)
{
    RankedKey ranked;
    ranked.descending = key.descending;
    switch (table.field(key.column).type) {
    case FieldType::Text:
        ranked.ranks = textRanks(table, key.column, key.caseInsensitive, &ranked.highest);
        break;
    case FieldType::Integer:
        ranked.ranks = numericRanks(table, key.column, table.integerColumn(key.column), &ranked.highest);
        break;
    case FieldType::Float:
        ranked.ranks = numericRanks(table, key.column, table.floatColumn(key.column), &ranked.highest);
        break;
    }
    return ranked;
}

quint32 directed(const RankedKey &key, std::size_t row)
{
    // Flipping against highest keeps the ranks in 0..highest and puts nulls last: with highest 3,
    // ranks 0, 1, 2, 3 become 3, 2, 1, 0.
    return key.descending ? key.highest - key.ranks[row] : key.ranks[row];
}

std::vector<int> sortPacked(const std::vector<RankedKey> &keys, int rowCount)
{
    std::vector<std::pair<quint64, int>> packed(static_cast<std::size_t>(rowCount));
    for (int row = 0; row < rowCount; ++row) {
        quint64 value = 0;
        for (const RankedKey &key : keys)
            value = (value << std::bit_width(key.highest)) | directed(key, std::size_t(row));
        packed[std::size_t(row)] = {value, row};
    }
    std::sort(packed.begin(), packed.end()); // ties fall back to the row number: stable
    std::vector<int> rows(packed.size());
    for (std::size_t i = 0; i < packed.size(); ++i)
        rows[i] = packed[i].second;
    return rows;
}

std::vector<int> sortByRanks(const std::vector<RankedKey> &keys, int rowCount)
{
    std::vector<int> rows(static_cast<std::size_t>(rowCount));
    std::iota(rows.begin(), rows.end(), 0);
    // Used when the packed key would need more than 64 bits. Keys are compared in order, and
    // stable_sort keeps table order on ties, matching the packed sort's tie-break on the row
    // number.
    std::stable_sort(rows.begin(), rows.end(), [&keys](int a, int b) {
        for (const RankedKey &key : keys) {
            const quint32 ra = directed(key, std::size_t(a));
            const quint32 rb = directed(key, std::size_t(b));
            if (ra != rb)
                return ra < rb;
        }
        return false;
    });
    return rows;
}

} // namespace

std::vector<int> sortRows(const ResultTable &table, const std::vector<SortKey> &keys)
{
    std::vector<RankedKey> ranked;
    int bits = 0;
    for (const SortKey &key : keys) {
        ranked.push_back(rank(table, key));
        bits += std::bit_width(ranked.back().highest);
    }
    // With no keys, bits is 0 and the packed sort returns the rows in table order.
    if (bits <= 64)
        return sortPacked(ranked, table.rowCount());
    return sortByRanks(ranked, table.rowCount());
}
