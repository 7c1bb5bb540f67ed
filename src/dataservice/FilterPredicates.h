// A filter's syntax tree tied to one table: the tree of tests that decides,
// row by row, whether a row passes.
//
// How values compare:
// - a text field against a quoted text: as text, letter case counting (code
//   unit order, the database's binary collation);
// - a numeric field against a number, or against a quoted text that is a
//   number: as numbers; against a quoted text that is no number: an error;
// - a text field against a bare number: as numbers where the field's value is
//   a number, else as text against the number as written;
// - two fields: as numbers when both are numeric, else as text, except that a
//   text that is a number meets a numeric field as a number;
// - a null reads as empty text or 0 (IS NULL tells them apart);
// - LIKE on a numeric field matches its text.
// Tests on a text field run once per distinct value of the column; a row then
// costs one lookup. Runs of "field <> 'a' and field <> 'b' ..." (and of
// "field = 'a' or field = 'b' ...") over one text field become one set lookup.
#pragma once

#include "dataservice/FilterSyntax.h"
#include "dataservice/ResultTable.h"

#include <memory>

namespace filter {

class Predicate {
public:
    virtual ~Predicate() = default;
    virtual bool accepts(int row) const = 0;
    // True when the predicate holds for every row whatever its values.
    virtual bool alwaysTrue() const { return false; }
};

using PredicatePtr = std::unique_ptr<const Predicate>;

// Throws FilterError for an unknown field or a value that does not fit its field.
PredicatePtr bind(const Node &node, const ResultTable &table);

} // namespace filter
