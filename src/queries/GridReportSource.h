// The report of what a query grid shows: its visible columns in display
// order with their titles, widths, alignment and footer texts, and its rows
// in their current sort and filter, read through the grid's model while the
// pages are drawn. And the switch of the grid's title colour to black while
// a report runs.
#pragma once

#include "queries/GridReport.h"

#include <QColor>

#include <vector>

class TAdvDBGridEh;

// The shown columns: visible and wider than nothing, in display order.
std::vector<ReportColumn> ReportColumnsOf(const TAdvDBGridEh &grid);

// A report of the grid's rows as the grid shows them now. The rows are read
// from the grid when pages are drawn or exported: the grid must keep its
// rows while the report is used (a grid that is gone reads as empty cells).
GridReport ReportOfGrid(const TAdvDBGridEh &grid);

// Sets the grid's title colour to black, and back to white when it goes,
// whichever way the report ends.
class GridTitleColorGuard {
public:
    explicit GridTitleColorGuard(TAdvDBGridEh &grid);
    ~GridTitleColorGuard();
    GridTitleColorGuard(const GridTitleColorGuard &) = delete;
    GridTitleColorGuard &operator=(const GridTitleColorGuard &) = delete;

private:
    TAdvDBGridEh &m_grid;
};
