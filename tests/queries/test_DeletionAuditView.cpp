// 删除记录 in the settings browser: the tool-bar button opens the trace of
// bulk deletions for the current month, with the operator's name; another
// range reads other days; the bill search has no such button.
#include "queries/DeletionAuditDialog.h"
#include "queries/UnitGBackSetSearch.h"
#include "queries/UnitGBacksetInfo.h"
#include "support/DemoFormHarness.h"

#include <QDate>
#include <QPointer>
#include <QTableWidget>
#include <QToolButton>

namespace {

// Tests the deletion trace opened from the settings browser. The test puts two rows straight into
// tbgbscjl, one dated July 2005 and one dated June 2005. The bill search must have no
// btnDeletionAudit tool button, while the browser has one. When the browser opens the dialog, it
// lists only the July row. setRange followed by query() then reads both rows. DemoFormHarness
// supplies the database and the forms.
class DeletionAuditView : public ::testing::Test, public DemoFormHarness {
protected:
    DeletionAuditView() : DemoFormHarness(QStringLiteral("20050706"), 1) {}

    // Returns an empty string for a cell the table never filled, so a missing item fails an EXPECT
    // instead of dereferencing null.
    static QString cell(const QTableWidget *table, int row, int column)
    {
        const QTableWidgetItem *item = table->item(row, column);
        return item ? item->text() : QString();
    }
};

} // namespace

TEST_F(DeletionAuditView, TheBrowserShowsTheDeletionsOfTheMonthWithWhoAndWhere)
{
    const QString columns = QStringLiteral("f_scrq,f_scsj,f_czybm,f_ly,f_bm,f_dcbm,f_bmlx,f_bmbm,f_spbm,f_qsrq,f_jsrq,f_bz,f_thrq,f_jlbm,f_jlmc");
    // ASSERT stops the test if either insert fails. The second row, dated 20050601 with operator
    // 002, is the one the dialog's default range must leave out.
    ASSERT_TRUE(execute({
        "insert into tbgbscjl (" + columns + ") values ('20050702','10:00:00','001','退货商品成批操作','tbddzx_thsp',"
                                             "'0101','1','0201','10010001','20050701','20050731','','','','')",
        "insert into tbgbscjl (" + columns + ") values ('20050601','09:00:00','002','退货商品成批操作','tbddzx_thsp',"
                                             "'0101','2','','10010002','','','','','','')",
    }));
    QPointer<TFrmGBackSetBillSearch> search = openForm<TFrmGBackSetBillSearch>(CreateBillSearchForm);
    ASSERT_FALSE(search.isNull());
    EXPECT_EQ(search->ToolButton(QStringLiteral("btnDeletionAudit")), nullptr);
    delete search.data();

    QPointer<TFrmGBackSetInfo> browser = openForm<TFrmGBackSetInfo>(CreateInfoForm);
    ASSERT_FALSE(browser.isNull());
    QToolButton *button = browser->ToolButton(QStringLiteral("btnDeletionAudit"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("删除记录"));
    // The dialog fills its table as it opens, so rowCount can be checked before any query() call.
    DeletionAuditDialog *dialog = browser->OpenDeletionAudit();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("删除记录"));
    const QTableWidget *table = dialog->table();
    // This month only: the June row stays out.
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(cell(table, 0, 0), "20050702");
    EXPECT_EQ(cell(table, 0, 2), "001");
    EXPECT_FALSE(cell(table, 0, 3).isEmpty()) << "the operator's name is joined in";
    EXPECT_EQ(cell(table, 0, 4), QStringLiteral("退货商品成批操作"));
    EXPECT_EQ(cell(table, 0, 9), "10010001");
    EXPECT_EQ(table->horizontalHeaderItem(0)->text(), QStringLiteral("删除日期"));

    // June 1 through July 6 covers both inserted rows, so rowCount must go from one to two after
    // query().
    dialog->setRange(QDate(2005, 6, 1), QDate(2005, 7, 6));
    ASSERT_TRUE(dialog->query());
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(cell(table, 0, 0), "20050601") << "oldest first";
    EXPECT_EQ(cell(table, 0, 2), "002");
    delete browser.data();
}
