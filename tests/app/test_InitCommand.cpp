// A database of one's own: `goodsback init` sets it up (on the run's engine)
// so that the entry form opens and saves a bill; a database with data is left
// alone unless asked; the host refuses a database that was never set up with
// one message naming the command; and a headless run never waits for an
// answer nobody can give.
#include "CommandRun.h"
#include "InitCommand.h"
#include "ServiceOptions.h"
#include "entry/ReturnSettings.h"
#include "service/DataServiceFactory.h"
#include "support/TestDatabase.h"
#include "../entry/EntryFormDriver.h"

#include <QDir>
#include <QProcess>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace ReturnSettings;

namespace {

// init with the first operator's password in GOODSBACK_PASSWORD.
CommandRun runInit(const QStringList &options)
{
    qputenv("GOODSBACK_PASSWORD", "first operator's password");
    const CommandRun run = RunCaptured(RunInitCommand, QStringList{"goodsback", "init"} + options);
    qunsetenv("GOODSBACK_PASSWORD");
    return run;
}

QStringList initOptions(const TestDatabase &database)
{
    return {"--database", database.url(), "--operator", "001", "--operator-name", "张 三", "--today", "20050706"};
}

// A distribution centre and two goods, as the chain's master data would give them.
const QStringList kMasterData{
    "insert into tbbmda (f_bmbm,f_bmmc,f_bmlx,f_jb,f_mj,f_kzbz) values('01','配送中心','00',1,0,'0')",
    "insert into tbbmda (f_bmbm,f_bmmc,f_bmlx,f_jb,f_mj,f_kzbz) values('0101','城东配送中心','00',2,1,'0')",
    "insert into tbspda (f_spbm,f_spmc,f_jb,f_mj) values('10','食品',1,0)",
    "insert into tbspda (f_spbm,f_spmc,f_jb,f_mj) values('1001','饮料',2,0)",
    "insert into tbspda (f_spbm,f_spmc,f_jb,f_mj) values('10010001','矿泉水550ml',3,1)",
};

QString parameter(const ClientDataSet &parameters, const QString &key)
{
    for (int r = 1; r <= parameters.recordCount(); ++r)
        if (parameters.asString(r, "f_Csmc").compare(key, Qt::CaseInsensitive) == 0)
            return parameters.asString(r, "f_csz");
    return "<absent>";
}

} // namespace

TEST(InitCommand, SetsUpAnEmptyDatabaseOnWhichTheEntryFormOpensAndSaves)
{
    const TestDatabase database("own");
    const CommandRun init = runInit(initOptions(database) << "--go-live" << "200506");
    ASSERT_EQ(init.code, 0) << init.err.toStdString();
    EXPECT_TRUE(init.out.contains("operator 001 张 三")) << init.out.toStdString();

    EntryFormDriver d(DemoFormHarness::Existing{database.url(), "20050706"});
    ASSERT_TRUE(d.form) << d.messages.texts.join('|').toStdString();
    EXPECT_TRUE(d.messages.texts.isEmpty()) << "no error at opening: " << d.messages.texts.join('|').toStdString();
    ClientDataSet parameters;
    ASSERT_TRUE(d.client.GetSystemParameters(parameters));
    EXPECT_EQ(parameter(parameters, "qyny"), "200506");
    EXPECT_EQ(parameter(parameters, "dqny"), "200507");
    EXPECT_EQ(parameter(parameters, "dwlx"), "00");
    EXPECT_EQ(parameter(parameters, "lxckkc"), "0");
    EXPECT_EQ(d.query("select f_zymc from tbzyda where f_zybm='001'").asString(1, "f_zymc"), "张 三");
    EXPECT_EQ(d.query("select count(*) n from tb200506_ddzx_thszdzb").asInteger(1, "n"), 0) << "month tables from the go-live month";

    ASSERT_TRUE(d.execute(kMasterData));
    d.chooseCentre(KindNonReturnable, "0101");
    d.typeCell(KindNonReturnable, 0, 1, "10010001");
    d.press(Qt::Key_Return);
    ASSERT_TRUE(d.messages.texts.isEmpty()) << d.messages.texts.join('|').toStdString();
    d.save();
    EXPECT_TRUE(d.logText().contains("保存成功，单据号为:0000000001")) << d.logText().toStdString();
    d.confirmSave();
    const ClientDataSet bill = d.query("select f_djh, f_zdrmc from tb200507_ddzx_thszdzb");
    ASSERT_EQ(bill.recordCount(), 1);
    EXPECT_EQ(bill.asString(1, "f_zdrmc"), "张 三");
    EXPECT_EQ(d.query("select f_spbm from tbddzx_nothsp where f_dcbm='0101'").asString(1, "f_spbm"), "10010001");
}

TEST(InitCommand, ADatabaseWithDataIsLeftAloneUnlessForced)
{
    const TestDatabase database("holding");
    {
        QSqlQuery query(database.connection());
        ASSERT_TRUE(query.exec("create table payroll (name varchar(20))"));
        ASSERT_TRUE(query.exec("insert into payroll values ('王五')"));
    }
    const CommandRun refused = runInit(initOptions(database));
    EXPECT_EQ(refused.code, kRefused) << "a refusal with its reason, not a failure";
    EXPECT_TRUE(refused.err.contains("already holds data")) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains("--force")) << refused.err.toStdString();
    EXPECT_EQ(database.tables(), QStringList{"payroll"}) << "nothing created";

    const CommandRun forced = runInit(initOptions(database) << "--force" << "--unit-type" << "01");
    ASSERT_EQ(forced.code, 0) << forced.err.toStdString();
    EXPECT_TRUE(database.tables().contains("tbsysmsg"));
    QSqlQuery query(database.connection());
    ASSERT_TRUE(query.exec("select name from payroll") && query.next());
    EXPECT_EQ(query.value(0).toString(), "王五") << "the rows that were there are kept";

    // A second init of the module's own database refuses too; forced, it
    // changes the unit type and keeps the go-live month.
    EXPECT_EQ(runInit(initOptions(database)).code, kRefused);
    ASSERT_EQ(runInit(initOptions(database) << "--force" << "--go-live" << "200001").code, 0);
    ASSERT_TRUE(query.exec("select lower(f_Csmc), f_csz from tbSysMsg where lower(f_Csmc) in ('dwlx','qyny') order by 1"));
    QStringList values;
    while (query.next())
        values << query.value(0).toString() + "=" + query.value(1).toString();
    EXPECT_EQ(values, QStringList({"dwlx=00", "qyny=200507"}));
}

TEST(InitCommand, ABadCommandLineSaysWhatIsMissing)
{
    const TestDatabase database("badline");
    const QString url = database.url();
    const struct {
        QStringList options;
        const char *reason;
    } cases[] = {
        {{"--operator", "001", "--operator-name", "甲"}, "--database"},
        {{"--database", url, "--operator", "001"}, "--operator-name"},
        {{"--database", url, "--operator", "001", "--operator-name", "甲", "--unit-type", "0"}, "two digits"},
        {{"--database", url, "--operator", "12345678901", "--operator-name", "甲"},
         "--operator \"12345678901\" is 11 bytes long; the operator code column (tbzyda.f_zybm) holds 10"},
        // Counted in GBK bytes, as the column is: eleven characters are 22 bytes.
        {{"--database", url, "--operator", "001", "--operator-name", "一二三四五六七八九十一"},
         "--operator-name \"一二三四五六七八九十一\" is 22 bytes long; the operator name column (tbzyda.f_zymc) holds 20"},
        {{"--database", url, "--operator", "001", "--operator-name", "张三abcdefghijklmnopq"}, "is 21 bytes long"},
        {{"--database", url, "--operator", "001", "--operator-name", "甲", "extra"}, "unexpected argument"},
        {{"--database", url, "--operator", "001", "--operator-name", "甲", "--no-such-option"}, "no-such-option"},
        {{"--database", url, "--operator", "001", "--operator-name", "甲", "--go-live", "2005"}, "YYYYMM"},
    };
    for (const auto &c : cases) {
        const CommandRun run = runInit(c.options);
        EXPECT_EQ(run.code, kFailed) << c.reason;
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.reason))) << c.reason << ": " << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    }
    EXPECT_TRUE(database.tables().isEmpty()) << "nothing created";
}

TEST(InitCommand, AnOperatorNameThatFillsTheColumnIsStoredWhole)
{
    const TestDatabase database("fullname");
    const QString name = "一二三四五六七八九十"; // 20 GBK bytes, the column's size
    const CommandRun run = runInit({"--database", database.url(), "--operator", "0123456789", "--operator-name", name});
    ASSERT_EQ(run.code, kDone) << run.err.toStdString();
    QSqlQuery query(database.connection());
    ASSERT_TRUE(query.exec("select f_zybm, f_zymc from tbzyda") && query.next());
    EXPECT_EQ(query.value(0).toString(), "0123456789");
    EXPECT_EQ(query.value(1).toString(), name);
}

TEST(InitCommand, HelpGoesToStandardOutput)
{
    const CommandRun help = runInit({"--help"});
    EXPECT_EQ(help.code, kDone);
    EXPECT_TRUE(help.err.isEmpty()) << help.err.toStdString();
    for (const char *option : {"--database", "--operator", "--operator-name", "--unit-type", "--go-live", "--force", "--today"})
        EXPECT_TRUE(help.out.contains(option)) << option << "\n" << help.out.toStdString();
}

TEST(InitCommand, ADatabaseThatCannotBeOpenedIsADataServiceError)
{
    SQLITE_ONLY(); // once: the databases named here are not the run's engine
    TempDir dir;
    const QString notAFile = dir.file("folder.sqlite");
    ASSERT_TRUE(QDir().mkpath(notAFile));
    const struct {
        QString url;
    } cases[] = {
        {"sqlite:" + dir.file("no/such/folder/x.sqlite")},
        {"sqlite:" + notAFile},
        {"postgresql://nobody:secret@127.0.0.1:1/nothing"},
    };
    for (const auto &c : cases) {
        const CommandRun run = runInit({"--database", c.url, "--operator", "001", "--operator-name", "甲"});
        EXPECT_EQ(run.code, kFailed) << c.url.toStdString() << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.startsWith("goodsback init: ")) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains("already holds data")) << run.err.toStdString();
    }
    EXPECT_FALSE(QDir(dir.file("no")).exists()) << "no folder is created";
}

TEST(HostOnOwnDatabase, ADatabaseNeverSetUpIsRefusedWithTheCommandThatSetsItUp)
{
    const TestDatabase database("never");
    DataServiceOptions options;
    options.databaseUrl = database.url();
    options.requireInitialised = true;
    QString error;
    EXPECT_EQ(OpenDataService(options, &error), nullptr);
    EXPECT_TRUE(error.contains("goodsback init --database")) << error.toStdString();
    EXPECT_TRUE(database.tables().isEmpty()) << "nothing created in it";
}

// The host program itself, without a display.
class HeadlessHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        SQLITE_ONLY();
        host = qEnvironmentVariable("GOODSBACK_HOST");
        if (host.isEmpty())
            GTEST_SKIP() << "GOODSBACK_HOST names no host program";
    }

    // Runs the host; gives up (and fails) after a minute.
    CommandRun runHost(const QStringList &arguments)
    {
        QProcess process;
        process.start(host, arguments);
        EXPECT_TRUE(process.waitForFinished(60000)) << "the host is still running";
        if (process.state() != QProcess::NotRunning)
            process.kill();
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    QString host;
    TempDir dir;
};

TEST_F(HeadlessHost, AScreenshotRunOnADatabaseThatIsNotSetUpEndsWithTheReason)
{
    for (const QString &file : {dir.file("missing.sqlite"), dir.file("empty.sqlite")}) {
        if (file.endsWith("empty.sqlite"))
            QFile(file).open(QIODevice::WriteOnly);
        const CommandRun run = runHost({"--database", "sqlite:" + file, "--screenshot", dir.file("shots")});
        EXPECT_NE(run.code, 0) << file.toStdString();
        EXPECT_TRUE(run.err.contains("goodsback init --database sqlite:" + file)) << run.err.toStdString();
    }
    const CommandRun run = runHost({"--database", "sqlite:" + dir.file("no/such/folder/x.sqlite"), "--screenshot", dir.file("shots")});
    EXPECT_NE(run.code, 0);
    EXPECT_TRUE(run.err.contains("does not exist")) << run.err.toStdString();
    EXPECT_FALSE(QDir(dir.file("no")).exists()) << "no folder is created";
}

TEST_F(HeadlessHost, AMessageThatWouldWaitForAnAnswerEndsTheRunWithItsText)
{
    // Set up, but without a distribution centre: the screenshot steps meet a message.
    const QString url = "sqlite:" + dir.file("bare.sqlite");
    qputenv("GOODSBACK_PASSWORD", "first operator's password");
    const CommandRun init = runHost({"init", "--database", url, "--operator", "001", "--operator-name", "甲"});
    qunsetenv("GOODSBACK_PASSWORD");
    ASSERT_EQ(init.code, 0) << init.err.toStdString();
    const CommandRun run = runHost({"--database", url, "--screenshot", dir.file("shots")});
    EXPECT_EQ(run.code, 3);
    EXPECT_TRUE(run.err.contains("a window waits for an answer")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("[错误]")) << run.err.toStdString();
}
