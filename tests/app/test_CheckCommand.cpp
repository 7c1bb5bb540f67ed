// `goodsback check` through the real program, on the run's engine: the answer
// as text and as JSON, the exit codes of an answer (0), a refusal (1) and a
// bad command line or a data service that cannot be opened (2), and the few
// read-only queries it sends. A query that fails once the service is open is
// tested on the answer itself (tests/queries).
#include "CommandRun.h"
#include "service/DataServiceFactory.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// The seed rows that the answers below are checked against. Goods 10010001 has a setting row of
// type '0' on 0101, running from 20250101 to 20250131 with remark 试销. Goods 10010002 has a type
// '2' row up to year end and also appears in tbddzx_nothsp, and the JSON cases expect
// nonReturnable for it. Goods 10010003 has no row, so the JSON cases expect noSetting. The
// tbddzx_thrq row gives store 0201 the return day 20250120.
const QStringList kRows{
    "insert into tbbmda (f_bmbm,f_bmmc,f_bmlx,f_jb,f_mj,f_kzbz,f_bmflbm) values('0101','华东配送中心','00',1,1,'0','')",
    "insert into tbbmda (f_bmbm,f_bmmc,f_bmlx,f_jb,f_mj,f_kzbz,f_bmflbm) values('0201','人民路店','01',1,1,'0','0101')",
    "insert into tbbmflda (f_bmflbm,f_bmflmc,f_jb,f_mj) values('0101','城区直营店',1,1)",
    "insert into tbspda (f_spbm,f_spmc,f_jb,f_mj) values('10010001','矿泉水',1,1)",
    "insert into tbspda (f_spbm,f_spmc,f_jb,f_mj) values('10010002','可乐',1,1)",
    "insert into tbspda (f_spbm,f_spmc,f_jb,f_mj) values('10010003','饼干',1,1)",
    "insert into tbddzx_thsp (f_dcbm,f_bmlx,f_bmbm,f_spbm,f_qsrq,f_jsrq,f_bz) values('0101','0','0101','10010001','20250101','20250131','试销')",
    "insert into tbddzx_thsp (f_dcbm,f_bmlx,f_bmbm,f_spbm,f_qsrq,f_jsrq,f_bz) values('0101','2','','10010002','20250101','20251231','')",
    "insert into tbddzx_nothsp (f_dcbm,f_spbm) values('0101','10010002')",
    "insert into tbddzx_thrq (f_dcbm,f_bmlx,f_bmbm,f_thrq) values('0101','1','0201','20250120')",
};

// Each test gets a fresh TestDatabase, set up through the data service and seeded with kRows. It
// runs the host program named by GOODSBACK_HOST as a child process, so the exit code and both
// streams come from the real program.
class CheckCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A missing engine or host program skips the test rather than failing it. GTEST_SKIP in
        // SetUp also stops the test body from running.
        SKIP_WITHOUT_TEST_ENGINE();
        host = qEnvironmentVariable("GOODSBACK_HOST");
        if (host.isEmpty())
            GTEST_SKIP() << "GOODSBACK_HOST names no host program";
        // The database is built only after both skips have passed, so a skipped test creates none.
        database.emplace("check");
        DataServiceOptions options;
        options.databaseUrl = database->url();
        // The setup is pinned to 20250115, the same day that ask() passes with --today.
        options.today = "20250115";
        options.initialise = DatabaseInitialisation{"001", "管理员"};
        QString error;
        // Opening with `initialise` set prepares the database, and the inserts below rely on its
        // tables. The service is released at once because only the database it leaves behind is
        // needed.
        HalvaneMIS_TLB::ICoorDisp *service = OpenDataService(options, &error);
        ASSERT_TRUE(service) << error.toStdString();
        service->Release();
        QSqlQuery query(database->connection());
        // The rows go in through the test's own connection. A failing statement stops SetUp and
        // reports the statement together with the driver's error text.
        for (const QString &statement : kRows)
            ASSERT_TRUE(query.exec(statement)) << statement.toStdString() << ": " << query.lastError().text().toStdString();
    }

    // Prepends "check" and waits up to 60 seconds, then kills a process that is still running so
    // it cannot outlive the test. It returns the exit code with stdout and stderr decoded as
    // UTF-8.
    CommandRun run(const QStringList &arguments)
    {
        QProcess process;
        process.start(host, QStringList{"check"} + arguments);
        // EXPECT rather than ASSERT, because this function returns a value. A timeout is recorded
        // as a failure and whatever output there was is still returned.
        EXPECT_TRUE(process.waitForFinished(60000)) << "the command is still running";
        if (process.state() != QProcess::NotRunning)
            process.kill();
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // A question on the test database, pinned to 20250115.
    CommandRun ask(const QString &store, const QString &goods, const QStringList &more = {})
    {
        // Every question carries --today 20250115 and --centre 0101, so an answer without --date
        // is for that day. The `more` arguments, such as {"--date", "20250201"}, go last.
        return run(QStringList{"--database", database->url(), "--today", "20250115", "--store", store, "--goods", goods,
                               "--centre", "0101"}
                   + more);
    }

    QString host;
    std::optional<TestDatabase> database;
};

} // namespace

TEST_F(CheckCommand, AnswersAsText)
{
    // The 15th lies inside the class row's window of 20250101 to 20250131 for store 0201, whose
    // class is 0101, so the answer is yes. Each labelled line must appear, including the return
    // day from the store's own row.
    const CommandRun yes = ask("0201", "10010001");
    ASSERT_EQ(yes.code, 0) << yes.err.toStdString();
    for (const char *line : {"结论：可退货", "门店：0201 人民路店（分类 0101 城区直营店）", "商品：10010001 矿泉水",
                             "配送中心：0101 华东配送中心", "日期：20250115", "依据：门店所属分类的退货商品设置（分类 0101）",
                             "退货期：20250101 至 20250131", "备注：试销", "退货日期：20250120（门店设置）"})
        EXPECT_TRUE(yes.out.contains(QString::fromUtf8(line))) << line << "\n" << yes.out.toStdString();
    EXPECT_TRUE(yes.err.isEmpty()) << yes.err.toStdString();

    // 20250201 is one day past the window's end. The answer flips, but the exit code stays 0,
    // because only a refusal exits with 1.
    const CommandRun no = ask("0201", "10010001", {"--date", "20250201"});
    ASSERT_EQ(no.code, 0) << "a \"no\" is an answer: " << no.err.toStdString();
    EXPECT_TRUE(no.out.contains("结论：不可退货")) << no.out.toStdString();
    EXPECT_TRUE(no.out.contains("日期：20250201")) << no.out.toStdString();
}

TEST_F(CheckCommand, AnswersAsJson)
{
    // Each case gives the goods, the date, and the expected flag and decidedBy tag. 20250131 is
    // the window's last day and still counts; 20250201 is the first day outside it.
    const struct {
        const char *goods;
        const char *date;
        bool returnable;
        const char *decidedBy;
    } cases[] = {
        {"10010001", "20250131", true, "classRow"},
        {"10010001", "20250201", false, "classRow"},
        {"10010002", "20250601", false, "nonReturnable"},
        {"10010003", "20250601", false, "noSetting"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.goods) + " " + c.date);
        const CommandRun answer = ask("0201", c.goods, {"--date", c.date, "--json"});
        ASSERT_EQ(answer.code, 0) << answer.err.toStdString();
        QJsonParseError error;
        // The whole of stdout must parse as one JSON document. The store name and return day
        // 20250120 depend only on store 0201, so they are the same in every case.
        const QJsonDocument document = QJsonDocument::fromJson(answer.out.toUtf8(), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << answer.out.toStdString();
        const QJsonObject json = document.object();
        EXPECT_EQ(json["returnable"].toBool(), c.returnable);
        EXPECT_EQ(json["decidedBy"].toString(), c.decidedBy);
        EXPECT_EQ(json["date"].toString(), c.date);
        EXPECT_EQ(json["store"].toObject()["name"].toString(), "人民路店");
        EXPECT_EQ(json["returnDay"].toObject()["date"].toString(), "20250120");
        EXPECT_FALSE(json["explanation"].toString().isEmpty());
    }
    // Without --date, the pinned today is used. The setting object repeats the fields of the
    // tbddzx_thsp row for 10010001.
    const QJsonObject row = ask("0201", "10010001", {"--json"}).json()["setting"].toObject();
    EXPECT_EQ(row["type"].toString(), "0");
    EXPECT_EQ(row["department"].toString(), "0101");
    EXPECT_EQ(row["from"].toString(), "20250101");
    EXPECT_EQ(row["to"].toString(), "20250131");
    EXPECT_EQ(row["remark"].toString(), "试销");
    EXPECT_TRUE(row["insideWindow"].toBool()) << "the pinned day 20250115 counts without --date";
}

TEST_F(CheckCommand, RefusesUnknownCodesAndBadDatesWithExitCodeOne)
{
    // 9999 and 99999999 appear in no seed row. "0201'--" is refused with the quote kept in the
    // message, as one unknown store code. 20251301 has month 13.
    const struct {
        const char *store, *goods, *date;
        const char *reason;
    } cases[] = {
        {"9999", "10010001", "20250115", "门店 9999 不存在"},
        {"0201", "99999999", "20250115", "商品 99999999 不存在"},
        {"0201'--", "10010001", "20250115", "门店 0201'-- 不存在"},
        {"0201", "10010001", "20251301", "不是有效的日期"},
    };
    // A refusal exits with 1, gives its reason on stderr and prints nothing on stdout.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reason);
        const CommandRun refused = ask(c.store, c.goods, {"--date", c.date});
        EXPECT_EQ(refused.code, 1);
        EXPECT_TRUE(refused.err.contains(QString::fromUtf8(c.reason))) << refused.err.toStdString();
        EXPECT_TRUE(refused.out.isEmpty()) << refused.out.toStdString();
    }
    // With --json a refusal still exits with 1, but it prints an object on stdout with `refused`
    // true and an `error` naming the code.
    const CommandRun json = ask("0201", "99999999", {"--json"});
    EXPECT_EQ(json.code, 1);
    EXPECT_TRUE(json.json()["refused"].toBool()) << json.out.toStdString();
    EXPECT_TRUE(json.json()["error"].toString().contains("99999999"));

    // Calls run() directly to pass centre 0199, which no row has, and to leave out --today.
    const CommandRun unknownCentre = run({"--database", database->url(), "--store", "0201", "--goods", "10010001",
                                          "--centre", "0199", "--date", "20250115"});
    EXPECT_EQ(unknownCentre.code, 1);
    EXPECT_TRUE(unknownCentre.err.contains("配送中心 0199 不存在")) << unknownCentre.err.toStdString();
}

TEST_F(CheckCommand, ABadCommandLineOrADatabaseThatCannotBeOpenedExitsWithTwo)
{
    // The cases drop each required option in turn, add an unknown option or a stray positional
    // argument, give a four-digit --today, or name a file in a folder that does not exist. Every
    // case exits with 2, and stderr carries the listed fragment.
    const QString db = database->url();
    const struct {
        QStringList arguments;
        const char *reason;
    } cases[] = {
        {{"--store", "0201", "--goods", "10010001", "--centre", "0101"}, "--database"},
        {{"--database", db, "--goods", "10010001", "--centre", "0101"}, "--store"},
        {{"--database", db, "--store", "0201", "--centre", "0101"}, "--goods"},
        {{"--database", db, "--store", "0201", "--goods", "10010001"}, "--centre"},
        {{"--database", db, "--store", "0201", "--goods", "10010001", "--centre", "0101", "--colour"}, "colour"},
        {{"--database", db, "--store", "0201", "--goods", "10010001", "--centre", "0101", "extra"}, "unexpected argument"},
        {{"--database", db, "--store", "0201", "--goods", "10010001", "--centre", "0101", "--today", "2025"}, "--today"},
        {{"--database", "sqlite:/nonexistent/folder/x.sqlite", "--store", "0201", "--goods", "10010001", "--centre", "0101"},
         "does not exist"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reason);
        const CommandRun bad = run(c.arguments);
        EXPECT_EQ(bad.code, 2);
        EXPECT_TRUE(bad.err.contains(QString::fromUtf8(c.reason))) << bad.err.toStdString();
    }

    // --help exits with 0 and lists each of the eight options on stdout.
    const CommandRun help = run({"--help"});
    EXPECT_EQ(help.code, 0);
    for (const char *option : {"--database", "--store", "--goods", "--centre", "--date", "--json", "--today", "--sql-log"})
        EXPECT_TRUE(help.out.contains(option)) << option;

    // A check only reads: a database that is not there is not created.
    const QString missing = database->dir().file("missing.sqlite");
    // This folder exists but the file does not. The check exits with 2, points to goodsback init,
    // and leaves no file behind.
    const CommandRun absent = run({"--database", "sqlite:" + missing, "--store", "0201", "--goods", "10010001", "--centre", "0101"});
    EXPECT_EQ(absent.code, 2);
    EXPECT_TRUE(absent.err.contains("goodsback init")) << absent.err.toStdString();
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(CheckCommand, SendsThreeQueriesAndChangesNothing)
{
    const QString log = database->dir().file("sql.log");
    // --sql-log writes each call the program makes to the data service into the given file.
    const CommandRun answer = ask("0201", "10010001", {"--date", "20250115", "--sql-log", log});
    ASSERT_EQ(answer.code, 0) << answer.err.toStdString();
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // MultilineOption lets ^ match at every line start, so each logged QueryData header counts
    // once; exactly 3 are expected. No ExecuteBatch and no "=> failed" may appear.
    EXPECT_EQ(text.count(QRegularExpression("^=== .*QueryData", QRegularExpression::MultilineOption)), 3) << text.toStdString();
    EXPECT_FALSE(text.contains("ExecuteBatch")) << text.toStdString();
    EXPECT_FALSE(text.contains("=> failed")) << text.toStdString();
}

// A check only reads, whatever day it is asked on: a month without tables
// (a pinned day in 2027, or the clock long after the database was set up in
// January 2025) gets none, and the database's file (SQLite) or catalogue and
// rows (PostgreSQL) stay exactly as they were.
TEST_F(CheckCommand, CreatesNothingInAMonthWithoutTables)
{
    // Captures the table and index names, each table's row count ("?" when the count returned no
    // row) and, on SQLite, the whole file as hex. The test's connection is closed before the file
    // is read and before the program runs.
    const auto state = [this] {
        QStringList all = database->tables() + database->indexes();
        QSqlQuery query(database->connection());
        for (const QString &table : database->tables()) {
            EXPECT_TRUE(query.exec("select count(*) from " + table));
            all << table + "=" + (query.next() ? query.value(0).toString() : QString("?"));
        }
        database->disconnect();
        if (database->engine() == TestEngine::Sqlite) {
            // The file path is the URL with its "sqlite:" prefix removed.
            QFile file(database->url().mid(int(qstrlen("sqlite:"))));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            all << QString::fromLatin1(file.readAll().toHex());
        }
        return all;
    };
    const QStringList before = state();
    // The 2027-03 table must be absent beforehand; if a check created it, the state would then
    // differ from the baseline.
    ASSERT_FALSE(before.contains("tb202703_ddzx_thszdzb"));
    // There are two runs: one with --today 20270315, and one with no --today, so the clock's day
    // applies. Each must exit with 0 and leave the state equal to the baseline.
    for (const QStringList &day : {QStringList{"--today", "20270315"}, QStringList{}}) {
        SCOPED_TRACE(day.join(' ').toStdString());
        const CommandRun answer = run(QStringList{"--database", database->url(), "--store", "0201", "--goods", "10010001",
                                                  "--centre", "0101"}
                                      + day);
        EXPECT_EQ(answer.code, 0) << answer.err.toStdString();
        EXPECT_TRUE(state() == before) << "the check changed the database";
    }
}
