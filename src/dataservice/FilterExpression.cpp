/*
 * parse() keeps the text and its tree. bind() turns the tree into a predicate for one table, and
 * the RowFilter holds both that table and the predicate. A null predicate means every row passes.
 */
#include "dataservice/FilterExpression.h"

#include "dataservice/FilterParser.h"
#include "dataservice/FilterPredicates.h"

FilterExpression FilterExpression::parse(const QString &text)
{
    FilterExpression expression;
    expression.m_text = text;
    expression.m_root = filter::parse(text);
    return expression;
}

RowFilter FilterExpression::bind(const ResultTablePtr &table) const
{
    RowFilter bound;
    if (!m_root || !table)
        return bound;
    filter::PredicatePtr root = filter::bind(*m_root, *table);
    // A predicate true for every row is dropped, so the filter reports passesEverything and
    // passMask() stays empty.
    if (root->alwaysTrue())
        return bound;
    bound.m_table = table;
    bound.m_root = std::move(root);
    return bound;
}

bool RowFilter::accepts(int row) const
{
    if (!m_root)
        return true;
    // Rows outside the table are rejected before the predicate sees them.
    return row >= 0 && row < m_table->rowCount() && m_root->accepts(row);
}

std::vector<int> RowFilter::select(const std::vector<int> &rows) const
{
    if (!m_root)
        return rows;
    std::vector<int> passed;
    for (const int row : rows) {
        if (accepts(row))
            passed.push_back(row);
    }
    return passed;
}

std::vector<unsigned char> RowFilter::passMask() const
{
    if (!m_root)
        return {};
    std::vector<unsigned char> mask(std::size_t(m_table->rowCount()));
    for (int row = 0; row < m_table->rowCount(); ++row)
        mask[std::size_t(row)] = m_root->accepts(row) ? 1 : 0;
    return mask;
}
