// The lookup service with a recording data service: construction, the
// statements each lookup sends per dialect, the popup list's columns,
// placement and keys, descent one level down, completion and cancelling.
#include "lookup/UnitQuernClass.h"
#include "support/RecordingDataService.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace HalvaneMIS_TLB;

namespace {

using Rows = QList<QVariantList>;
using Answer = RecordingDataService::Answer;

// Builds a result packet in which every column is a Text field of width 0. Numbers therefore reach
// the lookup as strings, and the parsing the tests check ("0.5" to 0.5, "5" to pszq 5) is done by
// the code under test.
QVariant table(const QStringList &names, const Rows &rows)
{
    QList<FieldDef> fields;
    for (const QString &n : names)
        fields.append(FieldDef{n, FieldType::Text, 0});
    return DataPacket::make(fields, rows);
}

// A successful answer carrying the packet. The failure cases use false as the first member and a
// list of message lines as the payload.
Answer rowsAnswer(const QStringList &names, const Rows &rows) { return Answer{true, table(names, rows), false}; }

// Department rows in these tests give their values in this order, so the fifth value is f_mj and
// the sixth f_pszq. Rows with f_mj 1 complete when chosen, and rows with f_mj 0 are opened one
// level down.
const QStringList kDeptColumns{"f_bmbm", "f_bmmc", "f_bmlx", "f_jb", "f_mj", "f_pszq", "f_kzbz"};
// Goods rows follow this order. The fourth value, f_xsdj, is shown in the list with two decimals,
// and the fifth is f_mj.
const QStringList kGoodsColumns{"f_spbm", "f_spmc", "f_ggxh", "f_xsdj", "f_mj", "f_jb"};

// Each test gets a 640×480 window whose panel fills it. It holds edit, the field being looked up,
// and next, which receives focus after a completed choice. The recording service answers every
// statement from the rules list.
class QuernTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(640, 480);
        panel = new QWidget(&window);
        panel->setGeometry(0, 0, 640, 480);
        edit = new QLineEdit(panel);
        edit->setGeometry(10, 10, 100, 20);
        next = new QLineEdit(panel);
        next->setGeometry(10, 40, 100, 20);
        window.show();
        // The window is made active, edit is focused and pending events are processed. This way
        // the lookup's focus moves take effect, and cancelling can hand focus back to edit.
        QApplication::setActiveWindow(&window);
        edit->setFocus();
        QApplication::processEvents();
        // Answers by statement: the first rule whose text the statement contains.
        service.setQueryHandler([this](const QString &sql) {
            // Rules are tried in the order they were added, and the first whose needle occurs in
            // the statement answers it. An earlier, broader needle would therefore answer
            // statements meant for a later rule.
            for (const auto &[needle, answer] : rules)
                if (sql.contains(needle))
                    return answer;
            // An unmatched statement gets an empty packet with no columns, which the lookups treat
            // as no rows. The empty name search that ends NothingFound relies on this.
            return rowsAnswer({}, {});
        });
    }
    // The lookup object holds a reference on service and was built on window, so it is destroyed
    // here before those members.
    void TearDown() override { quern.reset(); }

    // Sets the dialect the service reports, then builds the lookup with a message callback that
    // records "caption:text" and the icon. Finally it clears the recorded calls, so queries()
    // starts with the test's own statements.
    void start(const QString &dialect = "SQLSERVER")
    {
        service.databaseType = dialect;
        quern = std::make_unique<TQuernClass>(&service, &window,
                                              [this](QMessageBox::Icon icon, const QString &caption, const QString &text) {
                                                  messages << caption + ":" + text;
                                                  icons << icon;
                                              });
        // Without this, the dialect request made by the constructor would sit among the recorded
        // calls.
        service.clear();
    }
    void answer(const QString &needle, const Answer &a) { rules.append({needle, a}); }
    // This needle also occurs inside the combined goods parameter query. A test that answers both
    // must therefore add answerGoodsParameters first, as OracleGetsStatementsOfItsOwn does.
    void answerYearMonth() { answer("Where f_Csmc='dqny'", rowsAnswer({"f_Csz"}, {{"200507"}})); }
    // Goods lookups read the month and the stock switch in one statement ending in f_Csmc='dqny'
    // or f_Csmc='lxckkc'. A null stockMode leaves out the LXCKKC row, and StockMode() then reports
    // "0". A value of "1" adds the stock column and the ordering by stock.
    void answerGoodsParameters(const QString &stockMode)
    {
        Rows rows{{"dqny", "200507"}};
        if (!stockMode.isNull())
            rows.append({"LXCKKC", stockMode});
        answer("f_Csmc='lxckkc'", rowsAnswer({"f_csmc", "f_Csz"}, rows));
    }
    // A department lookup at (20, 30) inside panel that fills dept. Flag 0 produces the And f_kzbz
    // ='0' clause in the statements.
    LookupOutcome department(int kind, const QString &text, const QString &flag = "0")
    {
        return quern->LookupDepartment(kind, panel, 20, 30, Qt::white, dept, text, edit, next, flag);
    }
    LookupOutcome goods(int kind, const QString &text)
    {
        return quern->LookupGoods(kind, panel, 20, 30, Qt::white, goodsChoice, text, edit, next);
    }
    PopupList *list() const { return quern->List(); }
    // The codes of the top-level rows, in displayed order, taken from the first column.
    QStringList listedCodes() const
    {
        QStringList codes;
        for (int i = 0; i < list()->topLevelItemCount(); ++i)
            codes << list()->topLevelItem(i)->text(0);
        return codes;
    }
    // Sends the key straight to the list widget, whichever widget holds focus.
    void key(Qt::Key k) { QTest::keyClick(list(), k); }

    // service is declared first, so it outlives every other member. dept and goodsChoice are the
    // records the lookups fill; messages and icons collect what the callback received.
    RecordingDataService service;
    QWidget window;
    QWidget *panel = nullptr;
    QLineEdit *edit = nullptr;
    QLineEdit *next = nullptr;
    std::unique_ptr<TQuernClass> quern;
    QList<std::pair<QString, Answer>> rules;
    QStringList messages;
    QList<QMessageBox::Icon> icons;
    DepartmentChoice dept;
    GoodsChoice goodsChoice;
};

} // namespace

// ---------------------------------------------------------------------------
// Construction

TEST_F(QuernTest, AsksForTheDialectOnceAndHoldsItsOwnReference)
{
    // This test builds its own lookup without the fixture's callback, so the dialect is set
    // directly on the service.
    service.databaseType = "DB2";
    {
        TQuernClass q(&service, &window);
        EXPECT_EQ(q.DatabaseType(), "DB2");
        // There is one dialect request at construction. refCount 1 shows that q took a single
        // reference, and it returns to 0 once q is destroyed at the closing brace.
        EXPECT_EQ(service.callsOf(DISPID_GetDatabaseType).size(), 1);
        EXPECT_EQ(service.refCount(), 1u);
        // A fresh lookup shows no list, sits at level 0 and has no pending choice.
        EXPECT_FALSE(q.IsListShowing());
        EXPECT_EQ(q.LookupLevel(), 0);
        EXPECT_FALSE(q.ChoicePending());
    }
    EXPECT_EQ(service.refCount(), 0u);
}

// queue makes the constructor's dialect request fail before start() builds the lookup. The lookup
// then uses SQL Server and shows one warning, and a full code lookup still completes afterwards.
TEST_F(QuernTest, AFailingDialectRequestWarnsAndFallsBackToSqlServer)
{
    service.queue(DISPID_GetDatabaseType, Answer{true, QVariant(), true});
    start("DB2");
    EXPECT_EQ(quern->DatabaseType(), "SQLSERVER");
    EXPECT_EQ(messages, QStringList{"警告:获取数据库类型失败!"});
    EXPECT_EQ(icons, QList<QMessageBox::Icon>{QMessageBox::Warning});
    // The service stays usable.
    answerYearMonth();
    // Smallest level 1 and a single level-1 row whose f_mj is 1, so the code lookup completes
    // without a list.
    answer("min(f_jb)", rowsAnswer({"m_jb"}, {{"1"}}));
    answer("f_jb=1", rowsAnswer(kDeptColumns, {{"0001", "配送中心", "00", "1", "1", "7", "0"}}));
    EXPECT_EQ(department(4, "0001"), LookupOutcome::Completed);
}

// ---------------------------------------------------------------------------
// Departments

TEST_F(QuernTest, DistributionCentreNameSearchListsTheRows)
{
    start();
    answerYearMonth();
    answer("f_bmmc Like", rowsAnswer(kDeptColumns, {{"0001", "一号配送中心", "00", "1", "1", "3", "0"},
                                                    {"0002", "二号配送中心", "00", "1", "1", "4", "0"}}));
    // Kind 5 with text abc searches by name: the month query comes first, then the name statement
    // with kind 5's filter. A name search leaves LookupLevel at 0, unlike a code search, which
    // starts at the smallest level found.
    EXPECT_EQ(department(5, "abc"), LookupOutcome::Listing);
    EXPECT_EQ(service.queries(),
              (QStringList{"Select f_Csz from tbSysMsg Where f_Csmc='dqny'",
                           "Select Top 1000 * from tbbmda where (f_bmlx='00') and  f_bmmc Like '%abc%'  And f_kzbz ='0' "}));
    EXPECT_EQ(quern->SystemYearMonth(), "200507");
    EXPECT_EQ(quern->LookupKind(), "department");
    EXPECT_EQ(quern->TypeFilter(), "f_bmlx='00'");
    EXPECT_EQ(quern->LookupLevel(), 0);
    ASSERT_TRUE(quern->IsListShowing());
    EXPECT_EQ(list()->parentWidget(), panel);
    EXPECT_EQ(listedCodes(), (QStringList{"0001", "0002"}));
    EXPECT_EQ(list()->topLevelItem(0)->text(1), "一号配送中心");
    EXPECT_EQ(list()->headerItem()->text(0), "配送中心编码");
    EXPECT_EQ(list()->headerItem()->text(1), "配送中心名称");
    // Column and list widths are the layout's character counts times charUnit, here 16, 20 and 40,
    // so the checks hold for any font metrics. The height is 150 with two rows.
    const int unit = list()->charUnit();
    EXPECT_EQ(list()->columnWidth(0), 16 * unit);
    EXPECT_EQ(list()->columnWidth(1), 20 * unit);
    EXPECT_EQ(list()->width(), 40 * unit);
    EXPECT_EQ(list()->height(), 150);
    // The list is a child of panel and sits at the requested (20, 30), since it fits there. Its
    // first row starts selected, and the list takes focus so that keys reach it.
    EXPECT_EQ(list()->pos(), QPoint(20, 30));
    EXPECT_TRUE(list()->hasFocus());
    EXPECT_TRUE(list()->topLevelItem(0)->isSelected());
    // The list uses a fixed 9-point font family, and its header sections cannot be clicked.
    EXPECT_EQ(list()->font().family(), "宋体");
    EXPECT_EQ(list()->font().pointSize(), 9);
    EXPECT_FALSE(list()->header()->sectionsClickable());
}

TEST_F(QuernTest, ACodeMatchingOneLeafCompletesWithoutAList)
{
    start("DB2");
    // bmlx starts as 99 to show that it is overwritten from the chosen row.
    dept.bmlx = "99";
    answerYearMonth();
    answer("min(f_jb)", rowsAnswer({"m_jb"}, {{"2"}}));
    answer("f_jb=2", rowsAnswer(kDeptColumns, {{"000101", "一号配送中心", "00", "2", "1", "5", "0"}}));
    // A DB2 code lookup. The smallest level under prefix 000101 is 2, and the one row at that
    // level has f_mj 1, so the lookup completes without showing a list.
    EXPECT_EQ(department(4, "000101"), LookupOutcome::Completed);
    // mid(1) skips the month query. Both statements use the typed code as a Like prefix.
    EXPECT_EQ(service.queries().mid(1),
              (QStringList{"Select min(f_jb) as m_jb from tbbmda where (f_bmlx='00') and f_bmbm Like '000101%'  And f_kzbz ='0' ",
                           "Select * from tbbmda where (f_bmlx='00') and f_jb=2 and  f_bmbm Like '000101%'   And f_kzbz ='0'  order by f_bmbm"}));
    EXPECT_EQ(dept.bmbm, "000101");
    EXPECT_EQ(dept.bmmc, "一号配送中心");
    EXPECT_EQ(dept.bmlx, "00");
    // pszq is parsed from the sixth value, "5".
    EXPECT_EQ(dept.pszq, 5);
    EXPECT_FALSE(quern->IsListShowing());
    EXPECT_EQ(quern->LookupLevel(), 0);
    EXPECT_EQ(QApplication::focusWidget(), next);
    WaitForLookup(*quern); // returns at once
}

// Descent works in two steps. Enter on a row with f_mj 0 rereads it by its code and lists the
// level-2 rows under it. Enter on a row with f_mj 1 rereads it and completes. The needles f_jb=1
// and f_jb=2 keep the answers for each level apart.
TEST_F(QuernTest, EnterOnAGroupDescendsAndEnterOnALeafCompletes)
{
    start();
    answerYearMonth();
    answer("min(f_jb)", rowsAnswer({"m_jb"}, {{"1"}}));
    answer("f_jb=1", rowsAnswer(kDeptColumns, {{"01", "华东片区", "01", "1", "0", "0", "0"},
                                               {"02", "华北片区", "01", "1", "0", "0", "0"}}));
    answer("where f_bmbm='01' order by f_bmbm", rowsAnswer(kDeptColumns, {{"01", "华东片区", "01", "1", "0", "0", "0"}}));
    answer("f_jb=2", rowsAnswer(kDeptColumns, {{"0101", "一店", "01", "2", "1", "3", "0"},
                                               {"0102", "二店", "02", "2", "1", "4", "0"}}));
    answer("where f_bmbm='0102' order by f_bmbm", rowsAnswer(kDeptColumns, {{"0102", "二店", "02", "2", "1", "4", "0"}}));

    EXPECT_EQ(department(2, "0", " "), LookupOutcome::Listing);
    // A code search starts at the smallest level found, here 1.
    EXPECT_EQ(quern->LookupLevel(), 1);
    EXPECT_EQ(listedCodes(), (QStringList{"01", "02"}));
    // Cleared so that only the statements caused by Enter are compared.
    service.clear();
    key(Qt::Key_Return);
    // Enter on the selected first row, 01, rereads it with departmentEntry. It then asks for level
    // 2 with 01 as the prefix and kind 2's five-value filter.
    EXPECT_EQ(service.queries(),
              (QStringList{"select f_bmbm,f_bmmc,f_bmlx,f_jb,f_mj,f_pszq from tbbmda where f_bmbm='01' order by f_bmbm",
                           "Select * from tbbmda where (f_bmlx='01' or f_bmlx='02' or f_bmlx='03' or f_bmlx='04' or "
                           "f_bmlx='10') and f_jb=2 and  f_bmbm Like '01%'   And f_kzbz ='0'  order by f_bmbm"}));
    EXPECT_TRUE(quern->IsListShowing());
    EXPECT_EQ(quern->LookupLevel(), 2);
    // The search text becomes the chosen group's code, no choice is pending after the descent, and
    // dept is still empty.
    EXPECT_EQ(quern->SearchText(), "01");
    EXPECT_FALSE(quern->ChoicePending());
    EXPECT_EQ(listedCodes(), (QStringList{"0101", "0102"}));
    EXPECT_TRUE(dept.bmbm.isEmpty());

    key(Qt::Key_Down);
    EXPECT_TRUE(quern->ChoicePending()) << "every key marks a choice as pending";
    // 0102 has f_mj 1, so Enter rereads it and fills dept from that row, with pszq 4 from its
    // sixth value. The list closes, the level returns to 0 and focus moves to next.
    key(Qt::Key_Return);
    EXPECT_EQ(dept.bmbm, "0102");
    EXPECT_EQ(dept.bmmc, "二店");
    EXPECT_EQ(dept.bmlx, "02");
    EXPECT_EQ(dept.pszq, 4);
    EXPECT_FALSE(quern->IsListShowing());
    EXPECT_EQ(quern->LookupLevel(), 0);
    EXPECT_FALSE(quern->ChoicePending());
    EXPECT_EQ(QApplication::focusWidget(), next);
}

// Covers two ways of closing a shown list without choosing: Escape, and focus moving elsewhere.
TEST_F(QuernTest, EscapeAndFocusLossCancel)
{
    start();
    answerYearMonth();
    answer("f_bmmc Like", rowsAnswer(kDeptColumns, {{"01", "a", "01", "1", "0", "0", "0"},
                                                    {"02", "b", "01", "1", "1", "0", "0"}}));
    dept.bmbm = "old";
    ASSERT_EQ(department(3, "x"), LookupOutcome::Listing);
    EXPECT_TRUE(dept.bmbm.isEmpty()) << "cleared when the lookup starts";
    next->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), next);
    // Escape closes the list and gives focus back to edit even though next held it, leaving dept
    // empty.
    key(Qt::Key_Escape);
    EXPECT_FALSE(quern->IsListShowing());
    EXPECT_EQ(quern->LookupLevel(), 0);
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_TRUE(dept.bmbm.isEmpty());

    ASSERT_EQ(department(3, "x"), LookupOutcome::Listing);
    next->setFocus(); // clicking elsewhere
    // Pending events are processed so that the list reacts to losing focus before the checks run.
    QApplication::processEvents();
    EXPECT_FALSE(quern->IsListShowing());
    EXPECT_EQ(quern->LookupLevel(), 0);
    EXPECT_FALSE(quern->ChoicePending());
    EXPECT_TRUE(dept.bmbm.isEmpty());
}

// The first click selects the second row at the centre of its rectangle. The double click then
// rereads code 02 and completes, as Enter would.
TEST_F(QuernTest, DoubleClickChoosesLikeEnter)
{
    start();
    answerYearMonth();
    answer("f_bmmc Like", rowsAnswer(kDeptColumns, {{"01", "a", "01", "1", "1", "2", "0"},
                                                    {"02", "b", "02", "1", "1", "3", "0"}}));
    answer("f_bmbm='02'", rowsAnswer(kDeptColumns, {{"02", "b", "02", "1", "1", "3", "0"}}));
    // An empty text makes a name search over every row of kind 3.
    ASSERT_EQ(department(3, ""), LookupOutcome::Listing);
    const QRect second = list()->visualItemRect(list()->topLevelItem(1));
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(dept.bmbm, "02");
    EXPECT_EQ(dept.pszq, 3);
    EXPECT_FALSE(quern->IsListShowing());
}

TEST_F(QuernTest, EnterWithoutASelectedRowCancels)
{
    start();
    answerYearMonth();
    answer("f_bmmc Like", rowsAnswer(kDeptColumns, {{"01", "a", "01", "1", "1", "2", "0"},
                                                    {"02", "b", "02", "1", "1", "3", "0"}}));
    ASSERT_EQ(department(3, ""), LookupOutcome::Listing);
    // With no row selected, Enter closes the list like Escape: dept stays empty and focus returns
    // to edit.
    list()->clearSelection();
    key(Qt::Key_Enter);
    EXPECT_FALSE(quern->IsListShowing());
    EXPECT_TRUE(dept.bmbm.isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), edit);
}

// Each case starts with dept.bmbm set to old, and cleared says whether the lookup got far enough
// to clear it. A missing month fails before that point; the other cases end after it. Kind 4 goes
// through the smallest-level query and kind 5 through the name search.
TEST_F(QuernTest, DepartmentFailuresShowTheirMessage)
{
    struct Case {
        const char *name;
        int kind;
        QList<std::pair<QString, Answer>> answers;
        LookupOutcome outcome;
        QStringList messages;
        bool cleared; // the result code was cleared (the list setup was reached)
    };
    const Answer yearMonth = rowsAnswer({"f_Csz"}, {{"200507"}});
    // A failing query's message lines are joined with \r\n after the caption. A null smallest
    // level means no code begins with the text and gives NothingFound without a message, while a
    // smallest level of 0 is reported as an error.
    const QList<Case> cases = {
        {"no current month", 4, {}, LookupOutcome::Failed, {"错误:没有可利用的系统当前年月！"}, false},
        {"unknown kind", 22, {{"dqny", yearMonth}}, LookupOutcome::Failed, {"错误:没有可利用的部门类型！"}, true},
        {"no code begins with the text", 4, {{"dqny", yearMonth}, {"min(f_jb)", rowsAnswer({"m_jb"}, {{QVariant()}})}},
         LookupOutcome::NothingFound, {}, true},
        {"smallest level 0", 4, {{"dqny", yearMonth}, {"min(f_jb)", rowsAnswer({"m_jb"}, {{"0"}})}},
         LookupOutcome::Failed, {"错误:按编码联想时，取最小级别是为0！"}, true},
        {"failing query", 5, {{"dqny", yearMonth}, {"f_bmmc Like", Answer{false, QVariantList{"表不存在", "第二行"}, false}}},
         LookupOutcome::Failed, {"错误:表不存在\r\n第二行"}, true},
        {"empty name search", 5, {{"dqny", yearMonth}}, LookupOutcome::NothingFound, {}, true},
    };
    // One lookup serves every case. rules and messages are replaced per case, so no answer or
    // message leaks into the next case.
    start();
    for (const Case &c : cases) {
        rules = c.answers;
        messages.clear();
        dept.bmbm = "old";
        // Every case uses text 0 and the default flag 0.
        EXPECT_EQ(department(c.kind, "0"), c.outcome) << c.name;
        EXPECT_EQ(messages, c.messages) << c.name;
        EXPECT_FALSE(quern->IsListShowing()) << c.name;
        EXPECT_EQ(quern->LookupLevel(), 0) << c.name;
        EXPECT_EQ(dept.bmbm.isEmpty(), c.cleared) << c.name;
    }
}

// The apostrophe in O'Brien is doubled in the statement that is sent.
TEST_F(QuernTest, TypedQuotesAreQuoted)
{
    start();
    answerYearMonth();
    department(5, "O'Brien");
    EXPECT_EQ(service.queries().last(),
              "Select Top 1000 * from tbbmda where (f_bmlx='00') and  f_bmmc Like '%O''Brien%'  And f_kzbz ='0' ");
}

// The panel is shrunk to 300×200 and the list is asked for at (250, 120). The list is moved left
// and up until its right and bottom edges meet the panel's. QRect's right and bottom are
// inclusive, hence the +1, and y is 200 − 150 = 50.
TEST_F(QuernTest, TheListIsMovedToStayInsideThePanel)
{
    start();
    answerYearMonth();
    answer("f_bmmc Like", rowsAnswer(kDeptColumns, {{"01", "a", "01", "1", "1", "2", "0"},
                                                    {"02", "b", "02", "1", "1", "3", "0"}}));
    panel->resize(300, 200);
    ASSERT_EQ(quern->LookupDepartment(5, panel, 250, 120, Qt::white, dept, "a", edit, next, "0"),
              LookupOutcome::Listing);
    EXPECT_EQ(list()->geometry().right() + 1, 300);
    EXPECT_EQ(list()->geometry().bottom() + 1, 200);
    EXPECT_EQ(list()->x(), 300 - list()->width());
    EXPECT_EQ(list()->y(), 200 - 150);
}

// The Escape is posted rather than sent, so only the event loop that WaitForLookup runs delivers
// it. The wait ends once the list hides, with nothing chosen.
TEST_F(QuernTest, WaitForLookupEndsWhenTheListHides)
{
    start();
    answerYearMonth();
    answer("f_bmmc Like", rowsAnswer(kDeptColumns, {{"01", "a", "01", "1", "1", "2", "0"},
                                                    {"02", "b", "02", "1", "1", "3", "0"}}));
    ASSERT_EQ(department(5, "a"), LookupOutcome::Listing);
    // The user's Esc arrives while the caller waits.
    QCoreApplication::postEvent(list(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    WaitForLookup(*quern);
    EXPECT_FALSE(quern->IsListShowing());
    EXPECT_TRUE(dept.bmbm.isEmpty());
}

// The timer, with the lookup as its context, fires inside WaitForLookup and destroys the lookup.
// The wait still returns, and quern is null afterwards.
TEST_F(QuernTest, WaitForLookupEndsWhenTheServiceIsGone)
{
    start();
    answerYearMonth();
    answer("f_bmmc Like", rowsAnswer(kDeptColumns, {{"01", "a", "01", "1", "1", "2", "0"},
                                                    {"02", "b", "02", "1", "1", "3", "0"}}));
    ASSERT_EQ(department(5, "a"), LookupOutcome::Listing);
    QTimer::singleShot(0, quern.get(), [this] { quern.reset(); });
    WaitForLookup(*quern);
    EXPECT_FALSE(quern);
}

// ---------------------------------------------------------------------------
// Department classes

TEST_F(QuernTest, DepartmentClassStatementsPerDialect)
{
    struct Case {
        const char *dialect;
        const char *byName;
    } cases[] = {
        {"SQLSERVER", "Select Top 1000 f_bmflbm,f_bmflmc,f_mj from tbbmflda where f_bmflmc Like '%便利%'"},
        {"DB2", "Select f_bmflbm,f_bmflmc,f_mj from tbbmflda where f_bmflmc Like '%便利%' fetch first 1000 row only"},
        {"ORACLE", "Select f_bmflbm,f_bmflmc,f_mj from tbbmflda where f_bmflmc Like '%便利%' fetch first 1000 rows only"},
    };
    const QStringList cols{"f_bmflbm", "f_bmflmc", "f_mj", "f_jb"};
    DepartmentClassChoice choice{"old", "old"};
    for (const Case &c : cases) {
        // start rebuilds the lookup for the dialect and clears the recorded calls. The rules are
        // then cleared and added again, so no answer from an earlier round can match first.
        start(c.dialect);
        rules.clear();
        answer("f_bmflmc Like", rowsAnswer(cols, {{"01", "便利店类", "0", "1"}, {"0201", "便利二类", "1", "2"}}));
        answer("f_bmflbm='01'", rowsAnswer(cols, {{"01", "便利店类", "0", "1"}}));
        answer("f_jb=2", rowsAnswer(cols, {{"0101", "便利一组", "1", "2"}}));
        answer("f_bmflbm='0101'", rowsAnswer(cols, {{"0101", "便利一组", "2", "1"}}));
        EXPECT_EQ(quern->LookupDepartmentClass(1, panel, 0, 0, Qt::white, choice, "便利", edit, next),
                  LookupOutcome::Listing);
        EXPECT_EQ(service.queries(), QStringList{QString::fromUtf8(c.byName)}) << "no current-month check";
        EXPECT_TRUE(choice.bmflbm.isEmpty());
        EXPECT_TRUE(choice.bmflmc.isEmpty());
        EXPECT_EQ(quern->LookupKind(), "departmentclass");
        EXPECT_EQ(list()->headerItem()->text(0), "部门分类编码");
        EXPECT_EQ(list()->width(), 40 * list()->charUnit());
        key(Qt::Key_Return); // on a class with children: its single leaf completes at once
        EXPECT_EQ(service.queries().mid(1),
                  (QStringList{"select f_bmflbm,f_bmflmc,f_jb,f_mj from tbbmflda where f_bmflbm='01'",
                               "Select f_bmflbm,f_bmflmc,f_mj from tbbmflda where f_jb=2 and  f_bmflbm Like '01%'"}));
        EXPECT_EQ(choice.bmflbm, "0101");
        EXPECT_EQ(choice.bmflmc, "便利一组");
        EXPECT_FALSE(quern->IsListShowing()) << c.dialect;
        EXPECT_EQ(QApplication::focusWidget(), next);
        // Focus goes back to edit before the next dialect's round.
        edit->setFocus();
    }
}

// A class code search with text 0 finds smallest level 1, then lists the level-1 rows. Down
// selects 02 and Enter rereads it. The reread row carries a different name, so the check shows
// which of the two names the choice keeps.
TEST_F(QuernTest, DepartmentClassCodeSearchAndAcceptance)
{
    start();
    const QStringList cols{"f_bmflbm", "f_bmflmc", "f_mj", "f_jb"};
    answer("min(f_jb)", rowsAnswer({"m_jb"}, {{"1"}}));
    answer("f_jb=1", rowsAnswer(cols, {{"01", "甲", "1", "1"}, {"02", "乙", "1", "1"}}));
    answer("f_bmflbm='02'", rowsAnswer(cols, {{"02", "乙（库中）", "1", "1"}}));
    DepartmentClassChoice choice;
    ASSERT_EQ(quern->LookupDepartmentClass(0, panel, 0, 0, Qt::white, choice, "0", edit, next), LookupOutcome::Listing);
    EXPECT_EQ(service.queries(), (QStringList{"Select min(f_jb) as m_jb from tbbmflda where f_bmflbm Like '0%'",
                                              "Select f_bmflbm,f_bmflmc,f_mj from tbbmflda where f_jb=1 and  f_bmflbm Like '0%'"}));
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    EXPECT_EQ(choice.bmflbm, "02");
    EXPECT_EQ(choice.bmflmc, "乙") << "the name comes from the list row";
}

// ---------------------------------------------------------------------------
// Goods

TEST_F(QuernTest, GoodsSingleLeafCarriesItsPackBarcodeAndSubCode)
{
    // The column order of the pack-barcode statement's answer. The row below gives one value per
    // column, in this order.
    const QStringList pCols{"f_spbm", "f_spmc", "f_sphh", "f_spcd", "f_phhs", "f_zmqy", "f_ggxh", "f_sl", "f_xxsl",
                            "f_jldw", "f_sccsbm", "f_bzq", "f_xsdj", "f_hyj", "f_zhjj", "f_zdsj", "f_zgkc", "f_zdkc",
                            "f_jdrq", "f_xskz", "f_spfl", "f_jb", "f_mj", "f_sptm", "f_zmbm", "f_zmmc", "f_zmgg",
                            "f_xh", "f_jldw_", "f_dwbl", "f_xsdj_"};
    start();
    answerGoodsParameters(QString());
    answer("min(f_jb)", rowsAnswer({"m_jb"}, {{"3"}}));
    answer("where f_jb=3", rowsAnswer(kGoodsColumns, {{"0101001", "矿泉水", "550ml", "1.5", "1", "3"}}));
    answer("left join (Select",
           rowsAnswer(pCols, {{"0101001", "矿泉水", "HH1", "CD", "1", "1", "550ml", "2", "0.5", "瓶", "CS1", "365",
                               "1.5", "1.4", "1.1", "1.6", "100", "10", "20050101", "0", "F01", "3", "1", "6901",
                               "Z1", "子码一", "大瓶", "2", "箱", "24", "36"}}));
    // spfl and zmbm start with other values, to show that both are overwritten from the
    // pack-barcode row.
    goodsChoice.spfl = "kept";
    goodsChoice.zmbm = "old";
    // A goods code lookup with no stock switch in the parameters. It sends four statements, and
    // the single level-3 row completes, filling goodsChoice from the pack-barcode answer.
    EXPECT_EQ(goods(0, "0101001"), LookupOutcome::Completed);
    const QStringList sent = service.queries();
    // ASSERT makes sure sent[3] is never read from a shorter list.
    ASSERT_EQ(sent.size(), 4);
    EXPECT_EQ(sent[0], "Select f_csmc,f_Csz from tbSysMsg Where f_Csmc='dqny' or f_Csmc='lxckkc' ");
    EXPECT_EQ(sent[1], "Select min(f_jb) as m_jb from tbspda where f_spbm Like '0101001%'");
    EXPECT_EQ(sent[2], "Select distinct f_spbm,f_spmc,f_phhs,f_zmqy,f_sphh,f_ggxh,f_mj,f_xsdj from tbspda where "
                       "f_jb=3 and f_spbm Like '0101001%' order by f_spbm");
    // The expected text is taken from LookupStatements itself, so this checks that the lookup
    // sends exactly that statement.
    EXPECT_EQ(sent[3], LookupStatements(DbDialect::fromName("SQLSERVER")).goodsWithPackBarcode("0101001"));
    // With no LXCKKC row among the parameters, the stock mode is "0".
    EXPECT_EQ(quern->StockMode(), "0");
    const GoodsChoice &g = goodsChoice;
    EXPECT_EQ(g.spbm, "0101001");
    EXPECT_EQ(g.spmc, "矿泉水");
    EXPECT_EQ(g.sphh, "HH1");
    // Numeric fields are parsed from the text values: phhs 1, xxsl 0.5, bzq 365, dwbl 24 and xsdj_
    // 36.
    EXPECT_EQ(g.phhs, 1);
    EXPECT_EQ(g.ggxh, "550ml");
    EXPECT_DOUBLE_EQ(g.xxsl, 0.5);
    EXPECT_EQ(g.bzq, 365);
    EXPECT_DOUBLE_EQ(g.xsdj, 1.5);
    EXPECT_EQ(g.jdrq, "20050101");
    EXPECT_EQ(g.jb, 3);
    EXPECT_EQ(g.sptm, "6901");
    EXPECT_EQ(g.xh, 2);
    EXPECT_EQ(g.jldw_, "箱");
    EXPECT_DOUBLE_EQ(g.dwbl, 24);
    EXPECT_DOUBLE_EQ(g.xsdj_, 36);
    EXPECT_EQ(g.zmbm, "Z1");
    EXPECT_EQ(g.zmmc, "子码一");
    EXPECT_EQ(g.zmgg, "大瓶");
    EXPECT_EQ(g.spfl, "F01");
    EXPECT_FALSE(quern->IsListShowing());
    EXPECT_EQ(QApplication::focusWidget(), next);
}

TEST_F(QuernTest, EmptyGoodsCodeShowsNothing)
{
    start();
    answerGoodsParameters("1");
    goodsChoice.spbm = "x";
    goodsChoice.dwbl = 5;
    goodsChoice.spfl = "kept";
    // An empty goods code ends NothingFound after the parameter query alone. It clears spbm and
    // resets dwbl from 5 to 0, but leaves spfl as it was.
    EXPECT_EQ(goods(0, ""), LookupOutcome::NothingFound);
    EXPECT_EQ(service.queries().size(), 1);
    EXPECT_TRUE(goodsChoice.spbm.isEmpty());
    EXPECT_DOUBLE_EQ(goodsChoice.dwbl, 0);
    EXPECT_EQ(goodsChoice.spfl, "kept");
    EXPECT_FALSE(quern->IsListShowing());
    // No current month: a message and nothing else.
    rules.clear();
    // With no rules at all the month is missing, so the lookup fails with one message and no list.
    EXPECT_EQ(goods(1, "水"), LookupOutcome::Failed);
    EXPECT_EQ(messages, QStringList{"错误:没有可利用的系统当前年月！"});
}

// Stock mode 1 runs a name search for empty text (Like '%%'), then one stock query per row whose
// f_mj is 1. Those rows are listed from the highest stock down. C (f_mj 0) and F (failed stock
// query) have no stock and follow at 0.00, in result-set order.
TEST_F(QuernTest, StockModeOrdersLeavesByStock)
{
    start();
    answerGoodsParameters("1");
    // Leaves A 5, B 12, class C, D 12, E 3 (in the result set's order); F's stock query fails.
    answer("f_spmc Like", rowsAnswer(kGoodsColumns, {{"A", "a", "", "1", "1", "3"},
                                                     {"B", "b", "", "2.5", "1", "3"},
                                                     {"C", "c", "", "9", "0", "2"},
                                                     {"D", "d", "", "3", "1", "3"},
                                                     {"E", "e", "", "4", "1", "3"},
                                                     {"F", "f", "", "5", "1", "3"}}));
    answer("f_spbm='A'", rowsAnswer({"f_sl"}, {{"5"}}));
    answer("f_spbm='B'", rowsAnswer({"f_sl"}, {{"12.004"}}));
    answer("f_spbm='D'", rowsAnswer({"f_sl"}, {{"11.996"}}));
    answer("f_spbm='E'", rowsAnswer({"f_sl"}, {{"3"}}));
    answer("f_spbm='F'", Answer{false, QVariantList{"no table"}, false});
    ASSERT_EQ(goods(1, ""), LookupOutcome::Listing);
    EXPECT_TRUE(messages.isEmpty()) << "a failing stock query is no error";
    EXPECT_EQ(listedCodes(), (QStringList{"B", "D", "A", "E", "C", "F"}));
    EXPECT_EQ(list()->columnCount(), 5);
    EXPECT_EQ(list()->width(), 84 * list()->charUnit());
    // Each row shows code, name, f_ggxh, then the price and the stock with two decimals each. B's
    // stock of 12.004 shows as 12.00. C shows 0.00 as its price, although its packet holds 9.
    EXPECT_EQ(list()->rowTexts(0), (QStringList{"B", "b", "", "2.50", "12.00"}));
    EXPECT_EQ(list()->rowTexts(4), (QStringList{"C", "c", "", "0.00", "0.00"}));
    EXPECT_EQ(list()->rowTexts(5), (QStringList{"F", "f", "", "5.00", "0.00"}));
    const QStringList sent = service.queries();
    EXPECT_EQ(sent[1], "Select distinct top 1000 f_spbm,f_spmc,f_phhs,f_zmqy,f_ggxh,f_mj,f_xsdj,' ' f_zmbm,' ' f_zmmc,"
                       "' ' f_zmgg,' ' f_sptm  from tbspda where f_spmc Like '%%' order by f_spmc");
    EXPECT_EQ(sent[2], "Select isnull(sum(f_qcsl+f_jhsl+f_yrsl+f_brsl+f_sysl+f_pssl-f_xssl-f_ycsl-f_bcsl-f_shsl-f_phsl),0) "
                       "f_sl from tb200507_ckslyhj where f_ckbm like '%' and f_spbm='A'");
    // The parameter query and the name search come first. Then come five stock queries, for A, B,
    // D, E and F; C gets none.
    EXPECT_EQ(sent.size(), 2 + 5) << "one stock query per leaf";
}

// DB2 with stock mode 0: four columns, 74 units wide, rows in result-set order and no stock
// queries.
TEST_F(QuernTest, WithoutStockModeRowsKeepTheirOrder)
{
    start("DB2");
    answerGoodsParameters("0");
    answer("f_spmc Like", rowsAnswer(kGoodsColumns, {{"A", "a", "g", "1", "1", "3"}, {"B", "b", "", "2", "1", "3"}}));
    ASSERT_EQ(goods(1, "a"), LookupOutcome::Listing);
    EXPECT_EQ(listedCodes(), (QStringList{"A", "B"}));
    EXPECT_EQ(list()->columnCount(), 4);
    EXPECT_EQ(list()->width(), 74 * list()->charUnit());
    EXPECT_EQ(service.queries().size(), 2) << "no stock queries";
    EXPECT_EQ(service.queries()[1],
              "Select distinct f_spbm,f_spmc,f_phhs,f_zmqy,f_ggxh,f_mj,f_xsdj,' ' f_sptm,' ' f_zmbm,' ' f_zmmc,' ' "
              "f_zmgg from tbspda where f_spmc Like '%a%' order by f_spmc fetch first 1000 row only");
}

TEST_F(QuernTest, GoodsChosenFromTheListCarriesTheBaseUnit)
{
    start("DB2");
    answerGoodsParameters(QString());
    answer("f_spmc Like", rowsAnswer(kGoodsColumns, {{"A", "a", "", "1", "1", "3"}, {"B", "b", "", "2", "1", "3"}}));
    answer("left join tbsptm tm",
           rowsAnswer({"f_spbm", "f_spmc", "f_mj", "f_jb", "f_sptm", "f_xh", "f_jldw_", "f_dwbl", "f_xsdj_", "f_spfl"},
                      {{"B", "b", "1", "3", "6902", "1", "", "1", "2", "F9"}}));
    goodsChoice.zmbm = "stale";
    ASSERT_EQ(goods(1, "a"), LookupOutcome::Listing);
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    // Choosing B from the list rereads it with goodsEntry rather than the pack-barcode statement.
    // The choice is filled from that answer: sptm 6902, dwbl 1, an empty jldw_ and spfl F9.
    EXPECT_EQ(service.queries().last(), LookupStatements(DbDialect::fromName("DB2")).goodsEntry("B"));
    EXPECT_EQ(goodsChoice.spbm, "B");
    EXPECT_EQ(goodsChoice.sptm, "6902");
    EXPECT_DOUBLE_EQ(goodsChoice.dwbl, 1);
    EXPECT_DOUBLE_EQ(goodsChoice.xsdj_, 0);
    EXPECT_TRUE(goodsChoice.jldw_.isEmpty());
    EXPECT_TRUE(goodsChoice.zmbm.isEmpty()) << "cleared at the start, not filled on this path";
    EXPECT_EQ(goodsChoice.spfl, "F9");
    EXPECT_FALSE(quern->IsListShowing());
}

// Four statements in order: goods parameters, goods name search, department month query and
// department name search. answerGoodsParameters is added before answerYearMonth because the month
// needle also occurs in the combined goods query.
TEST_F(QuernTest, OracleGetsStatementsOfItsOwn)
{
    start("ORACLE");
    answerGoodsParameters(QString());
    goods(1, "a");
    answerYearMonth();
    department(5, "b");
    const QStringList sent = service.queries();
    ASSERT_EQ(sent.size(), 4);
    // Both name searches end with Oracle's rows only suffix, and the department one also sorts by
    // f_bmbm, as the DB2 text does.
    EXPECT_EQ(sent[1], "Select distinct f_spbm,f_spmc,f_phhs,f_zmqy,f_ggxh,f_mj,f_xsdj,' ' f_zmbm,' ' f_zmmc,' ' "
                       "f_zmgg,' ' f_sptm from tbspda where f_spmc Like '%a%' order by f_spmc fetch first 1000 rows only");
    EXPECT_EQ(sent[3], "Select * from tbbmda where (f_bmlx='00') and  f_bmmc Like '%b%'   And f_kzbz ='0' order by "
                       "f_bmbm fetch first 1000 rows only");
}
