// Fakes for the widget-free entry rules: a grid of cells with a cursor, the
// messages shown, and lookups answering from a queue.
#pragma once

#include "entry/EntryPage.h"

#include <QMap>
#include <QStringList>

// A grid of cells with a cursor; moves are recorded as the page asks for them.
class FakeGrid : public EntryGridAccess {
public:
    explicit FakeGrid(int columns) : m_columns(columns) {}
    QString cell(int col, int row) const override { return m_cells.value({col, row}); }
    void setCell(int col, int row, const QString &text) override { m_cells[{col, row}] = text; }
    int rowCount() const override { return m_rowCount; }
    int currentRow() const override { return row; }
    void setCurrentRow(int r) override { row = r; }
    void removeRow(int r) override
    {
        QMap<QPair<int, int>, QString> moved;
        for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it)
            if (it.key().second != r)
                moved[{it.key().first, it.key().second > r ? it.key().second - 1 : it.key().second}] = it.value();
        m_cells = moved;
        --m_rowCount;
    }
    void appendRow() override { ++m_rowCount; }
    void clearRow(int r) override
    {
        for (int c = 0; c < m_columns; ++c)
            m_cells.remove({c, r});
    }
    void moveToEditableCol(int c) override { moves.append(QStringLiteral("col%1").arg(c)); col = c; }
    void nextEditableCell(int s) override { moves.append(QStringLiteral("next%1").arg(s)); }
    void setAdvanceOnEnter(bool on) override { advance = on; }

    void setRowCount(int n) { m_rowCount = n; }
    void type(int c, int r, const QString &text) { setCell(c, r, text); }

    int row = 1;
    int col = 0;
    bool advance = true;
    QStringList moves;

private:
    int m_columns;
    int m_rowCount = 32;
    QMap<QPair<int, int>, QString> m_cells;
};

class FakeFeedback : public EntryFeedback {
public:
    void error(const QString &text) override { errors.append(text); }
    void warning(const QString &text) override { warnings.append(text); }
    QStringList errors, warnings;
};

// Lookups answering from a queue of codes: "" is a cancelled lookup.
class FakeLookups : public EntryLookups {
public:
    GoodsChoice lookupGoods(int kind, const QString &text) override
    {
        asked.append(QStringLiteral("goods %1 %2").arg(kind).arg(text));
        GoodsChoice c;
        c.spbm = next();
        c.spmc = c.spbm.isEmpty() ? QString() : "商品" + c.spbm;
        return c;
    }
    DepartmentChoice lookupDepartment(int kind, const QString &text) override
    {
        asked.append(QStringLiteral("dept %1 %2").arg(kind).arg(text));
        DepartmentChoice c;
        c.bmbm = next();
        c.bmmc = c.bmbm.isEmpty() ? QString() : "门店" + c.bmbm;
        return c;
    }
    DepartmentClassChoice lookupDepartmentClass(int kind, const QString &text) override
    {
        asked.append(QStringLiteral("class %1 %2").arg(kind).arg(text));
        DepartmentClassChoice c;
        c.bmflbm = next();
        c.bmflmc = c.bmflbm.isEmpty() ? QString() : "分类" + c.bmflbm;
        return c;
    }
    QString next() { return answers.isEmpty() ? QString() : answers.takeFirst(); }
    QStringList answers, asked;
};
