// The entry form driven as a user would, against the demo database (SQLite,
// or PostgreSQL when the run asks for it).
#include "EntryFormDriver.h"

#include "entry/BillSaver.h"
#include "entry/ReturnSettings.h"
#include "lookup/UnitQuernClass.h"

#include <QTabBar>
#include <QTimer>
#include <QToolButton>

using namespace ReturnSettings;

namespace {

// The table of bill headers; the tests look up saved bills here by f_djh, and each bill carries
// its page in f_thlb.
const QString kMaster = QStringLiteral("tb200507_ddzx_thszdzb");
// The table of bill lines, read by f_djh to check what a saved line holds.
const QString kDetail = QStringLiteral("tb200507_ddzx_thszdcb");

QString nextNumber(const EntryFormDriver &d)
{
    return BillSaver::NextBillNumber(d.client, QStringLiteral("200507")).value_or(QStringLiteral("<none>"));
}

// Settings of the test's distribution centre start from nothing.
void clearLiveSettings(EntryFormDriver &d)
{
    // All three statements go in one call. They remove every setting of '0101' from the three live
    // tables, so no earlier test or run can make a row count as already in force or as a
    // duplicate.
    ASSERT_TRUE(d.execute({"delete from tbddzx_nothsp where f_dcbm='0101'", "delete from tbddzx_thsp where f_dcbm='0101'",
                           "delete from tbddzx_thrq where f_dcbm='0101'"}));
}

// Enter after the code runs the goods lookup. For a code that matches exactly one leaf, the lookup
// completes without opening a list, and the row gets its record.
void addGoods(EntryFormDriver &d, int row, const QString &code)
{
    d.typeCell(KindNonReturnable, 0, row, code);
    d.press(Qt::Key_Return);
}

// A returnable-goods row: type, department (for 分类/具体), goods, dates, remark.
void addReturnable(EntryFormDriver &d, int row, int typeIndex, const QString &dept, const QString &goods,
                   const QString &from, const QString &to, const QString &remark)
{
    // The type is chosen first because it decides which cells the row takes. An empty dept skips
    // the department cell, which is how the all-departments row (type index 2) is entered.
    d.pickType(KindReturnable, row, typeIndex);
    if (!dept.isEmpty()) {
        d.typeCell(KindReturnable, 1, row, dept);
        d.press(Qt::Key_Return);
    }
    // Dates and remark are typed without Enter, so they stay in the row until a later Down or save
    // commits it.
    d.typeCell(KindReturnable, 3, row, goods);
    d.press(Qt::Key_Return);
    d.typeCell(KindReturnable, 5, row, from);
    d.typeCell(KindReturnable, 6, row, to);
    d.typeCell(KindReturnable, 7, row, remark);
}

void addReturnDate(EntryFormDriver &d, int row, const QString &dept, const QString &date)
{
    // Every return-date row here uses type index 1, with the department in column 1 and the date
    // in column 3.
    d.pickType(KindReturnDate, row, 1);
    d.typeCell(KindReturnDate, 1, row, dept);
    d.press(Qt::Key_Return);
    d.typeCell(KindReturnDate, 3, row, date);
}

} // namespace

TEST(EntryForm, OpensWithANewBillForTheHeadOffice)
{
    EntryFormDriver d;
    ASSERT_TRUE(d.form);
    EXPECT_TRUE(d.messages.texts.isEmpty()) << d.messages.texts.join('|').toStdString();
    // The entry date shows the session date 20050706 with dashes. The month edit shows the current
    // year-month followed by a dash.
    EXPECT_EQ(d.form->findChild<QLineEdit *>("edtRzrq")->text(), "2005-07-06");
    EXPECT_EQ(d.form->findChild<QLineEdit *>("edtMonth")->text(), "200507-");
    // The number shown must equal the next number computed after opening, so opening the form does
    // not advance the bill counter.
    EXPECT_EQ(d.form->findChild<QLineEdit *>("edtdjh")->text(), nextNumber(d));
    EXPECT_EQ(d.form->findChild<QLineEdit *>("edtzdr")->text(), "系统管理员");
    EXPECT_EQ(d.focused(), d.form->CodeEdit(KindNonReturnable));
    // The grid shows dataRows() + 2 rows, so 32 means 30 data rows.
    EXPECT_EQ(d.grid(KindReturnable)->RowCount(), 32);
}

TEST(EntryForm, RefusesToOpenOutsideTheHeadOffice)
{
    EntryFormDriver d;
    // The driver's own form goes first, so the form reopened after dwlx changes is the only one on
    // screen.
    delete d.form.data();
    ASSERT_TRUE(d.execute({"update tbSysMsg set f_csz='01' where f_Csmc='dwlx'"}));
    d.form = d.open();
    EXPECT_EQ(d.messages.texts, QStringList{"只有总部可以退货设置单！"});
    // The form is removed by a deferred delete, so posted deletes must be flushed before the
    // guarded pointer can turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    d.settle();
    EXPECT_TRUE(d.form.isNull()) << "the form closes as soon as it is shown";
}

TEST(EntryForm, AllThreePagesAreSavedAsConsecutiveBills)
{
    EntryFormDriver d;
    clearLiveSettings(d);
    d.chooseCentre(KindNonReturnable, "0101");
    addGoods(d, 1, "10010001");
    d.chooseCentre(KindReturnable, "0101");
    // The remark holds single quotes so the save is checked with text that must reach the database
    // unchanged.
    addReturnable(d, 1, 1, "0201", "10010002", "20050706", "20050731", "O'Brien's 清退");
    d.chooseCentre(KindReturnDate, "0101");
    addReturnDate(d, 1, "0202", "20050710");
    ASSERT_TRUE(d.messages.texts.isEmpty()) << d.messages.texts.join('|').toStdString();

    // The number is read before saving. The three bills then take first, first+1 and first+2; for
    // example, 501 gives 501, 502 and 503.
    const qint64 first = nextNumber(d).toLongLong();
    d.save();
    const QString log = d.logText();
    // The log must open with the first page's save, because the pages are saved in page order.
    EXPECT_TRUE(log.startsWith("保存操作开始...\n  保存非退货商品设置单...\n      保存成功，单据号为:")) << log.toStdString();
    EXPECT_TRUE(log.endsWith("保存操作结束...")) << log.toStdString();

    // f_djh holds the number as padded text, so the lower bound is padded the same way. With 10
    // characters, a string comparison agrees with a numeric one.
    const ClientDataSet bills = d.query("select f_djh, f_thlb, f_zdrq, f_zdrbm, f_zdrmc from " + kMaster
                                        + " where f_djh >= '" + ZeroPadNumber(10, true, first) + "' order by f_djh");
    ASSERT_EQ(bills.recordCount(), 3);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(bills.asInteger(i, "f_djh"), first + i - 1) << "consecutive numbers";
        // f_thlb holds the page index as text: "0", "1" and "2" follow the save order.
        EXPECT_EQ(bills.asString(i, "f_thlb"), QString::number(i - 1)) << "pages in order";
        EXPECT_EQ(bills.asString(i, "f_zdrq"), "20050706");
        EXPECT_EQ(bills.asString(i, "f_zdrmc"), "系统管理员");
    }
    const ClientDataSet thsp = d.query("select f_bmlx, f_bmbm, f_qsrq, f_jsrq, f_bz from tbddzx_thsp where f_dcbm='0101'");
    ASSERT_EQ(thsp.recordCount(), 1);
    EXPECT_EQ(thsp.asString(1, "f_bz"), "O'Brien's 清退") << "a remark with a quote is stored intact";
    EXPECT_EQ(thsp.asString(1, "f_bmbm"), "0201");
    EXPECT_EQ(thsp.asString(1, "f_jsrq"), "20050731");
    EXPECT_EQ(d.query("select f_thrq from tbddzx_thrq where f_dcbm='0101' and f_bmbm='0202'").asString(1, "f_thrq"), "20050710");
    EXPECT_EQ(d.query("select f_spbm from tbddzx_nothsp where f_dcbm='0101'").asString(1, "f_spbm"), "10010001");

    // Only after the result is confirmed are the saved pages emptied and their centres cleared.
    // The number edit then moves past the three numbers used, to first + 3.
    d.confirmSave();
    for (int p = 0; p < kKindCount; ++p) {
        EXPECT_TRUE(d.form->Page(p).records().isEmpty());
        EXPECT_TRUE(d.form->Page(p).dcCode.isEmpty());
        EXPECT_EQ(d.grid(p)->Cells(0, 1), "");
    }
    EXPECT_EQ(d.form->findChild<QLineEdit *>("edtdjh")->text(), ZeroPadNumber(10, true, first + 3));
}

TEST(EntryForm, RowMarkedForDeletionIsSavedWithoutDatesAndRemovesTheSetting)
{
    EntryFormDriver d;
    clearLiveSettings(d);
    // The setting already in force makes the lookup mark the row kEditModify, and only such a row
    // can be toggled to kEditDelete.
    ASSERT_TRUE(d.execute({"insert into tbddzx_thsp (f_dcbm,f_bmlx,f_bmbm,f_spbm,f_qsrq,f_jsrq,f_bz) "
                           "values('0101','1','0201','10010003','20050701','20050801','old')"}));
    d.chooseCentre(KindReturnable, "0101");
    addReturnable(d, 1, 1, "0201", "10010003", "20050801", "20050901", "停止退货");
    EXPECT_EQ(d.grid(KindReturnable)->Cells(8, 1), kEditModify);
    // ToolButton2 is a checkable toggle that marks the current row for deletion.
    d.form->findChild<QToolButton *>("ToolButton2")->click();
    EXPECT_EQ(d.grid(KindReturnable)->Cells(8, 1), kEditDelete);
    EXPECT_TRUE(d.form->findChild<QToolButton *>("ToolButton2")->isChecked());

    const QString number = nextNumber(d);
    d.save();
    // The line of a deleted row keeps f_czlx "2" and its remark but no dates. Saving it also
    // removes the live setting.
    const ClientDataSet line = d.query("select f_czlx, f_qsrq, f_jsrq, f_bz, f_thrq from " + kDetail + " where f_djh='" + number + "'");
    ASSERT_EQ(line.recordCount(), 1) << d.logText().toStdString();
    EXPECT_EQ(line.asString(1, "f_czlx"), "2");
    EXPECT_EQ(line.asString(1, "f_qsrq"), "");
    EXPECT_EQ(line.asString(1, "f_jsrq"), "");
    EXPECT_EQ(line.asString(1, "f_bz"), "停止退货");
    EXPECT_TRUE(d.query("select 1 from tbddzx_thsp where f_dcbm='0101' and f_spbm='10010003'").isEmpty());
}

TEST(EntryForm, FailedPageKeepsItsRowsWhileSavedPagesAreCleared)
{
    EntryFormDriver d;
    clearLiveSettings(d);
    d.chooseCentre(KindNonReturnable, "0101");
    addGoods(d, 1, "10010004");
    d.chooseCentre(KindReturnDate, "0101");
    addReturnDate(d, 1, "0203", "20050720");
    // Another workstation puts the same return date in force meanwhile: the insert must fail.
    ASSERT_TRUE(d.execute({"insert into tbddzx_thrq (f_dcbm,f_bmlx,f_bmbm,f_thrq) values('0101','1','0203','20050721')"}));
    d.save();
    // That day contradicts the bill's, so the form warns first; the user saves anyway.
    auto *saveAnyway = d.form->findChild<QPushButton *>("btnSaveAnyway");
    ASSERT_TRUE(saveAnyway && saveAnyway->isVisible());
    saveAnyway->click();
    d.settle();
    const QString log = d.logText();
    // The page with no rows is reported and skipped. The return-date page then fails, so one bill
    // can succeed while another fails.
    EXPECT_TRUE(log.contains("      退货商品设置单没有需要保存的记录...")) << log.toStdString();
    EXPECT_TRUE(log.contains("  保存退货日期设置单...\n      保存失败，")) << log.toStdString();
    // After the result is confirmed, only saved pages are emptied. The failed page keeps its
    // record, its centre and its grid text, so the user can change them and save again.
    d.confirmSave();
    EXPECT_TRUE(d.form->Page(KindNonReturnable).records().isEmpty());
    EXPECT_TRUE(d.form->Page(KindNonReturnable).dcCode.isEmpty());
    EXPECT_EQ(d.form->Page(KindReturnDate).records().recordCount(), 1);
    EXPECT_EQ(d.form->Page(KindReturnDate).dcCode, "0101");
    EXPECT_EQ(d.grid(KindReturnDate)->Cells(1, 1), "0203");
    EXPECT_EQ(d.query("select f_thrq from tbddzx_thrq where f_dcbm='0101' and f_bmbm='0203'").asString(1, "f_thrq"),
              "20050721") << "nothing of the failed page was applied";
}

TEST(EntryForm, CentreIsFixedOnceThePageHasRows)
{
    EntryFormDriver d;
    d.chooseCentre(KindNonReturnable, "0101");
    addGoods(d, 1, "10010001");
    d.form->CodeEdit(KindNonReturnable)->setFocus();
    d.settle();
    // Typing a different centre once the page has rows is refused with a warning. The page keeps
    // '0101'.
    d.type("0102");
    d.press(Qt::Key_Return);
    EXPECT_EQ(d.messages.texts, QStringList{"已经有数据不能修改配送中心!"});
    EXPECT_EQ(d.messages.captions, QStringList{"警告"});
    EXPECT_EQ(d.form->Page(KindNonReturnable).dcCode, "0101");
    // Leaving the edit without a completed lookup restores the centre's code, so the edit never
    // shows a centre the page does not use.
    d.grid(KindNonReturnable)->setFocus();
    d.settle();
    EXPECT_EQ(d.form->CodeEdit(KindNonReturnable)->text(), "0101") << "text typed without a lookup is discarded";
}

TEST(EntryForm, DuplicateGoodsAreRefused)
{
    EntryFormDriver d;
    d.chooseCentre(KindNonReturnable, "0101");
    addGoods(d, 1, "10010001");
    // The second row's lookup finds the same goods on row 1. The record count stays 1, and row 2
    // is cleared.
    addGoods(d, 2, "10010001");
    EXPECT_EQ(d.messages.texts, QStringList{"该商品的设置记录已经存在!"});
    EXPECT_EQ(d.form->Page(KindNonReturnable).records().recordCount(), 1);
    EXPECT_EQ(d.grid(KindNonReturnable)->Cells(0, 2), "");
}

// The grid keeps no texts of its own: it shows the page's rows, and what is
// typed into it is in the rows the rules and the save read.
TEST(EntryForm, TheGridShowsThePagesRowsAndTypesIntoThem)
{
    EntryFormDriver d;
    d.chooseCentre(KindReturnable, "0101");
    PageRows &rows = d.form->Page(KindReturnable).rows();
    // The grid always shows two rows besides the page's data rows.
    EXPECT_EQ(d.grid(KindReturnable)->RowCount(), rows.dataRows() + 2);
    // Text typed into a grid cell is read back from the rows, and text set in the rows shows in
    // the grid. Both directions go through the one store.
    d.typeCell(KindReturnable, 5, 1, "20050801");
    EXPECT_EQ(rows.cell(5, 1), "20050801");
    rows.setCell(7, 2, QStringLiteral("备注"));
    EXPECT_EQ(d.grid(KindReturnable)->Cells(7, 2), QStringLiteral("备注"));
    const int before = d.grid(KindReturnable)->RowCount();
    // Appending to the rows grows the grid at once, and the grid's model counts exactly the rows'
    // rows.
    rows.appendRow();
    EXPECT_EQ(d.grid(KindReturnable)->RowCount(), before + 1);
    EXPECT_EQ(d.grid(KindReturnable)->model()->rowCount(), rows.rowCount());
}

// A maximised form shows more rows, down to the footer at the grid's bottom;
// made smaller again it drops the empty rows it added, never a filled one.
TEST(EntryForm, TheGridFillsItsHeightWithRows)
{
    EntryFormDriver d;
    d.chooseCentre(KindNonReturnable, "0101");
    TAdvColumnGrid *grid = d.grid(KindNonReturnable);
    PageRows &rows = d.form->Page(KindNonReturnable).rows();
    // The gap runs from the footer's bottom edge to the viewport's bottom edge. It must be at
    // least 0 and less than one default row height.
    const auto footerGap = [&] {
        const QWidget *footer = grid->findChild<QWidget *>("FloatingFooter");
        return grid->viewport()->geometry().bottom() - footer->geometry().bottom();
    };
    ASSERT_EQ(rows.dataRows(), 30);

    d.resizeHostControl(1400, 1000);
    EXPECT_GT(rows.dataRows(), 30);
    EXPECT_EQ(grid->RowCount(), rows.dataRows() + 2);
    EXPECT_GE(footerGap(), 0);
    EXPECT_LT(footerGap(), grid->DefaultRowHeight()) << "no blank band under the footer";

    // Text in the last row added by the larger size keeps that row when the form shrinks.
    const int last = rows.dataRows();
    rows.setCell(2, last, QStringLiteral("在最后一行"));
    d.resizeHostControl(1000, 700);
    EXPECT_EQ(rows.dataRows(), last) << "a row with text stays";
    rows.clearRow(last);
    // The height 701 differs from the previous 700, because Qt sends no resize event for an
    // unchanged size. Without that event, the cleared row would not be dropped and the count would
    // not fall back to 30.
    d.resizeHostControl(1000, 701);
    EXPECT_EQ(rows.dataRows(), 30);
}

TEST(EntryForm, DateChecksOnTheLastRow)
{
    // A start before the current date is refused. Start equal to end is accepted. An end before
    // the start is refused.
    const struct {
        const char *from;
        const char *to;
        const char *message; // empty: accepted
    } cases[] = {
        {"20050705", "20050731", "日期应大于等于当前日期!"},
        {"20050706", "20050706", ""},
        {"20050710", "20050709", "结束日期应大于起始日期!"},
    };
    for (const auto &c : cases) {
        EntryFormDriver d;
        d.chooseCentre(KindReturnable, "0101");
        addReturnable(d, 1, 1, "0201", "10010002", c.from, c.to, "");
        // Down commits the last row. On a refusal, the record's f_qsrq stays empty.
        d.press(Qt::Key_Down);
        const QString expected = QString::fromUtf8(c.message);
        EXPECT_EQ(d.messages.texts, expected.isEmpty() ? QStringList() : QStringList{expected}) << c.from << " " << c.to;
        EXPECT_EQ(d.form->Page(KindReturnable).records().asString(1, "f_qsrq"), expected.isEmpty() ? QString(c.from) : QString());
    }
}

TEST(EntryForm, RowForAllDepartmentsCommitsWithoutADepartment)
{
    EntryFormDriver d;
    clearLiveSettings(d);
    d.chooseCentre(KindReturnable, "0101");
    // With type index 2 and no department, the type cell shows kDeptAll.
    addReturnable(d, 1, 2, QString(), "10010005", "20050706", "20050930", "全部门店");
    EXPECT_EQ(d.grid(KindReturnable)->Cells(0, 1), kDeptAll);
    d.press(Qt::Key_Down);
    EXPECT_TRUE(d.messages.texts.isEmpty()) << d.messages.texts.join('|').toStdString();
    // The row commits with f_bmlx "2". The saved live row keeps f_bmlx "2" with an empty f_bmbm.
    EXPECT_EQ(d.form->Page(KindReturnable).records().asString(1, "f_bmlx"), "2");
    d.save();
    const ClientDataSet live = d.query("select f_bmlx, f_bmbm from tbddzx_thsp where f_dcbm='0101' and f_spbm='10010005'");
    ASSERT_EQ(live.recordCount(), 1) << d.logText().toStdString();
    EXPECT_EQ(live.asString(1, "f_bmlx"), "2");
    EXPECT_EQ(live.asString(1, "f_bmbm"), "");
}

TEST(EntryForm, CursorStaysWithinOneRowBelowTheLastRecord)
{
    EntryFormDriver d;
    d.chooseCentre(KindNonReturnable, "0101");
    addGoods(d, 1, "10010001");
    TAdvColumnGrid *grid = d.grid(KindNonReturnable);
    // With one record on row 1, focus may go to the empty row 2 but not to row 3. Down on row 2
    // likewise stays there.
    EXPECT_TRUE(grid->FocusCell(0, 2));
    EXPECT_FALSE(grid->FocusCell(0, 3));
    EXPECT_EQ(grid->Row(), 2);
    d.press(Qt::Key_Down);
    EXPECT_EQ(grid->Row(), 2) << "Down cannot leave the empty row below the last record";
}

TEST(EntryForm, FormKeysWaitWhileALookupListShows)
{
    EntryFormDriver d;
    d.chooseCentre(KindNonReturnable, "0101");
    bool listShown = false;
    // The timer's keys arrive while the goods list is open. Ctrl+S must not start a save (pnlInfo
    // stays hidden), and Escape must close only the list.
    QTimer::singleShot(50, [&] {
        listShown = d.form->Quern()->IsListShowing();
        QTest::keyClick(d.focused(), Qt::Key_S, Qt::ControlModifier); // no save while the list shows
        QTest::keyClick(d.focused(), Qt::Key_Escape);                 // closes the list, not the form
    });
    d.typeCell(KindNonReturnable, 0, 1, "1001"); // a goods group: the list opens
    d.press(Qt::Key_Return);
    EXPECT_TRUE(listShown);
    ASSERT_TRUE(d.form);
    EXPECT_FALSE(d.form->findChild<QWidget *>("pnlInfo")->isVisible());
    EXPECT_TRUE(d.form->Page(KindNonReturnable).records().isEmpty());
    EXPECT_EQ(d.grid(KindNonReturnable)->Cells(0, 1), "") << "a cancelled lookup leaves the row empty";
    // With no list open, this Escape reaches the form and closes it. It goes through a deferred
    // delete, hence the flush.
    d.press(Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(d.form.isNull()) << "Esc closes the form once no list shows";
}

TEST(EntryForm, LayoutsAreSavedOnClose)
{
    EntryFormDriver d;
    // After Escape closes the form, the ini entry for column 部门名称 under GBackSetInputthsp holds
    // comma-separated fields, and the second field is the width.
    d.grid(KindReturnable)->Columns()[2]->SetWidth(150);
    d.press(Qt::Key_Escape);
    const QString ini = IniFilePath(kIniFileName, QString());
    EXPECT_EQ(ReadIniString(kIniFileName, "GBackSetInputthsp", "部门名称", "", QString()).section(',', 1), "150")
        << ini.toStdString();
}

// However the grid of a page without a distribution centre gets the focus,
// the user hears it once, the focus goes back to the centre's code edit, and
// nothing reaches the data service.
TEST(EntryForm, GridOfAPageWithoutCentreSendsTheUserToTheCodeEdit)
{
    // Each case enters the grid of a page that has no centre in a different way. The page-change
    // case uses the second page, and the others use the first.
    const struct {
        const char *how;
        int page;
        std::function<void(EntryFormDriver &)> enterGrid;
    } cases[] = {
        {"mouse click", KindNonReturnable, [](EntryFormDriver &d) { UiDriver::clickCell(d.grid(KindNonReturnable), 1, 0); }},
        {"keyboard", KindNonReturnable, [](EntryFormDriver &d) { d.grid(KindNonReturnable)->setFocus(Qt::TabFocusReason); }},
        {"window activation", KindNonReturnable,
         [](EntryFormDriver &d) { d.grid(KindNonReturnable)->setFocus(Qt::ActiveWindowFocusReason); }},
        {"page change", KindReturnable,
         [](EntryFormDriver &d) {
             d.form->SetActivePage(KindReturnable);
             d.settle();
             UiDriver::clickCell(d.grid(KindReturnable), 1, 3);
         }},
    };
    for (const auto &c : cases) {
        EntryFormDriver d;
        // The log size is taken before entering the grid, so only statements sent afterwards are
        // checked.
        const qint64 logBefore = d.sqlLog().size();
        c.enterGrid(d);
        d.settle();
        EXPECT_EQ(d.messages.texts, QStringList{"配送中心不能为空!"}) << c.how;
        EXPECT_EQ(d.mainWindow.focusWidget(), d.form->CodeEdit(c.page)) << c.how;
        // The window comes back to the front when the message closes, as a
        // window manager brings it back; the offscreen platform needs telling.
        QApplication::setActiveWindow(&d.mainWindow);
        d.settle();
        EXPECT_EQ(d.focused(), d.form->CodeEdit(c.page)) << c.how;
        // Coming back to the window must not repeat the message. The count stays at 1.
        EXPECT_EQ(d.messages.texts.size(), 1) << c.how << ": coming back to the window asks nothing";
        // A goods code typed into the centre's edit and then saved must reach neither the goods
        // lookup nor any insert.
        d.type("10010001");
        d.save();
        d.settle();
        d.confirmSave();
        EXPECT_EQ(d.messages.texts.count("配送中心不能为空!"), 1) << c.how;
        const QString sent = d.sqlLog().mid(logBefore);
        EXPECT_FALSE(sent.contains("tbspda")) << c.how << ": no goods lookup";
        EXPECT_FALSE(sent.contains("insert into tbddzx")) << c.how << ": nothing saved";
        EXPECT_TRUE(d.form->Page(c.page).records().isEmpty()) << c.how;
    }
}

TEST(EntryForm, ProgressPanelKeepsTheFocusAndEnterClosesIt)
{
    EntryFormDriver d;
    clearLiveSettings(d);
    d.chooseCentre(KindNonReturnable, "0101");
    addGoods(d, 1, "10010001");
    d.save();
    QWidget *panel = d.form->findChild<QWidget *>("pnlInfo");
    auto *ok = d.form->findChild<QPushButton *>("btnOk");
    ASSERT_TRUE(panel->isVisible());
    // The panel takes the focus on its OK button, which is also the default button.
    EXPECT_EQ(d.focused(), ok);
    EXPECT_TRUE(ok->isDefault());
    d.press(Qt::Key_Tab);
    d.press(Qt::Key_Tab);
    // Two Tabs must keep the focus inside the panel.
    EXPECT_TRUE(panel->isAncestorOf(d.focused())) << "Tab does not walk into the form behind the panel";
    ok->setFocus();
    // Return on OK hides the panel and clears the saved page for the next bill.
    d.press(Qt::Key_Return);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(d.form->Page(KindNonReturnable).records().isEmpty()) << "the saved page starts the next bill empty";
}

TEST(EntryForm, EscapeAsksFirstWhenRowsAreNotSaved)
{
    // Without rows, Escape closes the form and asks nothing. With rows, the question is asked
    // once, and the answer decides whether the form closes.
    const struct {
        bool withRows;
        QMessageBox::StandardButton answer;
        bool closes;
        int questions;
    } cases[] = {
        {false, QMessageBox::No, true, 0},
        {true, QMessageBox::No, false, 1},
        {true, QMessageBox::Yes, true, 1},
    };
    for (const auto &c : cases) {
        EntryFormDriver d;
        ModalWatcher &answers = d.messages;
        if (c.withRows) {
            d.chooseCentre(KindNonReturnable, "0101");
            addGoods(d, 1, "10010001");
        }
        d.form->CodeEdit(KindNonReturnable)->setFocus();
        d.settle();
        // The watcher answers the question box with the case's button instead of waiting for a
        // user.
        answers.setAnswer([&](const QMessageBox &) { return c.answer; });
        d.press(Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(d.form.isNull(), c.closes) << c.withRows << " " << c.answer;
        EXPECT_EQ(answers.texts.count("有未保存的数据，确定退出吗？"), c.questions) << c.withRows;
    }
}

TEST(EntryForm, CodeTypedRightAfterATabClickGoesIntoThatPagesCodeEdit)
{
    EntryFormDriver d;
    auto *tabs = d.form->findChild<QTabBar *>("PageControl");
    // The tab is clicked at its centre. Focus goes straight to that page's code edit, so the code
    // typed next lands there.
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(KindReturnable).center());
    d.settle();
    EXPECT_EQ(d.form->ActivePage(), KindReturnable);
    EXPECT_EQ(d.focused(), d.form->CodeEdit(KindReturnable));
    d.type("0101");
    EXPECT_EQ(d.form->CodeEdit(KindReturnable)->text(), "0101");
}
