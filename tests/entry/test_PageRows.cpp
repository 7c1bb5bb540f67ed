// The rows of an entry page as a table model: the footer stays the last row,
// the last data row is never removed, changes reach a view once a cell or
// once a bulk change, and rows added or removed are told to the view.
#include "entry/PageRows.h"
#include "entry/ReturnSettings.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Reads column 0 from data row 1 through the footer row. Row 0 is the header, so it is skipped,
// and the footer's text always comes last in the list.
QStringList column0(const PageRows &rows)
{
    QStringList texts;
    for (int r = 1; r <= rows.footerRow(); ++r)
        texts << rows.cell(0, r);
    return texts;
}

} // namespace

TEST(PageRows, StartsWithOneDataRowAndTheFooterAndKeepsTheFooterLast)
{
    PageRows rows(3, ReturnSettings::RowFields());
    EXPECT_EQ(rows.dataRows(), 1);
    EXPECT_EQ(rows.rowCount(), 2) << "one data row and the footer";
    EXPECT_EQ(rows.cursor().currentRow(), 1);
    rows.setCell(0, 1, "a");
    // With one data row, footerRow() is 2: data rows count from 1 and the footer follows them.
    rows.setCell(0, rows.footerRow(), "合计:1条");
    // The appended row goes in above the footer, so the footer moves to row 3 and keeps its text.
    rows.appendRow();
    rows.setCell(0, 2, "b");
    EXPECT_EQ(column0(rows), (QStringList{"a", "b", "合计:1条"}));
    // Inserting below the footer is refused; so are cells outside the rows.
    EXPECT_FALSE(rows.insertRows(rows.rowCount(), 1));
    rows.setCell(0, 9, "lost");
    rows.setCell(7, 1, "lost");
    EXPECT_EQ(rows.cell(0, 9), "");
    EXPECT_EQ(rows.cell(7, 1), "");
    EXPECT_EQ(rows.cell(0, 0), "") << "the header row holds nothing";
    EXPECT_EQ(rows.records().recordCount(), 0) << "cells and records are filled by the rules, apart";
}

TEST(PageRows, RemovingAndResizingNeverTakesTheFooterOrTheLastDataRow)
{
    PageRows rows(2, ReturnSettings::RowFields());
    // With four data rows, the footer is cell row 5.
    rows.setDataRows(4);
    for (int r = 1; r <= 4; ++r)
        rows.setCell(0, r, QString::number(r));
    rows.setCell(0, rows.footerRow(), "f");
    // Removing row 2 shifts rows 3 and 4 up, so no gap is left.
    rows.removeRow(2);
    EXPECT_EQ(column0(rows), (QStringList{"1", "3", "4", "f"}));
    // Asking to remove the footer is ignored.
    rows.removeRow(rows.footerRow());
    EXPECT_EQ(rows.dataRows(), 3) << "the footer is no data row";
    // Model rows 0 to 2 are all three data rows. Removing them would leave none.
    EXPECT_FALSE(rows.removeRows(0, 3)) << "all data rows at once";
    // Shrinking to zero keeps one data row, the first, with its text "1".
    rows.setDataRows(0);
    EXPECT_EQ(column0(rows), (QStringList{"1", "f"}));
    rows.removeRow(1);
    EXPECT_EQ(rows.dataRows(), 1);
    // Clearing empties the cells but keeps the row, so the footer stays at row 2.
    rows.clearRow(1);
    EXPECT_EQ(column0(rows), (QStringList{"", "f"}));
}

TEST(PageRows, AViewHearsOfEachCellOrOnceForABulkChange)
{
    PageRows rows(3, ReturnSettings::RowFields());
    // The rows are sized before the spies exist, so this resize is not counted.
    rows.setDataRows(30);
    QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
    // Cell (column 1, row 2) maps to model index (1, 1), because model rows are cell rows minus
    // one.
    rows.setCell(1, 2, "x");
    rows.setCell(1, 2, "x"); // unchanged: nothing to tell
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), rows.index(1, 1)) << "model row 1 is data row 2";
    // The model side writes the same cells.
    EXPECT_TRUE(rows.setData(rows.index(0, 2), "typed", Qt::EditRole));
    EXPECT_EQ(rows.cell(2, 1), "typed");
    EXPECT_FALSE(rows.flags(rows.index(rows.rowCount() - 1, 0)) & Qt::ItemIsEditable) << "the footer";
    changed.clear();
    {
        const RowsBulkChange outer(rows);
        const RowsBulkChange inner(rows);
        // The loop starts with 30 data rows, so rows 31 to 40 are appended: 10 inserts.
        for (int r = 1; r <= 40; ++r) {
            if (r > rows.dataRows())
                rows.appendRow();
            rows.setCell(0, r, QString::number(r));
        }
        EXPECT_EQ(changed.count(), 0);
    }
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(inserted.count(), 10) << "rows added are told at once, also in a bulk change";
    EXPECT_EQ(rows.cell(0, 40), "40");
    // 40 data rows put the footer at 41.
    EXPECT_EQ(rows.footerRow(), 41);
}

TEST(PageRows, TheRulesMoveTheViewsCursorOrTheRowsOwn)
{
    // A cursor that logs each call. Its currentRow is fixed at 7, which shows which cursor
    // answered.
    struct Recording : PageCursor {
        int currentRow() const override { return 7; }
        void setCurrentRow(int r) override { log << QStringLiteral("row%1").arg(r); }
        void moveToEditableCol(int c) override { log << QStringLiteral("col%1").arg(c); }
        void nextEditableCell(int c) override { log << QStringLiteral("next%1").arg(c); }
        void setAdvanceOnEnter(bool on) override { log << (on ? "advance" : "stay"); }
        QStringList log;
    } view;
    PageRows rows(3, ReturnSettings::RowFields());
    rows.setCursor(&view);
    EXPECT_EQ(rows.cursor().currentRow(), 7);
    rows.cursor().moveToEditableCol(2);
    EXPECT_EQ(view.log, QStringList{"col2"});
    // With no view cursor, the rows' own cursor records the row and the moves, and the old view
    // hears nothing more.
    rows.setCursor(nullptr);
    rows.cursor().setCurrentRow(3);
    rows.cursor().moveToEditableCol(1);
    EXPECT_EQ(rows.ownCursor().row, 3);
    EXPECT_EQ(rows.ownCursor().moves, QStringList{"col1"});
    EXPECT_EQ(view.log, QStringList{"col2"});
}
