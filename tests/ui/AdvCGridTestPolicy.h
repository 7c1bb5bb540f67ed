// A column-grid policy for tests: records what the grid asks and answers as
// the test says (by default it allows everything).
#pragma once

#include "ui/AdvCGridPolicy.h"

#include <functional>
#include <tuple>
#include <utility>
#include <vector>

struct TestPolicy : TAdvColumnGridPolicy {
    bool canSelectCell(int col, int row) override
    {
        selections.emplace_back(col, row);
        return select ? select(col, row) : true;
    }
    bool canEditCell(int col, int row) override { return edit ? edit(col, row) : true; }
    bool keyDown(int key, Qt::KeyboardModifiers modifiers) override { return keys ? keys(key, modifiers) : false; }
    void comboChanged(int col, int row, int index) override { combos.emplace_back(col, row, index); }

    std::vector<int> selectedCols() const
    {
        std::vector<int> cols;
        for (const auto &[col, row] : selections)
            cols.push_back(col);
        return cols;
    }

    std::function<bool(int, int)> select;
    std::function<bool(int, int)> edit;
    std::function<bool(int, Qt::KeyboardModifiers)> keys;
    std::vector<std::pair<int, int>> selections;
    std::vector<std::tuple<int, int, int>> combos;
};
