// The returnability answer on a real database (SQLite, or PostgreSQL when the
// run asks for it): which live row decides, the windows and their boundary
// days, the return day, refusals of unknown or unfit codes, texts with quotes,
// and a failing data service.
#include "queries/ReturnabilityCheck.h"

#include "dataservice/DataServiceClient.h"
#include "service/DataServiceFactory.h"
#include "support/TestDatabase.h"

#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <memory>

using namespace Returnability;
using Status = Result::Status;

namespace {

// Centres 0101 and 0102; stores 0201 and 0202 of class 0101, 0203 of no
// class, 0204 of a class whose code holds a quote; goods under category 10.
const QStringList kBaseData{
    "insert into tbbmda (f_bmbm,f_bmmc,f_bmlx,f_jb,f_mj,f_kzbz,f_bmflbm) values('01','配送中心','00',1,0,'0','')",
    "insert into tbbmda (f_bmbm,f_bmmc,f_bmlx,f_jb,f_mj,f_kzbz,f_bmflbm) values('0101','华东配送中心','00',2,1,'0','')",
    "insert into tbbmda (f_bmbm,f_bmmc,f_bmlx,f_jb,f_mj,f_kzbz,f_bmflbm) values('0102','华南配送中心','00',2,1,'0','')",
    "insert into tbbmda (f_bmbm,f_bmmc,f_bmlx,f_jb,f_mj,f_kzbz,f_bmflbm) values('02','连锁店','01',1,0,'0','')",
    "insert into tbbmda (f_bmbm,f_bmmc,f_bmlx,f_jb,f_mj,f_kzbz,f_bmflbm) values('0201','人民路店','01',2,1,'0','0101')",
    "insert into tbbmda (f_bmbm,f_bmmc,f_bmlx,f_jb,f_mj,f_kzbz,f_bmflbm) values('0202','解放路店','01',2,1,'0','0101')",
    "insert into tbbmda (f_bmbm,f_bmmc,f_bmlx,f_jb,f_mj,f_kzbz,f_bmflbm) values('0203','中山路店','01',2,1,'0','')",
    "insert into tbbmda (f_bmbm,f_bmmc,f_bmlx,f_jb,f_mj,f_kzbz,f_bmflbm) values('0204','建设路店','02',2,1,'0','O''K')",
    "insert into tbbmda (f_bmbm,f_bmmc,f_bmlx,f_jb,f_mj,f_kzbz,f_bmflbm) values('0701','一楼柜组','11',2,1,'0','')",
    "insert into tbbmflda (f_bmflbm,f_bmflmc,f_jb,f_mj) values('01','直营门店',1,0)",
    "insert into tbbmflda (f_bmflbm,f_bmflmc,f_jb,f_mj) values('0101','城区直营店',2,1)",
    "insert into tbbmflda (f_bmflbm,f_bmflmc,f_jb,f_mj) values('0102','郊县直营店',2,1)",
    "insert into tbbmflda (f_bmflbm,f_bmflmc,f_jb,f_mj) values('O''K','引号分类',2,1)",
    "insert into tbspda (f_spbm,f_spmc,f_jb,f_mj) values('10','食品',1,0)",
    "insert into tbspda (f_spbm,f_spmc,f_jb,f_mj) values('10010001','矿泉水',3,1)",
    "insert into tbspda (f_spbm,f_spmc,f_jb,f_mj) values('10010002','可乐',3,1)",
    "insert into tbspda (f_spbm,f_spmc,f_jb,f_mj) values('10010003','饼干',3,1)",
    "insert into tbspda (f_spbm,f_spmc,f_jb,f_mj) values('10010004','薯片',3,1)",
    "insert into tbspda (f_spbm,f_spmc,f_jb,f_mj) values('10010005','面包',3,1)",
};

// 10010001 at 0101: a store row (January), a class row (February) and an
// all-stores row (March). 10010002: returnable for all stores, but
// non-returnable at 0101. 10010003: a row at 0102 only. 10010004: a row of
// another class. 10010005: an all-stores row open at its end, and a row of
// the quoted class.
const QStringList kSettings{
    "insert into tbddzx_thsp (f_dcbm,f_bmlx,f_bmbm,f_spbm,f_qsrq,f_jsrq,f_bz) values('0101','1','0201','10010001','20250101','20250131','门店')",
    "insert into tbddzx_thsp (f_dcbm,f_bmlx,f_bmbm,f_spbm,f_qsrq,f_jsrq,f_bz) values('0101','0','0101','10010001','20250201','20250228','分类')",
    "insert into tbddzx_thsp (f_dcbm,f_bmlx,f_bmbm,f_spbm,f_qsrq,f_jsrq,f_bz) values('0101','2','','10010001','20250301','20250331','所有')",
    "insert into tbddzx_thsp (f_dcbm,f_bmlx,f_bmbm,f_spbm,f_qsrq,f_jsrq,f_bz) values('0101','2','','10010002','20250101','20251231','')",
    "insert into tbddzx_nothsp (f_dcbm,f_spbm) values('0101','10010002')",
    "insert into tbddzx_thsp (f_dcbm,f_bmlx,f_bmbm,f_spbm,f_qsrq,f_jsrq,f_bz) values('0102','2','','10010003','20250101','20251231','')",
    "insert into tbddzx_thsp (f_dcbm,f_bmlx,f_bmbm,f_spbm,f_qsrq,f_jsrq,f_bz) values('0101','0','0102','10010004','20250101','20251231','')",
    "insert into tbddzx_thsp (f_dcbm,f_bmlx,f_bmbm,f_spbm,f_qsrq,f_jsrq,f_bz) values('0101','2','','10010005','20250101','','')",
    "insert into tbddzx_thsp (f_dcbm,f_bmlx,f_bmbm,f_spbm,f_qsrq,f_jsrq,f_bz) values('0101','0','O''K','10010005','20240101','20240131','it''s')",
    "insert into tbddzx_thrq (f_dcbm,f_bmlx,f_bmbm,f_thrq) values('0101','1','0201','20250110')",
    "insert into tbddzx_thrq (f_dcbm,f_bmlx,f_bmbm,f_thrq) values('0101','0','0101','20250120')",
    "insert into tbddzx_thrq (f_dcbm,f_bmlx,f_bmbm,f_thrq) values('0102','0','0101','20250125')",
    "insert into tbddzx_thrq (f_dcbm,f_bmlx,f_bmbm,f_thrq) values('0101','0','0102','20250130')",
};

// All tests share one database and one client as static members, built once per suite. A test that
// adds rows must remove them again so the other cases keep their data.
class ReturnabilityCheckTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Without a test engine nothing is built. SetUp then skips every test, so the null
        // database and client are never used.
        if (!TestEngineUnavailable().isEmpty())
            return;
        database = std::make_unique<TestDatabase>("returnability");
        DataServiceOptions options;
        options.databaseUrl = database->url();
        // Fixing the service's today gives a question without a date a known day, which
        // WithoutADateTheServicesTodayCounts relies on.
        options.today = "20250115";
        options.initialise = DatabaseInitialisation{"001", "管理员"};
        QString error;
        // The open fails with the reason written into error. The local reference is released once
        // the client has been made from it, and the tests use only the client afterwards.
        HalvaneMIS_TLB::ICoorDisp *service = OpenDataService(options, &error);
        ASSERT_TRUE(service) << error.toStdString();
        client = std::make_unique<DataServiceClient>(service);
        service->Release();
        QSqlQuery query(database->connection());
        // Base data and settings are inserted straight through SQL. If a statement fails, its text
        // and the database error are printed.
        for (const QString &statement : kBaseData + kSettings)
            ASSERT_TRUE(query.exec(statement)) << statement.toStdString() << ": " << query.lastError().text().toStdString();
    }

    static void TearDownTestSuite()
    {
        // The client is reset before the database, so it goes while the database it reaches still
        // exists.
        client.reset();
        database.reset();
    }

    void SetUp() override { SKIP_WITHOUT_TEST_ENGINE(); }

    static Result check(const QString &store, const QString &goods, const QString &centre, const QString &date = {})
    {
        // The fifth member of Question is left empty. An empty date asks for the service's today.
        return Check(*client, Question{store, goods, centre, date, QString()});
    }

    static int count(const QString &statement)
    {
        QSqlQuery query(database->connection());
        // The test fails if the statement fails or returns no row. The count is read from the
        // first column of the first row.
        EXPECT_TRUE(query.exec(statement) && query.next()) << statement.toStdString();
        return query.value(0).toInt();
    }

    static inline std::unique_ptr<TestDatabase> database;
    static inline std::unique_ptr<DataServiceClient> client;
};

} // namespace

// Precedence runs from a non-returnable row, to a store row, to a class row, to an all-stores row.
// The most specific row decides even when the date falls outside its window and a less specific
// window covers it. For example, store 0201 on a day inside the class row's window is still
// decided by its store row and is not returnable. Windows include both their first and last day.
TEST_F(ReturnabilityCheckTest, TheMostSpecificRowDecidesWithinItsInclusiveWindow)
{
    const struct {
        const char *name;
        const char *store, *goods, *centre, *date;
        bool returnable;
        DecidedBy decidedBy;
        // from identifies which row decided. It is empty when no row decided, or when the
        // non-returnable row decided, since that row has no window.
        const char *from; // of the deciding row
    } cases[] = {
        {"store row, inside", "0201", "10010001", "0101", "20250115", true, DecidedBy::StoreRow, "20250101"},
        {"store row, first day", "0201", "10010001", "0101", "20250101", true, DecidedBy::StoreRow, "20250101"},
        {"store row, last day", "0201", "10010001", "0101", "20250131", true, DecidedBy::StoreRow, "20250101"},
        {"store row, the day before", "0201", "10010001", "0101", "20241231", false, DecidedBy::StoreRow, "20250101"},
        {"store row, the day after", "0201", "10010001", "0101", "20250201", false, DecidedBy::StoreRow, "20250101"},
        {"store row overrides the class row's window", "0201", "10010001", "0101", "20250215", false, DecidedBy::StoreRow, "20250101"},
        {"store row overrides the all-stores window", "0201", "10010001", "0101", "20250315", false, DecidedBy::StoreRow, "20250101"},
        {"class row, inside", "0202", "10010001", "0101", "20250215", true, DecidedBy::ClassRow, "20250201"},
        {"class row, first day", "0202", "10010001", "0101", "20250201", true, DecidedBy::ClassRow, "20250201"},
        {"class row, last day", "0202", "10010001", "0101", "20250228", true, DecidedBy::ClassRow, "20250201"},
        {"class row, the day after", "0202", "10010001", "0101", "20250301", false, DecidedBy::ClassRow, "20250201"},
        {"class row beats all stores", "0202", "10010001", "0101", "20250315", false, DecidedBy::ClassRow, "20250201"},
        {"no class: all-stores row", "0203", "10010001", "0101", "20250315", true, DecidedBy::AllStoresRow, "20250301"},
        {"all-stores row, the day before", "0203", "10010001", "0101", "20250228", false, DecidedBy::AllStoresRow, "20250301"},
        {"all-stores row, last day", "0203", "10010001", "0101", "20250331", true, DecidedBy::AllStoresRow, "20250301"},
        {"non-returnable beats a returnable row", "0201", "10010002", "0101", "20250601", false, DecidedBy::NonReturnable, ""},
        {"a row of another centre does not count", "0201", "10010003", "0101", "20250601", false, DecidedBy::NoSetting, ""},
        {"the row at its own centre", "0201", "10010003", "0102", "20250601", true, DecidedBy::AllStoresRow, "20250101"},
        {"a row of another class does not count", "0201", "10010004", "0101", "20250601", false, DecidedBy::NoSetting, ""},
        {"an open end", "0201", "10010005", "0101", "20991231", true, DecidedBy::AllStoresRow, "20250101"},
        {"an open end still has its start", "0201", "10010005", "0101", "20241231", false, DecidedBy::AllStoresRow, "20250101"},
        {"a class code with a quote", "0204", "10010005", "0101", "20240115", true, DecidedBy::ClassRow, "20240101"},
    };
    // For each case the answer must be Answered and echo the asked date. It must carry a setting
    // unless NoSetting decided, and its JSON and explanation must agree with the table.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Result result = check(c.store, c.goods, c.centre, c.date);
        ASSERT_EQ(result.status, Status::Answered) << result.message.toStdString();
        const Answer &a = result.answer;
        EXPECT_EQ(a.returnable, c.returnable);
        // The values are compared through DecidedByName, so a mismatch prints as readable names.
        EXPECT_EQ(DecidedByName(a.decidedBy), DecidedByName(c.decidedBy));
        EXPECT_EQ(a.date, c.date);
        EXPECT_EQ(a.setting.has_value(), c.decidedBy != DecidedBy::NoSetting);
        if (a.setting) {
            EXPECT_EQ(a.setting->from, c.from);
            EXPECT_EQ(a.setting->centre, c.centre);
            EXPECT_EQ(a.setting->goods, c.goods);
        }
        const QJsonObject json = a.toJson();
        EXPECT_EQ(json["returnable"].toBool(), c.returnable);
        EXPECT_EQ(json["decidedBy"].toString(), DecidedByName(c.decidedBy));
        EXPECT_TRUE(a.explanation().startsWith(c.returnable ? "可退货：" : "不可退货：")) << a.explanation().toStdString();
    }
}

TEST_F(ReturnabilityCheckTest, TheDecidingRowIsReportedWhole)
{
    // The store row comes back with its type, department and name, end day and remark. The store's
    // class, the centre and the goods are named from their own tables.
    const Answer store = check("0201", "10010001", "0101", "20250115").answer;
    ASSERT_TRUE(store.setting);
    EXPECT_EQ(store.setting->type, "1");
    EXPECT_EQ(store.setting->department, "0201");
    EXPECT_EQ(store.setting->departmentName, "人民路店");
    EXPECT_EQ(store.setting->to, "20250131");
    EXPECT_EQ(store.setting->remark, "门店");
    EXPECT_EQ(store.storeClass.code, "0101");
    EXPECT_EQ(store.storeClass.name, "城区直营店");
    EXPECT_EQ(store.centre.name, "华东配送中心");
    EXPECT_EQ(store.goods.name, "矿泉水");

    const Answer byClass = check("0202", "10010001", "0101", "20250215").answer;
    ASSERT_TRUE(byClass.setting);
    EXPECT_EQ(byClass.setting->type, "0");
    EXPECT_EQ(byClass.setting->department, "0101");
    EXPECT_EQ(byClass.setting->departmentName, "城区直营店");
    EXPECT_TRUE(byClass.explanation().contains("0101 城区直营店")) << byClass.explanation().toStdString();

    // The class code and remark that were stored with doubled quotes read back with a single quote
    // each.
    const Answer quoted = check("0204", "10010005", "0101", "20240115").answer;
    ASSERT_TRUE(quoted.setting);
    EXPECT_EQ(quoted.setting->department, "O'K");
    EXPECT_EQ(quoted.setting->remark, "it's");

    // With no setting, the JSON setting is null and the explanation says "无设置".
    const QJsonObject noSetting = check("0201", "10010004", "0101", "20250601").answer.toJson();
    EXPECT_TRUE(noSetting["setting"].isNull());
    EXPECT_TRUE(noSetting["explanation"].toString().contains("无设置"));

    // The non-returnable row carries its centre and goods, and the explanation says "非退货商品".
    const QJsonObject nonReturnable = check("0201", "10010002", "0101", "20250601").answer.toJson();
    EXPECT_EQ(nonReturnable["setting"].toObject()["centre"].toString(), "0101");
    EXPECT_EQ(nonReturnable["setting"].toObject()["goods"].toString(), "10010002");
    EXPECT_TRUE(nonReturnable["explanation"].toString().contains("非退货商品"));
}

TEST_F(ReturnabilityCheckTest, TheReturnDayIsTheStoresOwnElseItsClasss)
{
    // The store's own return-day row (type "1") comes before its class's row (type "0"). Only rows
    // of the asked centre count, and a store with no class and no row gets none.
    const struct {
        const char *store, *centre;
        const char *day; // "" for none
        const char *type;
    } cases[] = {
        {"0201", "0101", "20250110", "1"}, // its own row beats its class's
        {"0202", "0101", "20250120", "0"}, // its class's
        {"0203", "0101", "", ""},          // no class, no row
        {"0201", "0102", "20250125", "0"}, // another centre: that centre's rows only
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.store) + "@" + c.centre);
        const Result result = check(c.store, "10010001", c.centre, "20250115");
        ASSERT_EQ(result.status, Status::Answered) << result.message.toStdString();
        const auto &day = result.answer.returnDay;
        // An empty day text in the table means no return day is expected.
        EXPECT_EQ(day.has_value(), *c.day != 0);
        if (day) {
            EXPECT_EQ(day->date, c.day);
            EXPECT_EQ(day->type, c.type);
        }
        EXPECT_EQ(result.answer.toJson()["returnDay"].isNull(), *c.day == 0);
    }
}

TEST_F(ReturnabilityCheckTest, WithoutADateTheServicesTodayCounts)
{
    // Without a date the service's fixed today is used. That day lies inside store 0201's row
    // window, so the goods are returnable.
    const Result result = check("0201", "10010001", "0101");
    ASSERT_EQ(result.status, Status::Answered) << result.message.toStdString();
    EXPECT_EQ(result.answer.date, "20250115");
    EXPECT_TRUE(result.answer.returnable);
}

TEST_F(ReturnabilityCheckTest, UnknownOrUnfitCodesAreRefusedWithAReason)
{
    // Codes are refused when they are unknown, of the wrong department type, not at the lowest
    // level, or a goods category. Dates are refused when impossible, short or written with dashes.
    // When several codes are unknown, the reasons are joined with "；" in store, goods, centre
    // order.
    const struct {
        const char *store, *goods, *centre, *date;
        const char *reason;
    } cases[] = {
        {"9999", "10010001", "0101", "20250115", "门店 9999 不存在"},
        {"0201", "99999999", "0101", "20250115", "商品 99999999 不存在"},
        {"0201", "10010001", "0199", "20250115", "配送中心 0199 不存在"},
        {"0101", "10010001", "0101", "20250115", "不是门店"},        // a centre asked as a store
        {"0701", "10010001", "0101", "20250115", "不是门店"},        // a counter group
        {"02", "10010001", "0101", "20250115", "不是末级部门"},      // a group of stores
        {"0201", "10", "0101", "20250115", "是商品分类"},            // a goods category
        {"0201", "10010001", "0201", "20250115", "不是配送中心"},    // a store asked as a centre
        {"0201", "10010001", "01", "20250115", "不是末级部门"},
        {"0201", "10010001", "0101", "20250230", "不是有效的日期"},
        {"0201", "10010001", "0101", "2025011", "不是有效的日期"},
        {"0201", "10010001", "0101", "2025-01-15", "不是有效的日期"},
        {"", "10010001", "0101", "20250115", "没有给出门店编码"},
        {"9999", "99999999", "0199", "20250115", "门店 9999 不存在；商品 99999999 不存在；配送中心 0199 不存在"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reason);
        const Result result = check(c.store, c.goods, c.centre, c.date);
        EXPECT_EQ(result.status, Status::Refused);
        EXPECT_TRUE(result.message.contains(QString::fromUtf8(c.reason))) << result.message.toStdString();
    }
}

TEST_F(ReturnabilityCheckTest, HostileTextFindsNothingAndChangesNoStatement)
{
    // The settings count is read before and after, so it shows that no text reached the database
    // as a separate statement.
    const int settingsBefore = count("select count(*) from tbddzx_thsp");
    // Each text holding quotes or SQL fragments is treated as one literal code. It finds no store
    // and is refused as unknown, not reported as a failed statement.
    for (const QString &store : {QStringLiteral("0201' or '1'='1"), QStringLiteral("0201'; delete from tbddzx_thsp; --"),
                                 QStringLiteral("x') or ('1'='1")}) {
        SCOPED_TRACE(store.toStdString());
        const Result result = check(store, "10010001", "0101", "20250115");
        EXPECT_EQ(result.status, Status::Refused) << "an unknown store, not a broken statement: " << result.message.toStdString();
        EXPECT_TRUE(result.message.contains("不存在")) << result.message.toStdString();
    }
    EXPECT_EQ(check("0201", "10010001' or f_spbm<>'", "0101", "20250115").status, Status::Refused);
    EXPECT_EQ(check("0201", "10010001", "0101' or '1'='1", "20250115").status, Status::Refused);
    EXPECT_EQ(count("select count(*) from tbddzx_thsp"), settingsBefore);

    // A text no statement can carry is refused before anything is sent.
    const Result nul = check(QStringLiteral("02") + QChar(0) + QStringLiteral("01"), "10010001", "0101", "20250115");
    // The NUL text is answered with Refused and a reason, not with Failed.
    EXPECT_EQ(nul.status, Status::Refused);
    EXPECT_TRUE(nul.message.contains("不能用于查询")) << nul.message.toStdString();

    // Every text reaches the statements quoted.
    const QString statement = SettingsStatement("a'b", "c'd", "e'f", "g'h");
    for (const char *quoted : {"'a''b'", "'c''d'", "'e''f'", "'g''h'"})
        EXPECT_TRUE(statement.contains(quoted)) << quoted;
    EXPECT_TRUE(DepartmentsStatement("a'b", "c").contains("'a''b'"));
    EXPECT_TRUE(GoodsStatement("a'b").endsWith("'a''b'"));
}

TEST_F(ReturnabilityCheckTest, AStoreWithoutAClassMatchesNoClassRowWithAnEmptyCode)
{
    // A class row stored with an empty code must not apply to every store
    // without a class.
    QSqlQuery query(database->connection());
    // A class row with an empty code is inserted for goods that otherwise have a row only at
    // another centre.
    ASSERT_TRUE(query.exec("insert into tbddzx_thsp (f_dcbm,f_bmlx,f_bmbm,f_spbm,f_qsrq,f_jsrq,f_bz) "
                           "values('0101','0','','10010003','20250101','20251231','')"));
    const Result result = check("0203", "10010003", "0101", "20250601");
    // The row is deleted before the ASSERTs, so a failing check cannot leave it behind for the
    // other tests.
    ASSERT_TRUE(query.exec("delete from tbddzx_thsp where f_dcbm='0101' and f_spbm='10010003'"));
    ASSERT_EQ(result.status, Status::Answered) << result.message.toStdString();
    EXPECT_EQ(result.answer.decidedBy, DecidedBy::NoSetting);
    // With an empty class code, the settings statement has no class-row clause at all.
    EXPECT_FALSE(SettingsStatement("0203", "", "10010003", "0101").contains("f_bmlx='0'"));
}

TEST(ReturnabilityCheckFailure, AFailingDataServiceIsReportedNotAnswered)
{
    SKIP_WITHOUT_TEST_ENGINE();
    // A separate database keeps the dropped table away from the shared suite's data.
    const TestDatabase database("returnability_broken");
    DataServiceOptions options;
    options.databaseUrl = database.url();
    options.today = "20250115";
    options.initialise = DatabaseInitialisation{"001", "管理员"};
    QString error;
    HalvaneMIS_TLB::ICoorDisp *service = OpenDataService(options, &error);
    ASSERT_TRUE(service) << error.toStdString();
    const DataServiceClient client(service);
    service->Release();
    QSqlQuery query(database.connection());
    for (const QString &statement : kBaseData)
        ASSERT_TRUE(query.exec(statement)) << statement.toStdString();
    // Only base data is loaded, then the return-day table is dropped. The check must end as Failed
    // with a message, neither Answered nor Refused.
    ASSERT_TRUE(query.exec("drop table tbddzx_thrq"));
    const Result result = Check(client, Question{"0201", "10010001", "0101", "20250115", QString()});
    EXPECT_EQ(result.status, Status::Failed);
    EXPECT_FALSE(result.message.isEmpty());
}
