// The lookups against the real SQLite data service and its demo database,
// with the popup list offscreen: single-leaf completion, listing level by
// level, descent, cancelling, the control flag, the 1000-row cap, the stock
// column and the list's placement. The SQLITE statements run for real here.
#include "dataservice/DataServiceClient.h"
#include "lookup/UnitQuernClass.h"
#include "service/DataServiceFactory.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The suite shares one demo database built once in a temporary folder. Each test gets a fresh
// window, two edits and its own TQuernClass, so list state cannot leak between tests.
class LookupDemoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(folder->isValid());
        DataServiceOptions options;
        options.databaseUrl = QStringLiteral("sqlite:") + folder->filePath("demo.sqlite");
        options.demo = true;
        // today fixes the current date the demo data and the expectations rely on.
        options.today = "20050706";
        options.demoMonthsBack = 1;
        QString error;
        service = OpenDataService(options, &error);
        ASSERT_NE(service, nullptr) << error.toStdString();
        client = std::make_unique<DataServiceClient>(service);
        // client.reset() in TearDownTestSuite is therefore what lets the service go. It runs
        // before folder.reset(), so the database file is not removed while the service is still
        // held.
        service->Release(); // the client holds the reference now
    }
    static void TearDownTestSuite()
    {
        client.reset();
        folder.reset();
    }

    void SetUp() override
    {
        ASSERT_TRUE(client);
        // The window is shown, activated and focused on edit, because the tests check where the
        // focus lands: next after a choice, edit after Escape.
        window.resize(800, 600);
        panel = new QWidget(&window);
        panel->setGeometry(0, 0, 800, 600);
        edit = new QLineEdit(panel);
        next = new QLineEdit(panel);
        next->move(0, 40);
        window.show();
        QApplication::setActiveWindow(&window);
        edit->setFocus();
        QApplication::processEvents();
        // Message boxes are replaced by collecting their texts, so a test can assert that a lookup
        // raised none.
        quern = std::make_unique<TQuernClass>(client->service(), &window,
                                              [this](QMessageBox::Icon, const QString &, const QString &text) {
                                                  messages << text;
                                              });
    }
    void TearDown() override { quern.reset(); }

    static QString value(const QString &sql, const QString &field)
    {
        // Expected values are read from the same demo database, so the checks do not depend on
        // generated names or barcodes.
        ClientDataSet rows;
        EXPECT_TRUE(client->QueryData(sql, rows)) << sql.toStdString();
        return rows.asString(1, field);
    }
    static void execute(const QStringList &statements)
    {
        QString error;
        ASSERT_TRUE(client->ExecuteBatch(statements, &error)) << error.toStdString();
    }

    LookupOutcome department(int kind, const QString &text)
    {
        // Department lookups place their list at (10, 10) in panel and write the choice into dept.
        return quern->LookupDepartment(kind, panel, 10, 10, Qt::white, dept, text, edit, next, "0");
    }
    LookupOutcome goods(int kind, const QString &text)
    {
        return quern->LookupGoods(kind, panel, 10, 10, Qt::white, goodsChoice, text, edit, next);
    }
    QStringList listedCodes() const
    {
        QStringList codes;
        for (int i = 0; i < quern->List()->topLevelItemCount(); ++i)
            codes << quern->List()->topLevelItem(i)->text(0);
        return codes;
    }
    void key(Qt::Key k) { QTest::keyClick(quern->List(), k); }
    // The item is made current before Return, so Return chooses that row rather than the
    // highlighted first one.
    void chooseRow(int row)
    {
        quern->List()->setCurrentItem(quern->List()->topLevelItem(row));
        key(Qt::Key_Return);
    }

    static inline std::unique_ptr<QTemporaryDir> folder;
    static inline HalvaneMIS_TLB::ICoorDisp *service = nullptr;
    static inline std::unique_ptr<DataServiceClient> client;

    QWidget window;
    QWidget *panel = nullptr;
    QLineEdit *edit = nullptr;
    QLineEdit *next = nullptr;
    std::unique_ptr<TQuernClass> quern;
    QStringList messages;
    DepartmentChoice dept;
    GoodsChoice goodsChoice;
};

} // namespace

TEST_F(LookupDemoTest, SessionParametersOfTheDemoHeadOffice)
{
    SessionParams params;
    params.OperatorCode = "002";
    QString error;
    // Only the parameters whose indexes are listed are loaded. OperatorCode "002" selects the
    // operator whose name is checked.
    ASSERT_TRUE(quern->LoadSessionParams(params, {0, 1, 2, 3, 4, 12, 13, 14}, error)) << error.toStdString();
    EXPECT_EQ(params.DatabaseType, "SQLITE");
    EXPECT_EQ(params.CurrentYearMonth, "200507");
    EXPECT_EQ(params.CurrentDate, "20050706");
    EXPECT_EQ(params.OperatorName, "王晓红");
    EXPECT_EQ(params.dwlx, "00");
    EXPECT_EQ(params.qyny, "200506");
    EXPECT_EQ(params.dybm, "01");
    EXPECT_EQ(params.sljd, "0.00");
}

TEST_F(LookupDemoTest, AStoreCodeMatchingOneLeafCompletes)
{
    // Kind 2 with "0203" matches one leaf, so no list opens, dept is filled and focus moves to
    // next.
    EXPECT_EQ(department(2, "0203"), LookupOutcome::Completed);
    EXPECT_EQ(dept.bmbm, "0203");
    EXPECT_EQ(dept.bmmc, "中山路连锁店");
    EXPECT_EQ(dept.bmlx, "01");
    EXPECT_EQ(dept.pszq, 5);
    EXPECT_FALSE(quern->IsListShowing());
    EXPECT_EQ(QApplication::focusWidget(), next);
    EXPECT_EQ(quern->SystemYearMonth(), "200507");
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(LookupDemoTest, DistributionCentresLevelByLevel)
{
    // Even a single group is listed, not chosen. Return on it descends to level 2.
    ASSERT_EQ(department(4, "0"), LookupOutcome::Listing);
    EXPECT_EQ(listedCodes(), QStringList{"01"}) << "a single group is listed, not chosen";
    key(Qt::Key_Return);
    EXPECT_EQ(quern->LookupLevel(), 2);
    EXPECT_EQ(listedCodes(), (QStringList{"0101", "0102"}));
    chooseRow(1);
    EXPECT_EQ(dept.bmbm, "0102");
    EXPECT_EQ(dept.bmmc, "华南配送中心");
    EXPECT_EQ(dept.bmlx, "00");
    EXPECT_FALSE(quern->IsListShowing());
    EXPECT_EQ(QApplication::focusWidget(), next);
}

TEST_F(LookupDemoTest, StoreGroupsDescendAndChoose)
{
    ASSERT_EQ(department(2, "0"), LookupOutcome::Listing);
    EXPECT_EQ(quern->LookupLevel(), 1);
    EXPECT_EQ(listedCodes(), (QStringList{"02", "03", "04", "05", "06"}));
    // Return on the current first group, "02", opens its children at level 2 while the list stays
    // open.
    key(Qt::Key_Return);
    EXPECT_TRUE(quern->IsListShowing());
    EXPECT_EQ(quern->LookupLevel(), 2);
    // 0205 carries f_kzbz "1" and never appears.
    EXPECT_EQ(listedCodes(), (QStringList{"0201", "0202", "0203", "0204"}));
    for (const QString &code : listedCodes())
        EXPECT_TRUE(code.startsWith("02"));
    chooseRow(1);
    EXPECT_EQ(dept.bmbm, "0202");
    EXPECT_EQ(dept.bmmc, "解放路连锁店");
    EXPECT_EQ(dept.pszq, 7);
    // Choosing a leaf resets the level to 0.
    EXPECT_EQ(quern->LookupLevel(), 0);
    EXPECT_EQ(QApplication::focusWidget(), next);
}

TEST_F(LookupDemoTest, ControlledDepartmentsNeverAppear)
{
    // A name search lists the same four stores. Neither a code nor a name search ever reaches
    // 0205, and neither raises a message.
    ASSERT_EQ(department(3, "路连锁店"), LookupOutcome::Listing);
    EXPECT_EQ(listedCodes(), (QStringList{"0201", "0202", "0203", "0204"}));
    key(Qt::Key_Escape);
    EXPECT_EQ(department(2, "0205"), LookupOutcome::NothingFound);
    EXPECT_EQ(department(7, "胜利路"), LookupOutcome::NothingFound);
    EXPECT_TRUE(dept.bmbm.isEmpty());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(LookupDemoTest, EscapeAndFocusLossLeaveNoChoice)
{
    ASSERT_EQ(department(2, "0"), LookupOutcome::Listing);
    key(Qt::Key_Return); // down to level 2
    ASSERT_EQ(quern->LookupLevel(), 2);
    // Escape at level 2 closes the list, resets the level, leaves dept empty and returns the focus
    // to edit.
    key(Qt::Key_Escape);
    EXPECT_FALSE(quern->IsListShowing());
    EXPECT_EQ(quern->LookupLevel(), 0);
    EXPECT_TRUE(dept.bmbm.isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), edit);

    ASSERT_EQ(department(2, "0"), LookupOutcome::Listing);
    key(Qt::Key_Return);
    // Moving the focus away from the list ends the lookup the same way, with no choice.
    next->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(quern->IsListShowing());
    EXPECT_EQ(quern->LookupLevel(), 0);
    EXPECT_TRUE(dept.bmbm.isEmpty());
}

TEST_F(LookupDemoTest, DepartmentClassesByNameAndCode)
{
    DepartmentClassChoice choice;
    // Kind 1 searches by name and lists the group 01 with its children. Kind 0 searches by code. A
    // code matching one leaf, such as 0302, completes.
    ASSERT_EQ(quern->LookupDepartmentClass(1, panel, 0, 0, Qt::white, choice, "直营", edit, next), LookupOutcome::Listing);
    EXPECT_EQ(listedCodes(), (QStringList{"01", "0101", "0102"}));
    key(Qt::Key_Escape);
    ASSERT_EQ(quern->LookupDepartmentClass(0, panel, 0, 0, Qt::white, choice, "02", edit, next), LookupOutcome::Listing);
    EXPECT_EQ(listedCodes(), QStringList{"02"});
    key(Qt::Key_Return);
    EXPECT_EQ(listedCodes(), (QStringList{"0201", "0202"}));
    chooseRow(0);
    EXPECT_EQ(choice.bmflbm, "0201");
    EXPECT_EQ(choice.bmflmc, "紧密型加盟店");
    EXPECT_EQ(quern->LookupDepartmentClass(0, panel, 0, 0, Qt::white, choice, "0302", edit, next),
              LookupOutcome::Completed);
    EXPECT_EQ(choice.bmflmc, "交通枢纽便利店");
}

TEST_F(LookupDemoTest, AGoodsCodeMatchingOneLeafCarriesItsPackBarcode)
{
    // The first goods item of each group has a base barcode and a pack barcode of 24.
    ASSERT_EQ(goods(0, "10010001"), LookupOutcome::Completed);
    const GoodsChoice &g = goodsChoice;
    EXPECT_EQ(g.spbm, "10010001");
    EXPECT_EQ(g.spmc, value("select f_spmc from tbspda where f_spbm='10010001'", "f_spmc"));
    // The expected barcode is the one with the largest f_dwbl, which is the pack barcode of 24.
    EXPECT_EQ(g.sptm, value("select f_sptm from tbsptm where f_spbm='10010001' order by f_dwbl desc", "f_sptm"));
    EXPECT_DOUBLE_EQ(g.dwbl, 24);
    EXPECT_EQ(g.jldw_, "箱");
    EXPECT_EQ(g.xh, 2);
    // xsdj_ equals xsdj here.
    EXPECT_DOUBLE_EQ(g.xsdj_, g.xsdj);
    EXPECT_GT(g.xsdj, 0);
    EXPECT_EQ(g.jldw, "瓶");
    EXPECT_EQ(g.jb, 3);
    EXPECT_EQ(g.spfl, "1001");
    EXPECT_TRUE(g.zmbm.isEmpty());
    EXPECT_FALSE(quern->IsListShowing());
    EXPECT_EQ(QApplication::focusWidget(), next);
}

TEST_F(LookupDemoTest, AGoodsCodeWithSubCodesCarriesTheSubCode)
{
    // For goods with sub-codes, the sub-code and its name and f_ggxh come from the barcode chosen.
    // The unit ratio is 1, with no pack unit and xsdj_ 0.
    ASSERT_EQ(goods(0, "30010001"), LookupOutcome::Completed);
    const GoodsChoice &g = goodsChoice;
    ASSERT_FALSE(g.zmbm.isEmpty());
    EXPECT_EQ(g.zmbm, value("select f_zmbm from tbsptm where f_sptm='" + g.sptm + "'", "f_zmbm"));
    EXPECT_EQ(g.zmmc, value("select f_zmmc from tbzmda where f_spbm='30010001' and f_zmbm='" + g.zmbm + "'", "f_zmmc"));
    EXPECT_EQ(g.zmgg, value("select f_ggxh from tbzmda where f_spbm='30010001' and f_zmbm='" + g.zmbm + "'", "f_ggxh"));
    EXPECT_FALSE(g.zmmc.isEmpty());
    EXPECT_DOUBLE_EQ(g.dwbl, 1);
    EXPECT_TRUE(g.jldw_.isEmpty());
    EXPECT_DOUBLE_EQ(g.xsdj_, 0);
}

TEST_F(LookupDemoTest, GoodsTreeLevelByLevel)
{
    ASSERT_EQ(goods(0, "2"), LookupOutcome::Listing);
    EXPECT_EQ(listedCodes(), QStringList{"20"});
    // Column 3 shows 0.00 for a group.
    EXPECT_EQ(quern->List()->topLevelItem(0)->text(3), "0.00");
    key(Qt::Key_Return);
    EXPECT_EQ(listedCodes(), (QStringList{"2001", "2002", "2003", "2004"}));
    // Two Returns descend from 20 through 2001 to level 3, where the 100 leaves of 2001 are
    // listed.
    key(Qt::Key_Return);
    EXPECT_EQ(quern->LookupLevel(), 3);
    const QStringList leaves = listedCodes();
    EXPECT_EQ(leaves.size(), 100);
    for (const QString &code : leaves)
        EXPECT_TRUE(code.startsWith("2001"));
    const QString chosen = quern->List()->topLevelItem(0)->text(0);
    chooseRow(0);
    // Chosen from the list: the base-unit barcode, no sub-code.
    EXPECT_EQ(goodsChoice.spbm, chosen);
    EXPECT_EQ(goodsChoice.sptm, value("select f_sptm from tbsptm where f_spbm='" + chosen + "' and f_dwbl=1", "f_sptm"));
    EXPECT_DOUBLE_EQ(goodsChoice.dwbl, 1);
    EXPECT_TRUE(goodsChoice.jldw_.isEmpty());
    EXPECT_FALSE(quern->IsListShowing());
    EXPECT_EQ(QApplication::focusWidget(), next);
}

TEST_F(LookupDemoTest, NameSearchReturnsAtMostAThousandRows)
{
    // An empty name search lists 1000 rows. StockMode "1" adds a fifth column for stock.
    ASSERT_EQ(goods(1, ""), LookupOutcome::Listing);
    EXPECT_EQ(quern->List()->topLevelItemCount(), 1000);
    EXPECT_EQ(quern->StockMode(), "1");
    EXPECT_EQ(quern->List()->columnCount(), 5);
    key(Qt::Key_Escape);
    EXPECT_TRUE(goodsChoice.spbm.isEmpty());
}

TEST_F(LookupDemoTest, StockModeOrdersLeavesByStock)
{
    // Own rows: leaves with stock 5, 12 and 12, a goods class, a leaf with 3.
    execute({"insert into tbspda (f_spbm,f_spmc,f_ggxh,f_xsdj,f_jb,f_mj) values ('99010001','库存测试A','', 1.5, 3, 1)",
             "insert into tbspda (f_spbm,f_spmc,f_ggxh,f_xsdj,f_jb,f_mj) values ('99010002','库存测试B','', 2, 3, 1)",
             "insert into tbspda (f_spbm,f_spmc,f_ggxh,f_xsdj,f_jb,f_mj) values ('9902','库存测试C','', 0, 2, 0)",
             "insert into tbspda (f_spbm,f_spmc,f_ggxh,f_xsdj,f_jb,f_mj) values ('99010004','库存测试D','', 4, 3, 1)",
             "insert into tbspda (f_spbm,f_spmc,f_ggxh,f_xsdj,f_jb,f_mj) values ('99010005','库存测试E','', 5, 3, 1)",
             "insert into tb200507_ckslyhj (f_ckbm,f_spbm,f_qcsl,f_jhsl,f_xssl) values ('0801','99010001', 4, 3, 2)",
             "insert into tb200507_ckslyhj (f_ckbm,f_spbm,f_qcsl) values ('0801','99010002', 10)",
             "insert into tb200507_ckslyhj (f_ckbm,f_spbm,f_qcsl) values ('0802','99010002', 2)",
             "insert into tb200507_ckslyhj (f_ckbm,f_spbm,f_qcsl,f_phsl) values ('0801','99010004', 13, 1)",
             "insert into tb200507_ckslyhj (f_ckbm,f_spbm,f_qcsl) values ('0801','99010005', 3)"});
    ASSERT_EQ(goods(1, "库存测试"), LookupOutcome::Listing);
    // Stock is ordered highest first. 99010001 counts 4+3−2 = 5, 99010002 sums two f_ckbm rows,
    // 10+2 = 12, and 99010004 counts 13−1 = 12. The class 9902 counts 0.
    EXPECT_EQ(listedCodes(), (QStringList{"99010002", "99010004", "99010001", "99010005", "9902"}));
    QStringList stock;
    for (int i = 0; i < 5; ++i)
        stock << quern->List()->topLevelItem(i)->text(4);
    EXPECT_EQ(stock, (QStringList{"12.00", "12.00", "5.00", "3.00", "0.00"}));
    // Column 3 shows the price, 1.5, with two decimals.
    EXPECT_EQ(quern->List()->topLevelItem(2)->text(3), "1.50");
    key(Qt::Key_Escape);

    // Without the month's stock table every item counts 0, without a message.
    execute({"update tbSysMsg set f_csz='199901' where f_Csmc='dqny'"});
    ASSERT_EQ(goods(1, "库存测试"), LookupOutcome::Listing);
    // dqny is restored straight after the lookup, before the expectations, because the database is
    // shared by every test of the suite.
    execute({"update tbSysMsg set f_csz='200507' where f_Csmc='dqny'"});
    EXPECT_EQ(listedCodes(), (QStringList{"99010001", "99010002", "9902", "99010004", "99010005"}));
    EXPECT_EQ(quern->List()->topLevelItem(0)->text(4), "0.00");
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(LookupDemoTest, TheListStaysInsideThePanel)
{
    panel->resize(700, 300);
    // The anchor (680, 290) lies near the panel's corner. The list is moved so its right and
    // bottom edges meet the panel's edges at 700 and 300.
    ASSERT_EQ(quern->LookupGoods(1, panel, 680, 290, Qt::white, goodsChoice, "矿泉水", edit, next),
              LookupOutcome::Listing);
    const QRect r = quern->List()->geometry();
    ASSERT_LT(r.width(), 680);
    EXPECT_EQ(r.right() + 1, 700);
    EXPECT_EQ(r.bottom() + 1, 300);
    // The list is 84 character units wide.
    EXPECT_EQ(r.width(), 84 * quern->List()->charUnit());
}

TEST_F(LookupDemoTest, QuotesInTypedTextFindNothingAndBreakNothing)
{
    // Typed quotes are matched as plain text. Both searches find nothing, and no message is
    // raised.
    EXPECT_EQ(goods(1, "水' or '1'='1"), LookupOutcome::NothingFound);
    EXPECT_EQ(department(3, "x' or f_kzbz<>'0"), LookupOutcome::NothingFound);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}
