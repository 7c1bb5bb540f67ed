// A filter expression over the rows of a result table, such as
//   ( f_spbm = '6901' ) And ( f_spmc LIKE '%奶%' )
// The text is read once into a tree (FilterParser.h has the language); bind()
// ties the tree to a table and gives a RowFilter that tests rows. An empty or
// blank expression passes every row. Faults throw FilterError with the
// character position: syntax faults from parse(), unknown fields and values
// that do not fit their field from bind(). How values compare is told in
// FilterPredicates.h.
#pragma once

#include "dataservice/FilterError.h"
#include "dataservice/ResultTable.h"

#include <memory>

namespace filter {
struct Node;
class Predicate;
} // namespace filter

class RowFilter;

class FilterExpression {
public:
    FilterExpression() = default; // the empty expression
    static FilterExpression parse(const QString &text);

    const QString &text() const { return m_text; }
    bool isEmpty() const { return !m_root; }
    RowFilter bind(const ResultTablePtr &table) const;

private:
    QString m_text;
    std::shared_ptr<const filter::Node> m_root;
};

// A filter tied to one table; it keeps the table alive.
class RowFilter {
public:
    RowFilter() = default; // passes every row

    bool passesEverything() const { return !m_root; }
    bool accepts(int row) const;
    // The rows of `rows` that pass, in the same order.
    std::vector<int> select(const std::vector<int> &rows) const;
    // One flag per row of the table, 1 where the row passes; empty when every
    // row passes.
    std::vector<unsigned char> passMask() const;

private:
    friend class FilterExpression;

    ResultTablePtr m_table;
    std::shared_ptr<const filter::Predicate> m_root;
};
