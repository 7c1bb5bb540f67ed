// How a failed expectation prints a grid cell: (column, row).
#pragma once

#include "ui/AdvCGridNavigation.h"

#include <ostream>

inline void PrintTo(const GridCell &cell, std::ostream *os)
{
    *os << "(" << cell.col << ", " << cell.row << ")";
}
