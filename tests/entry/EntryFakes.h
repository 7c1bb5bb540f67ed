// Fakes for the widget-free entry rules: a page's rows seen as a grid, the
// messages shown, and lookups answering from a queue.
#pragma once

#include "entry/EntryPage.h"

#include <QStringList>

// A page's rows read and typed as its grid would show them, with the rows'
// own cursor, which records the moves the rules ask for. It gives the page
// as many data rows as the form shows (30) unless told otherwise.
class PageGrid {
public:
    explicit PageGrid(EntryPage &page, int dataRows = 30)
        : rows(page.rows()), row(rows.ownCursor().row), col(rows.ownCursor().col),
          advance(rows.ownCursor().advance), moves(rows.ownCursor().moves)
    {
        rows.setCursor(nullptr);
        rows.setDataRows(dataRows);
    }
    QString cell(int c, int r) const { return rows.cell(c, r); }
    void type(int c, int r, const QString &text) { rows.setCell(c, r, text); }
    void setCell(int c, int r, const QString &text) { rows.setCell(c, r, text); }
    void clearRow(int r) { rows.clearRow(r); }
    // Grid rows: the header, the data rows and the footer.
    int rowCount() const { return rows.dataRows() + 2; }
    void setRowCount(int n) { rows.setDataRows(n - 2); }

    PageRows &rows;
    int &row;
    int &col;
    bool &advance;
    QStringList &moves;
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
