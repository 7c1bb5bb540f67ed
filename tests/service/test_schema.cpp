// Schema creation on real databases (SQLite or PostgreSQL, as the run asks): every table and month table, a second
// opening that changes nothing, an older database completed without losing
// anything, the month tables across a year boundary and at a month turn, and
// the keys that protect the data.
#include "ServiceTestSupport.h"

#include "service/MonthRange.h"
#include "service/SchemaModel.h"
#include "service/SqlDialect.h"

#include <QSqlError>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Tables without a month in their name; each must exist after a new database is opened.
const QStringList kBaseTables{"tbbmda",        "tbbmflda",    "tbspda",     "tbsptm",      "tbzmda", "tbSysMsg",
                              "tbzyda",        "tbgysda",     "tbgysdz",    "tbddzx_nothsp", "tbddzx_thsp",
                              "tbddzx_thrq",   "tbgbscjl"};
// Month tables are named tb, the month, then one of these suffixes (tb202501_ddzx_thszdzb, for
// instance); monthsWith is compared with lists of months for one suffix.
const QStringList kMonthSuffixes{"_ckslyhj", "_ddzx_thszdzb", "_ddzx_thszdcb"};

// With go-live 202411 and today 20250215, each month table exists for 202411, 202412, 202501 and
// 202502, crossing the year. tbSysMsg holds exactly two rows, qyny for the go-live month and dqny
// for today's month.
TEST(Schema, NewDatabaseHasEveryTableAndTheMonthTablesAcrossTheYearBoundary)
{
    SKIP_WITHOUT_TEST_ENGINE();
    const TestDatabase database("new");
    ServicePtr service = OpenService(TestOptions(database.url(), "20250215", "202411"));
    ASSERT_TRUE(service);
    Inspector db(database);
    for (const QString &table : kBaseTables)
        EXPECT_TRUE(db.hasTable(table)) << table.toStdString();
    for (const QString &suffix : kMonthSuffixes)
        EXPECT_EQ(db.monthsWith(suffix), QStringList({"202411", "202412", "202501", "202502"})) << suffix.toStdString();
    EXPECT_EQ(db.rows("select f_Csmc||'='||f_csz from tbSysMsg order by f_Csmc"),
              QStringList({"dqny=202502", "qyny=202411"}));
}

// No go-live month is passed, so today 20250110 gives qyny 202401, twelve months back from 202501,
// and month tables run from 202401 to 202501.
TEST(Schema, GoLiveMonthDefaultsToTwelveMonthsBack)
{
    SKIP_WITHOUT_TEST_ENGINE();
    const TestDatabase database("default");
    ServicePtr service = OpenService(TestOptions(database.url(), "20250110"));
    Inspector db(database);
    EXPECT_EQ(db.scalar("select f_csz from tbSysMsg where f_Csmc='qyny'").toString(), "202401");
    EXPECT_EQ(db.monthsWith("_ddzx_thszdcb"), MonthsFromTo("202401", "202501"));
}

// Rows go into a base table and a month table first, so the dump comparison also covers data and
// not just empty tables.
TEST(Schema, OpeningTwiceChangesNothing)
{
    SKIP_WITHOUT_TEST_ENGINE();
    const TestDatabase database("twice");
    const DataServiceOptions options = TestOptions(database.url(), "20250215", "202412");
    {
        ServicePtr service = OpenService(options);
        ASSERT_TRUE(service);
        ExpectBatch(ClientOf(service),
                    {"insert into tbbmda (f_bmbm,f_bmmc,f_bmlx,f_jb,f_mj) values('0101','华东配送中心','00',1,1)",
                     "insert into tb202501_ddzx_thszdzb (f_zdrq,f_djh,f_zdrbm,f_zdrmc,f_thlb) values('20250105','0000000001','001','管理员','0')"});
    }
    // The first service and the Inspector live in their own blocks, so they end before the dump
    // and before the second opening.
    QString before;
    {
        Inspector db(database);
        before = db.dump();
    }
    ServicePtr again = OpenService(options);
    ASSERT_TRUE(again);
    Inspector db(database);
    EXPECT_EQ(db.dump(), before);
}

// The tables are built by hand in an older, narrower shape, with a table of the test's own
// (tbmine) that the service does not know.
TEST(Schema, AnOlderDatabaseIsCompletedWithoutLosingAnything)
{
    SKIP_WITHOUT_TEST_ENGINE();
    const TestDatabase database("older");
    {
        Inspector db(database);
        QSqlQuery q(db.db());
        ASSERT_TRUE(q.exec("create table tbspda (f_spbm varchar(15) primary key, f_spmc varchar(60))"));
        ASSERT_TRUE(q.exec("insert into tbspda values('10010001','矿泉水')"));
        ASSERT_TRUE(q.exec("create table tbSysMsg (f_Csmc varchar(40) primary key, f_csz varchar(100))"));
        ASSERT_TRUE(q.exec("insert into tbSysMsg values('qyny','202412')"));
        ASSERT_TRUE(q.exec("create table tbmine (a integer)"));
        ASSERT_TRUE(q.exec("insert into tbmine values(7)"));
        // Operators from before passwords were kept.
        ASSERT_TRUE(q.exec("create table tbzyda (f_zybm varchar(10) primary key, f_zymc varchar(20))"));
        ASSERT_TRUE(q.exec("insert into tbzyda values('001','管理员')"));
    }
    // The go-live option 202301 is passed on purpose; the stored qyny of 202412 must win over it.
    ServicePtr service = OpenService(TestOptions(database.url(), "20250110", "202301"));
    ASSERT_TRUE(service);
    Inspector db(database);
    // The row shows the added columns with their defaults: f_ggxh empty and f_xsdj 0, while the
    // old code and name stay.
    EXPECT_EQ(db.rows("select f_spbm, f_spmc, f_ggxh, f_xsdj from tbspda"), QStringList({"10010001|矿泉水||0"}));
    // Only the stored qyny row is there afterwards; opening adds no other parameter row to this
    // older database.
    EXPECT_EQ(db.rows("select f_Csmc||'='||f_csz from tbSysMsg"), QStringList({"qyny=202412"}));
    EXPECT_EQ(db.scalar("select a from tbmine").toInt(), 7);
    // The operator keeps code and name and has no password yet; the trace table is there.
    EXPECT_EQ(db.rows("select f_zybm, f_zymc, coalesce(f_mmhash,''), coalesce(f_ty,''), coalesce(f_dlm,'') from tbzyda"),
              QStringList({"001|管理员|||"}));
    EXPECT_TRUE(db.hasTable("tbgbscjl"));
    // Months follow the database's own go-live month, not the option for new databases.
    EXPECT_EQ(db.monthsWith("_ddzx_thszdzb"), QStringList({"202412", "202501"}));
    EXPECT_TRUE(db.hasTable("tbddzx_thsp"));
}

// A database brought up to an older description of the schema (another
// fingerprint) is completed once: an index it lacks is added.
TEST(Schema, ADatabaseOfAnOlderSchemaIsCompletedOnce)
{
    // Dropping an index and overwriting the stored version makes the second opening see another
    // fingerprint and run the completion again.
    SKIP_WITHOUT_TEST_ENGINE();
    const TestDatabase database("fingerprint");
    const DataServiceOptions options = TestOptions(database.url(), "20250215", "202412");
    ASSERT_TRUE(OpenService(options));
    {
        QSqlQuery q(database.connection());
        ASSERT_TRUE(q.exec("drop index ix_tbspda_f_spmc"));
        ASSERT_TRUE(q.exec(QStringLiteral("update %1 set f_version='older'").arg(kSchemaVersionTable)));
    }
    database.disconnect();
    ASSERT_TRUE(OpenService(options));
    EXPECT_TRUE(database.indexes().contains("ix_tbspda_f_spmc"));
    // After completion the stored version is the current SchemaFingerprint(), so a later opening
    // would not complete again.
    EXPECT_EQ(Inspector(database).scalar(QStringLiteral("select f_version from %1").arg(kSchemaVersionTable)).toString(),
              SchemaFingerprint());
}

// Another workstation starts while a save is under way (its transaction
// open, rows written to a live table and a bill table): the start neither
// waits for the save nor makes it fail, on a database that lacks nothing.
TEST(Schema, StartingWhileASaveIsUnderWayNeitherWaitsForItNorBreaksIt)
{
    SKIP_WITHOUT_TEST_ENGINE();
    const TestDatabase database("busy");
    const DataServiceOptions options = TestOptions(database.url(), "20250215", "202412");
    ASSERT_TRUE(OpenService(options));
    QSqlDatabase saver = database.newConnection("saver");
    {
        QSqlQuery save(saver);
        // On SQLite, begin immediate takes the write lock at once, so the starting service meets a
        // held write lock rather than a deferred transaction; PostgreSQL uses a plain begin.
        ASSERT_TRUE(save.exec(database.engine() == TestEngine::Sqlite ? "begin immediate" : "begin"));
        ASSERT_TRUE(save.exec("insert into tb202502_ddzx_thszdzb (f_zdrq,f_djh,f_zdrbm,f_zdrmc,f_thlb) "
                              "values('20250215','0000000001','001','管理员','0')"));
        ASSERT_TRUE(save.exec("insert into tbddzx_nothsp (f_dcbm,f_spbm) values('0101','10010001')"));

        std::atomic<bool> finished{false};
        bool opened = false;
        // The opening runs on its own thread because this thread holds the open transaction and
        // must still commit it.
        std::thread starter([&] {
            opened = bool(OpenService(options));
            finished = true;
        });
        // Polls for up to 1000 times 10 ms, ten seconds, while the transaction is still open; a
        // start that waits for the lock leaves finished false and fails the next check.
        for (int i = 0; i < 1000 && !finished; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(finished.load()) << "the start waited for the save";
        // The commit after the start proves the start did not break the save.
        EXPECT_TRUE(save.exec("commit")) << save.lastError().text().toStdString();
        starter.join();
        EXPECT_TRUE(opened);
    }
    // The handle is closed and emptied first, because removeDatabase expects no QSqlDatabase copy
    // of that connection to remain.
    saver.close();
    saver = QSqlDatabase();
    QSqlDatabase::removeDatabase("saver");
    // The saved row survived the concurrent start.
    EXPECT_EQ(Inspector(database).rows("select f_dcbm||'/'||f_spbm from tbddzx_nothsp"), QStringList({"0101/10010001"}));
}

// Opening at 20241231 makes month tables only up to 202412; pinning 20250101 moves the date across
// the turn without reopening.
TEST(Schema, TheNewMonthsTablesAppearBeforeTheFirstStatementThatNeedsThem)
{
    SKIP_WITHOUT_TEST_ENGINE();
    const TestDatabase database("turn");
    ServicePtr service = OpenService(TestOptions(database.url(), "20241231", "202411"));
    ASSERT_TRUE(service);
    EXPECT_EQ(Inspector(database).monthsWith("_ddzx_thszdzb"), QStringList({"202411", "202412"}));
    ASSERT_TRUE(service->pinDate("20250101"));
    const DataServiceClient client = ClientOf(service);
    QString month;
    ASSERT_TRUE(client.GetCurrentYearMonth(&month));
    EXPECT_EQ(month, "202501");
    // The query names tb202501 directly, so it succeeds only if the table was made before the
    // statement ran. An empty table gives one row with a null Max.
    const ClientDataSet next = Query(client, "select Max(f_djh) f_Djh from tb202501_ddzx_thszdzb ");
    ASSERT_EQ(next.recordCount(), 1);
    // The alias f_Djh is read back as f_djh.
    EXPECT_TRUE(next.value(1, "f_djh").isNull());

    // A batch is the first statement after the next turn.
    ASSERT_TRUE(service->pinDate("20250201"));
    QString error;
    EXPECT_TRUE(client.ExecuteBatch({" insert into tb202502_ddzx_thszdcb  (f_djh,f_dnxh) values('0000000001',1)"}, &error))
        << error.toStdString();
    Inspector db(database);
    // The batch that turned into 202502 also brought 202501, and every suffix has both months.
    for (const QString &suffix : kMonthSuffixes)
        EXPECT_EQ(db.monthsWith(suffix), QStringList({"202411", "202412", "202501", "202502"})) << suffix.toStdString();
}

// Several workstations starting on a new database at once: each creates what
// is missing under the others' feet; none may fail, and the start parameters
// are written once.
TEST(Schema, ServicesOpeningANewDatabaseAtOnceAllSucceed)
{
    SKIP_WITHOUT_TEST_ENGINE();
    const TestDatabase database("together");
    // Each thread counts itself ready, then spins until all six are, so the openings overlap as
    // much as possible.
    constexpr int kServices = 6;
    std::atomic<int> ready{0};
    std::vector<QString> errors(kServices);
    std::vector<std::thread> threads;
    for (int i = 0; i < kServices; ++i)
        threads.emplace_back([&, i] {
            ++ready;
            while (ready.load() < kServices)
                std::this_thread::yield();
            QString error;
            // The service is released at once; only success or the error text is kept.
            HalvaneMIS_TLB::ICoorDisp *service = OpenDataService(TestOptions(database.url(), "20250215", "202301"), &error);
            if (service)
                service->Release();
            else
                errors[i] = error.isEmpty() ? QStringLiteral("failed without a reason") : error;
        });
    for (std::thread &t : threads)
        t.join();
    for (int i = 0; i < kServices; ++i)
        EXPECT_TRUE(errors[i].isEmpty()) << "service " << i << ": " << errors[i].toStdString();
    Inspector db(database);
    // One qyny and one dqny row means the start parameters were written once despite six openings.
    EXPECT_EQ(db.rows("select f_Csmc||'='||f_csz from tbSysMsg order by f_Csmc"), QStringList({"dqny=202502", "qyny=202301"}));
    EXPECT_EQ(db.monthsWith("_ddzx_thszdcb"), MonthsFromTo("202301", "202502"));
}

struct KeyCase {
    const char *name;
    // Each case runs as one batch; only its last statement is expected to break a key.
    QStringList statements; // the last one must break a key
};

TEST(Schema, KeysRefuseDuplicatesThatWouldCorruptTheData)
{
    SKIP_WITHOUT_TEST_ENGINE();
    const TestDatabase database("keys");
    ServicePtr service = OpenService(TestOptions(database.url(), "20250215", "202501"));
    const DataServiceClient client = ClientOf(service);
    const QString master = "insert into tb202502_ddzx_thszdzb (f_zdrq,f_djh,f_zdrbm,f_zdrmc,f_thlb) values('20250201','0000000001','001','甲','0')";
    // The first case inserts master twice, so if a failed batch kept its earlier rows, the later
    // batch that inserts master again would fail too.
    const QList<KeyCase> cases{
        {"bill number twice in one month", {master, master}},
        {"line number twice in one bill",
         {"insert into tb202502_ddzx_thszdcb (f_djh,f_dnxh) values('0000000001',1)",
          "insert into tb202502_ddzx_thszdcb (f_djh,f_dnxh) values('0000000001',1)"}},
        {"non-returnable goods twice", {"insert into tbddzx_nothsp values('0101','1001')", "insert into tbddzx_nothsp values('0101','1001')"}},
        {"returnable goods twice",
         {"insert into tbddzx_thsp (f_dcbm,f_bmlx,f_bmbm,f_spbm) values('0101','2','','1001')",
          "insert into tbddzx_thsp (f_dcbm,f_bmlx,f_bmbm,f_spbm) values('0101','2','','1001')"}},
        {"return date twice",
         {"insert into tbddzx_thrq values('0101','1','0201','20250301')", "insert into tbddzx_thrq values('0101','1','0201','20250302')"}},
    };
    for (const KeyCase &c : cases) {
        QString error;
        EXPECT_FALSE(client.ExecuteBatch(c.statements, &error)) << c.name;
        EXPECT_TRUE(error.contains(OnPostgres() ? "duplicate key value violates unique constraint" : "UNIQUE constraint failed"))
            << c.name << ": " << error.toStdString();
    }
    // The same bill number in another month, and keys that differ in one part, are fine.
    QString error;
    // Passes only because the failing batches left nothing behind. It also shows the same bill
    // number is allowed in another month, and two rows differing only in f_bmlx are allowed.
    EXPECT_TRUE(client.ExecuteBatch(
        {master, QString(master).replace("tb202502", "tb202501"),
         "insert into tbddzx_thsp (f_dcbm,f_bmlx,f_bmbm,f_spbm) values('0101','2','','1001')",
         "insert into tbddzx_thsp (f_dcbm,f_bmlx,f_bmbm,f_spbm) values('0101','1','','1001')"},
        &error))
        << error.toStdString();
    Inspector db(database);
    // Builds "table(columns)" strings from each engine's catalogue; on PostgreSQL the regular
    // expression keeps the text inside the index definition's parentheses.
    const QStringList indexed = db.rows(
        OnPostgres() ? "select tablename||'('||regexp_replace(indexdef,'.*\\((.*)\\)','\\1')||')'"
                       " from pg_indexes where tablename like 'tb202502%'"
                     : "select m.tbl_name||'('||(select group_concat(name) from pragma_index_info(m.name))||')'"
                       " from sqlite_master m where m.type='index' and m.tbl_name like 'tb202502%'");
    // Only containment is checked, so the key indexes and any others may appear as well.
    for (const char *expected : {"tb202502_ddzx_thszdzb(f_zdrq)", "tb202502_ddzx_thszdzb(f_djh)",
                                 "tb202502_ddzx_thszdcb(f_spbm)", "tb202502_ckslyhj(f_spbm)"})
        EXPECT_TRUE(indexed.contains(expected)) << expected << "\n" << indexed.join('\n').toStdString();
}

TEST(Schema, OneDescriptionGivesTheDdlOfEachEngine)
{
    // The month table is described once under the 000000 month; nameFor puts a real month in its
    // place.
    const TableSchema *thsp = SchemaTable("tbddzx_thsp");
    const TableSchema *stock = SchemaTable("tb000000_ckslyhj");
    ASSERT_TRUE(thsp && stock);
    EXPECT_EQ(stock->nameFor("202501"), "tb202501_ckslyhj");
    // Both dialects must give the same create statement start, composite primary key, column text
    // and a separate index statement.
    for (const auto &dialect : {MakeSqliteDialect(), MakePostgresDialect()}) {
        const QStringList ddl = dialect->createTable(*stock, stock->nameFor("202501"));
        ASSERT_FALSE(ddl.isEmpty());
        EXPECT_TRUE(ddl.first().startsWith("create table if not exists tb202501_ckslyhj ("));
        EXPECT_TRUE(ddl.first().contains("primary key (f_ckbm,f_spbm)"));
        EXPECT_TRUE(ddl.first().contains("f_ckbm varchar(12) default '' not null"));
        EXPECT_TRUE(ddl.contains("create index if not exists ix_tb202501_ckslyhj_f_spbm on tb202501_ckslyhj (f_spbm)"));
    }
    // Floating columns are the one difference checked: real on SQLite, double precision on
    // PostgreSQL.
    EXPECT_TRUE(MakeSqliteDialect()->createTable(*stock, "t").first().contains("f_qcsl real default 0"));
    EXPECT_TRUE(MakePostgresDialect()->createTable(*stock, "t").first().contains("f_qcsl double precision default 0"));
    // The lookup ignores letter case (F_SPMC gives 60), and f_dnxh gives 0.
    EXPECT_EQ(SchemaTextSize("F_SPMC"), 60);
    EXPECT_EQ(SchemaTextSize("f_dnxh"), 0);
}

} // namespace

// The schema's columns, in order, must equal the column constants the bill statements write, for
// the three setting tables and for the master and detail tables of the 000000 month.
TEST(SchemaModel, TablesHaveTheColumnsTheBillStatementsWrite)
{
    using namespace ReturnSchema;
    const struct {
        QString table;
        const char *columns;
    } cases[] = {
        {QLatin1String(kNonReturnableTable), kNonReturnableColumns},
        {QLatin1String(kReturnableTable), kReturnableColumns},
        {QLatin1String(kReturnDateTable), kReturnDateColumns},
        {BillMasterTable(QStringLiteral("000000")), kBillMasterColumns},
        {BillDetailTable(QStringLiteral("000000")), kBillDetailColumns},
    };
    for (const auto &c : cases) {
        const TableSchema *table = SchemaTable(c.table);
        ASSERT_NE(table, nullptr) << c.table.toStdString();
        QStringList names;
        for (const ColumnSchema &column : table->columns)
            names.append(column.name);
        EXPECT_EQ(names, Columns(c.columns)) << c.table.toStdString();
    }
}
