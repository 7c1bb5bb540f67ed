// Sorts the rows of a result table by a list of columns. The result is a
// permutation of row numbers; the table is not touched.
//
// Order: numeric columns by value, text columns by code unit order, or
// without regard to letter case when asked. A null is the lowest value (first
// in ascending, last in descending order); in a text column it comes before
// the empty text. Rows that compare equal keep their table order (stable).
//
// Each column is first turned into a rank per row (text: the distinct values
// are sorted once, so a row costs a lookup); when the ranks of all columns
// fit in 64 bits together the sort runs on one packed key per row.
#pragma once

#include "dataservice/ResultTable.h"

#include <vector>

struct SortKey {
    int column = 0;
    bool descending = false;
    bool caseInsensitive = false;
};

std::vector<int> sortRows(const ResultTable &table, const std::vector<SortKey> &keys);
