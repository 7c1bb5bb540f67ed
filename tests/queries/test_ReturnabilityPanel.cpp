// The panel "查询退货资格" of the settings browser on the demo database (SQLite,
// or PostgreSQL when the run asks for it): the answer and its deciding row as
// the live tables hold them, "show in grid" switching to the kind of that row
// and selecting it, and questions that get no row or no answer.
#include "queries/ReturnabilityPanel.h"
#include "queries/UnitGBackSetSearch.h"
#include "queries/UnitGBacksetInfo.h"
#include "support/DemoFormHarness.h"
#include "ui/AdvDBEh.h"

#include <QDate>
#include <QDateEdit>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

using namespace SettingsQuery;

namespace {

// The pinned today of the demo service; the panel's date edit starts at it, so QDate(2005, 7, 6)
// is what the first test expects to see there.
const QString kPanelToday = QStringLiteral("20050706");

// A leaf store, goods item and centre as the answer accepts them.
const QString kFitRow = QStringLiteral(
    " join tbbmda s on s.f_bmbm=t.f_bmbm and s.f_mj=1 and s.f_bmlx in ('01','02','03','04','10')"
    " join tbbmda c on c.f_bmbm=t.f_dcbm and c.f_mj=1 and c.f_bmlx='00'"
    " join tbspda g on g.f_spbm=t.f_spbm and g.f_mj=1");

// A gtest fixture that also inherits DemoFormHarness, which supplies query, openForm, settle,
// sqlLog, messages and the keyboard helpers used below.
class ReturnabilityPanelTest : public ::testing::Test, public DemoFormHarness {
protected:
    ReturnabilityPanelTest() : DemoFormHarness(kPanelToday, 3)
    {
        // Removes the settings file before each test, so no test starts with one written by an
        // earlier test.
        QFile::remove(IniFilePath(QString::fromLatin1(kIniFileName), QString()));
    }

    // A store's own returnable row with nothing non-returnable over it: the
    // store row decides, and on its first day the answer is yes.
    struct StoreRow {
        // Plain codes and names as the tables hold them; from and to are dates in yyyyMMdd, the
        // form the tests parse them with and type them back in.
        QString centre, store, storeName, goods, from, to;
    };
    // Picks a store row (f_bmlx '1') with a start date and no non-returnable row for the same
    // centre and goods, limited by kFitRow to leaf stores, leaf goods and a leaf centre. Records
    // are numbered from 1: with 5 rows, rec is (5+1)/2 = 3; with 1 row, it is 1.
    StoreRow storeRow()
    {
        const ClientDataSet rows = query(
            QStringLiteral("select t.f_dcbm,t.f_bmbm,s.f_bmmc,t.f_spbm,t.f_qsrq,t.f_jsrq from tbddzx_thsp t") + kFitRow
            + QStringLiteral(" where t.f_bmlx='1' and t.f_qsrq<>'' and not exists (select 1 from tbddzx_nothsp n"
                             " where n.f_dcbm=t.f_dcbm and n.f_spbm=t.f_spbm) order by t.f_dcbm,t.f_bmbm,t.f_spbm"));
        // EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions returning
        // void; the empty StoreRow then makes each caller's check on store fail and stop the test.
        EXPECT_GT(rows.recordCount(), 0) << "the demo holds store rows";
        if (rows.recordCount() == 0)
            return {};
        // One from the middle, so the grid has to scroll to it.
        const int rec = (rows.recordCount() + 1) / 2;
        const auto at = [&](const char *field) { return rows.asString(rec, QLatin1String(field)); };
        return {at("f_dcbm"), at("f_bmbm"), at("f_bmmc"), at("f_spbm"), at("f_qsrq"), at("f_jsrq")};
    }

    // The panel is made only when the tool button is first clicked, so the browser is opened and
    // the button pressed before ReturnPanel can be used. The QPointer turns null if the browser is
    // deleted, which the callers check.
    QPointer<TFrmGBackSetInfo> openBrowserWithPanel()
    {
        QPointer<TFrmGBackSetInfo> browser = openForm<TFrmGBackSetInfo>(CreateInfoForm);
        EXPECT_FALSE(browser.isNull());
        if (browser.isNull())
            return browser;
        QToolButton *button = browser->ToolButton(QStringLiteral("btnReturnable"));
        EXPECT_NE(button, nullptr);
        if (button)
            QTest::mouseClick(button, Qt::LeftButton);
        settle();
        EXPECT_NE(browser->ReturnPanel(), nullptr);
        return browser;
    }

    // Types the question into the panel and presses 查询.
    static void ask(ReturnabilityPanel *panel, const QString &store, const QString &goods, const QString &centre,
                    const QString &date)
    {
        // Each edit is cleared first so the new code does not append to the last question's, then
        // typed key by key as a user would.
        const std::pair<const char *, QString> codes[] = {
            {"edtStore", store}, {"edtGoods", goods}, {"edtCentre", centre}};
        for (const auto &[name, code] : codes) {
            auto *edit = panel->findChild<QLineEdit *>(QLatin1String(name));
            edit->clear();
            QTest::keyClicks(edit, code);
        }
        // The date arrives as yyyyMMdd text and is set directly, since the edit takes no typed
        // dates here.
        panel->findChild<QDateEdit *>(QStringLiteral("dtpDate"))->setDate(QDate::fromString(date, "yyyyMMdd"));
        QTest::mouseClick(button(panel, "btnCheck"), Qt::LeftButton);
        settle();
    }

    // Labels and buttons are found by object name, so a renamed widget in the panel breaks these
    // lookups.
    static QString text(ReturnabilityPanel *panel, const char *label)
    {
        return panel->findChild<QLabel *>(QLatin1String(label))->text();
    }
    static QPushButton *button(ReturnabilityPanel *panel, const char *name)
    {
        return panel->findChild<QPushButton *>(QLatin1String(name));
    }

    // The grid's current row, which must also be the selected one; -1 when none.
    static int selectedRow(TFrmGBackSetInfo *browser)
    {
        const QModelIndex current = browser->Grid()->currentIndex();
        const QModelIndexList selected = browser->Grid()->selectionModel()->selectedRows();
        if (!current.isValid() || selected.size() != 1 || selected.first().row() != current.row())
            return -1;
        return current.row();
    }

    // Counts the occurrences of ") stemp " in the harness's SQL log; the tests compare the count
    // before and after a click to tell whether the grid sent a load.
    int statementsSent() const { return int(sqlLog().count(QStringLiteral(") stemp "))); }
};

TEST_F(ReturnabilityPanelTest, AStoreRowAnswerIsShownAndFoundInTheGrid)
{
    const StoreRow row = storeRow();
    ASSERT_FALSE(row.store.isEmpty());
    QPointer<TFrmGBackSetInfo> browser = openBrowserWithPanel();
    ASSERT_FALSE(browser.isNull());
    ReturnabilityPanel *panel = browser->ReturnPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->findChild<QDateEdit *>(QStringLiteral("dtpDate"))->date(), QDate(2005, 7, 6))
        << "the date starts at the service's today";
    EXPECT_FALSE(button(panel, "btnShowInGrid")->isEnabled()) << "nothing to show before an answer";

    // Asked on the window's first day, the store row alone decides and the answer is yes.
    ask(panel, row.store, row.goods, row.centre, row.from);
    EXPECT_EQ(text(panel, "lblVerdict"), QStringLiteral("可以退货"));
    EXPECT_TRUE(text(panel, "lblExplanation").contains(QStringLiteral("门店自身的退货商品设置")))
        << text(panel, "lblExplanation").toStdString();
    EXPECT_EQ(text(panel, "lblStoreName"), row.storeName) << "the store's name once found";
    EXPECT_TRUE(text(panel, "lblRowCentre").startsWith(row.centre));
    EXPECT_EQ(text(panel, "lblRowType"), QStringLiteral("具体部门"));
    EXPECT_EQ(text(panel, "lblRowDepartment"), row.store + ' ' + row.storeName);
    EXPECT_TRUE(text(panel, "lblRowGoods").startsWith(row.goods));
    EXPECT_EQ(text(panel, "lblRowWindow"), row.from + QStringLiteral(" 至 ") + row.to);

    // The day before the window: the same row decides, now a no.
    const QString dayBefore = QDate::fromString(row.from, "yyyyMMdd").addDays(-1).toString("yyyyMMdd");
    ask(panel, row.store, row.goods, row.centre, dayBefore);
    EXPECT_EQ(text(panel, "lblVerdict"), QStringLiteral("不可退货"));
    EXPECT_TRUE(text(panel, "lblRowWindow").contains(QStringLiteral("不在其内")));
    // Asked again on the first day so that the answer, and so the row show-in-grid looks for, is
    // the returnable store row again.
    ask(panel, row.store, row.goods, row.centre, row.from);

    // Kind 0 is applied and empty: the button switches to kind 1 and loads it.
    const int sentBefore = statementsSent();
    QTest::mouseClick(button(panel, "btnShowInGrid"), Qt::LeftButton);
    settle();
    EXPECT_EQ(browser->AppliedKind(), KindReturnable);
    EXPECT_TRUE(browser->KindButton(KindReturnable)->isChecked());
    EXPECT_TRUE(browser->IsLoaded());
    // Exactly one load went out for the switch to kind 1.
    EXPECT_EQ(statementsSent(), sentBefore + 1);
    const int shown = selectedRow(browser);
    ASSERT_GE(shown, 0) << text(panel, "lblGridStatus").toStdString();
    const ClientDataSet &data = browser->CdsPass();
    // Grid rows count from 0 and dataset records from 1: grid row 4 is record 5.
    const int rec = shown + 1;
    EXPECT_EQ(data.asString(rec, QStringLiteral("f_dcbm")), row.centre);
    EXPECT_EQ(data.asString(rec, QStringLiteral("f_bmlx")), QStringLiteral("具体"));
    EXPECT_EQ(data.asString(rec, QStringLiteral("f_bmbm")), row.store);
    EXPECT_EQ(data.asString(rec, QStringLiteral("f_spbm")), row.goods);
    // The current cell's rectangle overlapping the viewport shows the grid scrolled to the middle
    // row picked by storeRow.
    const QRect cell = browser->Grid()->visualRect(browser->Grid()->currentIndex());
    EXPECT_TRUE(browser->Grid()->viewport()->rect().intersects(cell)) << "scrolled into view";
    EXPECT_TRUE(text(panel, "lblGridStatus").contains(QString::number(rec)));

    // Asked again with the kind loaded: found among the rows, nothing sent.
    browser->Grid()->clearSelection();
    QTest::mouseClick(button(panel, "btnShowInGrid"), Qt::LeftButton);
    settle();
    EXPECT_EQ(selectedRow(browser), shown);
    EXPECT_EQ(statementsSent(), sentBefore + 1);

    // A non-returnable answer switches back to kind 0 and selects its row.
    const ClientDataSet blocked =
        query(QStringLiteral("select n.f_dcbm,n.f_spbm from tbddzx_nothsp n"
                             " join tbbmda c on c.f_bmbm=n.f_dcbm and c.f_mj=1 and c.f_bmlx='00'"
                             " join tbspda g on g.f_spbm=n.f_spbm and g.f_mj=1 order by n.f_dcbm desc,n.f_spbm desc"));
    ASSERT_GT(blocked.recordCount(), 0) << "the demo holds non-returnable rows";
    const QString centre = blocked.asString(1, QStringLiteral("f_dcbm"));
    const QString goods = blocked.asString(1, QStringLiteral("f_spbm"));
    ask(panel, row.store, goods, centre, row.from);
    EXPECT_EQ(text(panel, "lblVerdict"), QStringLiteral("不可退货"));
    EXPECT_EQ(text(panel, "lblRowType"), QStringLiteral("非退货商品"));
    ASSERT_TRUE(button(panel, "btnShowInGrid")->isEnabled());
    QTest::mouseClick(button(panel, "btnShowInGrid"), Qt::LeftButton);
    settle();
    EXPECT_EQ(browser->AppliedKind(), KindNonReturnable);
    EXPECT_TRUE(browser->KindButton(KindNonReturnable)->isChecked());
    const int blockedRow = selectedRow(browser);
    ASSERT_GE(blockedRow, 0) << text(panel, "lblGridStatus").toStdString();
    EXPECT_EQ(browser->CdsPass().asString(blockedRow + 1, QStringLiteral("f_dcbm")), centre);
    EXPECT_EQ(browser->CdsPass().asString(blockedRow + 1, QStringLiteral("f_spbm")), goods);
    // Neither switching kinds nor loading raised a message to the user.
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join('|').toStdString();
    // QPointer does not own the form, so it is deleted through data().
    delete browser.data();
}

// An answer stays only as long as its question: a code typed or a date
// changed takes it away, and 在表格中显示 with it.
TEST_F(ReturnabilityPanelTest, AChangedQuestionTakesTheAnswerAway)
{
    const StoreRow row = storeRow();
    QPointer<TFrmGBackSetInfo> browser = openBrowserWithPanel();
    ASSERT_TRUE(!row.store.isEmpty() && browser && browser->ReturnPanel());
    ReturnabilityPanel *panel = browser->ReturnPanel();
    // One change per kind of input: a key in goods, a key appended to the store code, centre text
    // set without typing, and the date moved a day. Each must clear the answer on its own.
    const std::function<void()> changes[] = {
        [&] { QTest::keyClick(panel->findChild<QLineEdit *>(QStringLiteral("edtGoods")), Qt::Key_Backspace); },
        [&] { QTest::keyClicks(panel->findChild<QLineEdit *>(QStringLiteral("edtStore")), QStringLiteral("9")); },
        [&] { panel->findChild<QLineEdit *>(QStringLiteral("edtCentre"))->setText(QStringLiteral("99")); },
        [&] {
            auto *date = panel->findChild<QDateEdit *>(QStringLiteral("dtpDate"));
            date->setDate(date->date().addDays(1));
        },
    };
    int which = 0;
    for (const auto &change : changes) {
        // Asked again on every pass, since the previous change removed the answer.
        ask(panel, row.store, row.goods, row.centre, row.from);
        ASSERT_EQ(text(panel, "lblVerdict"), QStringLiteral("可以退货"));
        ASSERT_TRUE(button(panel, "btnShowInGrid")->isEnabled());
        change();
        settle();
        // which, 0 to 3, names the change that failed.
        EXPECT_EQ(text(panel, "lblVerdict"), QString()) << which;
        EXPECT_EQ(text(panel, "lblExplanation"), QString()) << which;
        EXPECT_EQ(text(panel, "lblRowType"), QStringLiteral("—")) << which;
        EXPECT_FALSE(button(panel, "btnShowInGrid")->isEnabled()) << which;
        ++which;
    }
    delete browser.data();
}

TEST_F(ReturnabilityPanelTest, ARowTheFilterHidesIsReportedNotSelected)
{
    const StoreRow row = storeRow();
    ASSERT_FALSE(row.store.isEmpty());
    QPointer<TFrmGBackSetInfo> browser = openBrowserWithPanel();
    ASSERT_FALSE(browser.isNull());
    ReturnabilityPanel *panel = browser->ReturnPanel();
    ask(panel, row.store, row.goods, row.centre, row.from);
    QTest::mouseClick(button(panel, "btnShowInGrid"), Qt::LeftButton);
    settle();
    ASSERT_GE(selectedRow(browser), 0);

    // The loaded rows filtered so that the deciding one is hidden.
    ClientDataSet &data = browser->CdsPass();
    // Filters out every row with the deciding goods code, so the row is loaded but hidden;
    // DataSetChanged makes the grid show the filtered rows.
    data.setFilterText(QStringLiteral("f_spbm<>'%1'").arg(row.goods));
    data.setFiltered(true);
    browser->Grid()->DataSetChanged();
    browser->Grid()->clearSelection();
    const int sent = statementsSent();
    QTest::mouseClick(button(panel, "btnShowInGrid"), Qt::LeftButton);
    settle();
    EXPECT_EQ(selectedRow(browser), -1);
    EXPECT_TRUE(text(panel, "lblGridStatus").contains(QStringLiteral("过滤"))) << text(panel, "lblGridStatus").toStdString();
    // Neither a reload nor a cleared filter happens to reach the row; the status line explains
    // instead.
    EXPECT_EQ(statementsSent(), sent) << "the filtered rows are kept";
    EXPECT_TRUE(data.isFiltered());
    delete browser.data();
}

TEST_F(ReturnabilityPanelTest, QuestionsWithoutADecidingRow)
{
    const StoreRow row = storeRow();
    ASSERT_FALSE(row.store.isEmpty());
    // A leaf goods item with no setting at all at the centre.
    const ClientDataSet free = query(
        QStringLiteral("select g.f_spbm from tbspda g where g.f_mj=1"
                       " and not exists (select 1 from tbddzx_thsp t where t.f_spbm=g.f_spbm and t.f_dcbm='%1')"
                       " and not exists (select 1 from tbddzx_nothsp n where n.f_spbm=g.f_spbm and n.f_dcbm='%1')"
                       " order by g.f_spbm")
            .arg(row.centre));
    ASSERT_GT(free.recordCount(), 0);
    // The first such goods code in order.
    const QString unsetGoods = free.asString(1, QStringLiteral("f_spbm"));

    const struct {
        const char *what;
        QString store, goods, centre;
        QString verdict;
        QString explains; // a part of the explanation line
    } cases[] = {
        {"no setting", row.store, unsetGoods, row.centre, QStringLiteral("不可退货"), QStringLiteral("无设置")},
        {"unknown store", QStringLiteral("NOSUCH"), row.goods, row.centre, QStringLiteral("无法回答"),
         QStringLiteral("门店 NOSUCH 不存在")},
        {"unknown centre", row.store, row.goods, QStringLiteral("9999"), QStringLiteral("无法回答"),
         QStringLiteral("配送中心 9999 不存在")},
        {"quote in a code", QStringLiteral("02'01"), row.goods, row.centre, QStringLiteral("无法回答"),
         QStringLiteral("门店 02'01 不存在")},
        {"no goods", row.store, QString(), row.centre, QStringLiteral("无法回答"), QStringLiteral("没有给出商品编码")},
    };
    QPointer<TFrmGBackSetInfo> browser = openBrowserWithPanel();
    ASSERT_FALSE(browser.isNull());
    ReturnabilityPanel *panel = browser->ReturnPanel();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // An answer with a row first, so that nothing of it may linger.
        ask(panel, row.store, row.goods, row.centre, row.from);
        ASSERT_TRUE(button(panel, "btnShowInGrid")->isEnabled());
        ask(panel, c.store, c.goods, c.centre, row.from);
        EXPECT_EQ(text(panel, "lblVerdict"), c.verdict);
        EXPECT_TRUE(text(panel, "lblExplanation").contains(c.explains)) << text(panel, "lblExplanation").toStdString();
        EXPECT_FALSE(button(panel, "btnShowInGrid")->isEnabled());
        EXPECT_EQ(text(panel, "lblRowDepartment"), QStringLiteral("—"));
        EXPECT_EQ(text(panel, "lblRowWindow"), QStringLiteral("—"));
    }
    // None of the questions touched the grid: it keeps the kind it opened with and has loaded
    // nothing.
    EXPECT_EQ(browser->AppliedKind(), KindNonReturnable) << "the grid is left alone";
    EXPECT_FALSE(browser->IsLoaded());
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join('|').toStdString();

    // 关闭 hides the panel and releases the tool-bar button; the button opens it again.
    QTest::mouseClick(button(panel, "btnClose"), Qt::LeftButton);
    settle();
    EXPECT_FALSE(panel->isVisible());
    QToolButton *toolButton = browser->ToolButton(QStringLiteral("btnReturnable"));
    EXPECT_FALSE(toolButton->isChecked());
    QTest::mouseClick(toolButton, Qt::LeftButton);
    settle();
    EXPECT_TRUE(panel->isVisible());
    // Opening again shows the same panel object, not a new one.
    EXPECT_EQ(browser->ReturnPanel(), panel);
    delete browser.data();
}

TEST_F(ReturnabilityPanelTest, EnterLooksTheCodesUpAsTheEntryFormDoes)
{
    const StoreRow row = storeRow();
    ASSERT_FALSE(row.store.isEmpty());
    QPointer<TFrmGBackSetInfo> browser = openBrowserWithPanel();
    ASSERT_FALSE(browser.isNull());
    ReturnabilityPanel *panel = browser->ReturnPanel();
    // A whole code names one leaf: the lookup completes at once, the name
    // shows and the keyboard moves on. Should a list open, Esc closes it.
    QTimer::singleShot(3000, panel, [] { UiDriver::press(Qt::Key_Escape); });
    const struct {
        const char *edit, *name, *next;
        QString code;
        QString table, field, nameField;
    } codes[] = {
        {"edtStore", "lblStoreName", "edtGoods", row.store, "tbbmda", "f_bmbm", "f_bmmc"},
        {"edtGoods", "lblGoodsName", "edtCentre", row.goods, "tbspda", "f_spbm", "f_spmc"},
        {"edtCentre", "lblCentreName", "dtpDate", row.centre, "tbbmda", "f_bmbm", "f_bmmc"},
    };
    for (const auto &c : codes) {
        SCOPED_TRACE(c.edit);
        auto *edit = panel->findChild<QLineEdit *>(QLatin1String(c.edit));
        // focusOn, type, press and focused come from DemoFormHarness; each step presses Return in
        // the focused editor rather than calling the panel, so the lookup runs through the same
        // key handling a user's Enter would.
        focusOn(edit);
        edit->clear();
        type(c.code);
        press(Qt::Key_Return);
        settle();
        // The expected name is read from the table itself, so the check holds whatever the demo
        // data holds.
        const ClientDataSet named =
            query(QStringLiteral("select %1 from %2 where %3='%4'").arg(c.nameField, c.table, c.field, c.code));
        EXPECT_EQ(edit->text(), c.code);
        EXPECT_EQ(text(panel, c.name), named.asString(1, c.nameField));
        // Focus moves to the next input: store to goods, goods to centre, centre to the date.
        EXPECT_EQ(focused(), panel->findChild<QWidget *>(QLatin1String(c.next)));
    }
    // Enter in the date asks.
    press(Qt::Key_Return);
    settle();
    EXPECT_FALSE(text(panel, "lblVerdict").isEmpty());
    delete browser.data();
}

TEST_F(ReturnabilityPanelTest, OnlyTheBrowserOffersTheQuestion)
{
    // The bill search form has no btnReturnable tool button, only the browser does.
    QPointer<TFrmGBackSetBillSearch> search = openForm<TFrmGBackSetBillSearch>(CreateBillSearchForm);
    ASSERT_FALSE(search.isNull());
    EXPECT_EQ(search->ToolButton(QStringLiteral("btnReturnable")), nullptr);
    delete search.data();
    QPointer<TFrmGBackSetInfo> browser = openForm<TFrmGBackSetInfo>(CreateInfoForm);
    ASSERT_FALSE(browser.isNull());
    QToolButton *button = browser->ToolButton(QStringLiteral("btnReturnable"));
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->toolTip().isEmpty());
    // The panel is not created until the button is first used.
    EXPECT_EQ(browser->ReturnPanel(), nullptr) << "made when first asked for";
    delete browser.data();
}

} // namespace
