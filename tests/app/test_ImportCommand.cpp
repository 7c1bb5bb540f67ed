// `goodsback import` on the demo database, on the run's engine: a dry run
// writes nothing (only SELECTs reach the service) and its errors file lists
// the refused rows exactly; --save writes one bill whose statements and rows
// equal those of the form's own import and save of the same file on a second
// database; refused rows and conflicts save nothing; the head-office rule, an
// unknown centre and a bad command line are refused with their exit codes.
#include "CommandRun.h"
#include "Commands.h"

#include "common/ReturnSchema.h"
#include "dataservice/DataServiceClient.h"
#include "entry/EntryBill.h"
#include "entry/EntryFakes.h"
#include "entry/PageColumns.h"
#include "entry/ReturnSettings.h"
#include "entry/WorkbookImport.h"
#include "lookup/SessionParams.h"
#include "service/DataServiceFactory.h"
#include "support/EncryptedWorkbooks.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace ReturnSettings;

namespace {

const QString kToday = QStringLiteral("20050706");
const QString kYearMonth = QStringLiteral("200507");
const QString kCentre = QStringLiteral("0101");

// A demo database as of kToday, created once and then opened as an existing
// one, so that the statement logs hold only what the tests send.
class DemoDatabase {
public:
    explicit DemoDatabase(const QString &name) : database(name)
    {
        DataServiceOptions options;
        options.databaseUrl = database.url();
        options.demo = true;
        options.today = kToday;
        options.demoMonthsBack = 1;
        QString error;
        HalvaneMIS_TLB::ICoorDisp *service = OpenDataService(options, &error);
        EXPECT_NE(service, nullptr) << error.toStdString();
        if (service)
            service->Release();
    }

    // The service as the form's host opens it, logging to `log`.
    DataServiceClient open(const QString &log) const
    {
        DataServiceOptions options;
        options.today = kToday;
        options.requireInitialised = true;
        options.sqlLogFile = log;
        return database.openService(options);
    }

    // The rows of `sql`, each as its fields joined by "|".
    QStringList rows(const QString &sql) const
    {
        QSqlQuery query(database.connection());
        EXPECT_TRUE(query.exec(sql)) << sql.toStdString() << ": " << query.lastError().text().toStdString();
        QStringList rows;
        while (query.next()) {
            QStringList fields;
            for (int i = 0; i < query.record().count(); ++i)
                fields << query.value(i).toString().trimmed();
            rows << fields.join(QLatin1Char('|'));
        }
        return rows;
    }

    // Everything a save can write: the live tables and this month's bills.
    QStringList written() const
    {
        QStringList all;
        const QString live = QStringLiteral("select * from %1 order by 1,2");
        for (int kind = 0; kind < kKindCount; ++kind)
            all << ReturnSchema::LiveTable(kind) + QStringLiteral(":") << rows(live.arg(ReturnSchema::LiveTable(kind)));
        all << QStringLiteral("master:")
            << rows(QStringLiteral("select f_zdrq,f_djh,f_zdrbm,f_zdrmc,f_thlb from %1 order by f_djh")
                        .arg(ReturnSchema::BillMasterTable(kYearMonth)));
        all << QStringLiteral("detail:")
            << rows(QStringLiteral("select f_djh,f_dnxh,f_czlx,f_dcbm,f_bmlx,f_bmbm,f_spbm,f_qsrq,f_jsrq,f_bz,f_thrq "
                                   "from %1 order by f_djh,f_dnxh")
                        .arg(ReturnSchema::BillDetailTable(kYearMonth)));
        return all;
    }

    qint64 billCount() const
    {
        return rows(QStringLiteral("select count(*) from %1").arg(ReturnSchema::BillMasterTable(kYearMonth))).value(0).toLongLong();
    }

    TestDatabase database;
};

QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

// The statements of a statement log, as sent.
QStringList statementsOf(const QString &log)
{
    static const QRegularExpression line(QStringLiteral("^sql(?: \\d+/\\d+)?: (.*)$"), QRegularExpression::MultilineOption);
    QStringList statements;
    for (auto it = line.globalMatch(log); it.hasNext();)
        statements << it.next().captured(1);
    return statements;
}

// The statements that are not SELECTs, with bill numbers masked.
QStringList writesOf(const QString &log)
{
    QStringList writes;
    for (QString statement : statementsOf(log)) {
        if (statement.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive))
            continue;
        statement.replace(QRegularExpression(QStringLiteral("'\\d{10}'")), QStringLiteral("'<bill>'"));
        writes << statement;
    }
    return writes;
}

// The CSV sheet of `page` with `rows` under the titles.
QString csvSheet(int page, const QList<QStringList> &rows)
{
    QStringList titles;
    for (const PageColumns::Column &column : PageColumns::OfPage(page))
        if (column.tag != -5)
            titles << column.header;
    QString text = titles.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    for (const QStringList &row : rows)
        text += row.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    return text;
}

// What the form does with a workbook: its session, a new bill, the centre,
// the import into the page and the save of the bill.
class FormImport : public SaveProgress {
public:
    void logLine(const QString &) override {}
    void progress(int) override {}
    void error(const QString &text) override { errors << text; }

    bool importAndSave(const DataServiceClient &client, int page, const QString &path)
    {
        SessionParams session;
        session.OperatorCode = QStringLiteral("001");
        ClientDataSet scratch;
        QString error;
        if (!LoadSessionParams(client, client.GetDatabaseType(), scratch, session, SessionParamSet{1, 3, 4, 12, 13}, error)) {
            ADD_FAILURE() << error.toStdString();
            return false;
        }
        EntryBill bill(client,
                       EntryBillSession{session.CurrentYearMonth, session.CurrentDate, session.OperatorCode,
                                        session.OperatorName, session.dwlx},
                       feedback);
        if (!bill.startNewBill(&error)) {
            ADD_FAILURE() << error.toStdString();
            return false;
        }
        bill.setCentre(page, kCentre, QStringLiteral("华东配送中心"));
        WorkbookImport import(bill.page(page), *this);
        if (import.run(path) != WorkbookImport::Outcome::Imported || !import.rowErrors().isEmpty()) {
            ADD_FAILURE() << "the form's import refused the fixture";
            return false;
        }
        return bill.save(*this);
    }

    FakeFeedback feedback;
    QStringList errors;
};

class ImportCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_TEST_ENGINE();
        demo = std::make_unique<DemoDatabase>(QStringLiteral("import_cli"));
    }

    QString file(const QString &name) const { return demo->database.dir().file(name); }

    // Goods the centre has no setting for, so that a bill of them contradicts nothing.
    QStringList freeGoods() const
    {
        return demo->rows(QStringLiteral("select f_spbm from tbspda where f_mj=1 and f_spbm not in (select f_spbm "
                                         "from tbddzx_nothsp where f_dcbm='%1') and f_spbm not in (select f_spbm "
                                         "from tbddzx_thsp where f_dcbm='%1') order by f_spbm")
                              .arg(kCentre));
    }

    // The command run in this process on the demo database, on its day.
    CommandRun run(const QStringList &arguments, const DemoDatabase *on = nullptr)
    {
        return RunCaptured(RunCommand, QStringList{"goodsback", "import", "--database",
                                                  (on ? on : demo.get())->database.url(), "--today", kToday}
                                           + arguments);
    }

    std::unique_ptr<DemoDatabase> demo;
};

// The returnable-goods sheet with good and refused rows: each refused row
// fails at the first check the form makes of it.
const QList<QStringList> kMixedRows{
    {"具体", "0201", "人民路连锁店", "10010001", "矿泉水", "20050801", "20050831", "夏季"},
    {"门店", "0201", "人民路连锁店", "10010002", "乌龙茶", "20050801", "20050831", ""},
    {"分类", "0101", "城区直营店", "10010002", "乌龙茶", "20050701", "20050831", ""},
    {"所有", "", "", "99999999", "无此商品", "20050801", "20050831", ""},
    {"具体", "0201", "人民路连锁店", "10010001", "矿泉水", "20050901", "20050930", ""},
    {"分类", "0101", "城区直营店", "10010002", "乌龙茶", "20050801", "2005083", ""},
};
const QList<WorkbookImport::RowError> kMixedErrors{
    {2, "Excel中第2行的部门类型录入错误!"},
    {3, "Excel中第3行起始日期日期应大于等于当前日期!!"},
    {4, "Excel中第4行的商品在档案中不存在!"},
    {5, "商品10010001,0201已经存在!"},
    {6, "Excel中第6行结束日期日期未输入或输入格式错误(格式如：20050706)!!"},
};

// The bytes of the errors file: a byte-order mark, the header, one line per error.
QByteArray expectedErrorsFile(const QList<WorkbookImport::RowError> &errors)
{
    QString text = QStringLiteral("row;reason\r\n");
    for (const WorkbookImport::RowError &e : errors)
        text += QString::number(e.row) + QLatin1Char(';') + e.reason + QStringLiteral("\r\n");
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(ImportCommand, DryRunWritesNothingAndListsTheRefusedRows)
{
    writeFile(file("mixed.csv"), csvSheet(KindReturnable, kMixedRows));
    const QStringList before = demo->written();
    // --dry-run wins over --save; without either nothing is saved as well.
    for (const QStringList &mode : {QStringList{"--dry-run"}, QStringList{"--save", "--dry-run"}, QStringList{}}) {
        SCOPED_TRACE(mode.join(' ').toStdString());
        QFile::remove(file("sql.log"));
        QFile::remove(file("errors.csv"));
        const CommandRun result = run(QStringList{file("mixed.csv"), "--page", "2", "--centre", kCentre, "--errors",
                                                  file("errors.csv"), "--sql-log", file("sql.log")}
                                      + mode);
        EXPECT_EQ(result.code, 1) << result.err.toStdString();
        EXPECT_EQ(fileBytes(file("errors.csv")), expectedErrorsFile(kMixedErrors));
        // Each reason on standard error names its row, as the errors file does.
        for (const WorkbookImport::RowError &e : kMixedErrors)
            EXPECT_TRUE(result.err.contains(QStringLiteral("goodsback import: row %1: %2\n").arg(e.row).arg(e.reason)))
                << result.err.toStdString();
        EXPECT_EQ(result.out, "退货商品: 1 rows pass, 5 refused\nnothing saved\n");
        EXPECT_TRUE(result.err.contains("importing: 100%")) << result.err.toStdString();
        const QString log = readFile(file("sql.log"));
        EXPECT_FALSE(statementsOf(log).isEmpty()) << "the checks read through the service";
        EXPECT_EQ(writesOf(log), QStringList());
        EXPECT_FALSE(log.contains("ExecuteBatch")) << log.toStdString();
        EXPECT_EQ(demo->written(), before);
    }
}

// A sheet whose rows all pass, checked without saving: the run succeeds and
// says what a save would write; "nothing saved" is kept for refusals.
TEST_F(ImportCommand, DryRunOfPassingRowsSaysWhatWouldBeSaved)
{
    const QStringList free = freeGoods();
    ASSERT_GE(free.size(), 2);
    writeFile(file("goods.csv"), csvSheet(KindNonReturnable, {{free[0], "商品一"}, {free[1], "商品二"}}));
    writeFile(file("empty.csv"), csvSheet(KindNonReturnable, {}));
    const QStringList before = demo->written();
    for (const QStringList &mode : {QStringList{"--dry-run"}, QStringList{"--save", "--dry-run"}, QStringList{}}) {
        SCOPED_TRACE(mode.join(' ').toStdString());
        const CommandRun result = run(QStringList{file("goods.csv"), "--page", "1", "--centre", kCentre} + mode);
        EXPECT_EQ(result.code, 0) << result.err.toStdString();
        EXPECT_EQ(result.out, "非退货商品: 2 rows pass, 0 refused\ndry run: 2 rows would be saved\n");
        EXPECT_EQ(demo->written(), before);
    }
    const CommandRun empty = run({file("empty.csv"), "--page", "1", "--centre", kCentre, "--save"});
    EXPECT_EQ(empty.code, 0) << empty.err.toStdString();
    EXPECT_TRUE(empty.out.endsWith("nothing to save: the sheet has no rows\n")) << empty.out.toStdString();
    EXPECT_EQ(demo->written(), before);
}

// Sheets whose rows all pass: the command saves one bill, with the very
// statements and rows the form's import and save write for the same file.
TEST_F(ImportCommand, SaveWritesTheBillTheFormWrites)
{
    const QStringList free = freeGoods();
    ASSERT_GE(free.size(), 3);
    writeFile(file("goods.csv"), csvSheet(KindNonReturnable, {{free[0], "商品一"}, {free[1], "商品二"}, {free[2], "商品三"}}));
    writeFile(file("dates.csv"), csvSheet(KindReturnDate, {{"具体", "0202", "解放路连锁店", "20050720"},
                                                     {"分类", "0102", "郊县直营店", "20050801"}}));
    const QString xlsx = QString::fromUtf8(qgetenv("GOODSBACK_SOURCE_DIR")) + "/tests/fixtures/import/returnable_dates.xlsx";
    const struct {
        const char *name;
        int page;
        QString path;
        int rows;
    } cases[] = {
        {"csv, non-returnable goods", KindNonReturnable, file("goods.csv"), 3},
        {"xlsx, returnable goods", KindReturnable, xlsx, 2},
        {"csv, return dates", KindReturnDate, file("dates.csv"), 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DemoDatabase cli(QStringLiteral("import_cli_save"));
        DemoDatabase form(QStringLiteral("import_form_save"));
        const qint64 billsBefore = cli.billCount();
        const QString cliLog = cli.database.dir().file("sql.log");
        const CommandRun result = run({c.path, "--page", QString::number(c.page + 1), "--centre", kCentre, "--save",
                                       "--sql-log", cliLog},
                                      &cli);
        ASSERT_EQ(result.code, 0) << result.err.toStdString() << result.out.toStdString();
        const QRegularExpressionMatch saved =
            QRegularExpression(QStringLiteral("saved bill (\\d{10}): (\\d+) rows")).match(result.out);
        ASSERT_TRUE(saved.hasMatch()) << result.out.toStdString();
        EXPECT_EQ(saved.captured(2).toInt(), c.rows);
        EXPECT_EQ(cli.billCount(), billsBefore + 1);
        EXPECT_EQ(cli.rows(QStringLiteral("select count(*) from %1 where f_djh='%2'")
                               .arg(ReturnSchema::BillDetailTable(kYearMonth), saved.captured(1)))
                      .value(0)
                      .toInt(),
                  c.rows);

        const QString formLog = form.database.dir().file("sql.log");
        {
            FormImport formImport;
            const DataServiceClient client = form.open(formLog);
            ASSERT_TRUE(formImport.importAndSave(client, c.page, c.path)) << formImport.errors.join('\n').toStdString();
        }
        const QStringList writes = writesOf(readFile(cliLog));
        EXPECT_EQ(writes.size(), 1 + 2 * c.rows) << "one head, and per row its line and its live change";
        EXPECT_EQ(writes, writesOf(readFile(formLog)));
        EXPECT_EQ(cli.written(), form.written());
    }
}

TEST_F(ImportCommand, RefusedRowsOrConflictsSaveNothing)
{
    writeFile(file("mixed.csv"), csvSheet(KindReturnable, kMixedRows));
    // A returnable row for a goods item the centre does not take back.
    const QString nonReturnable = demo->rows(QStringLiteral("select f_spbm from tbddzx_nothsp where f_dcbm='%1' order by f_spbm")
                                                 .arg(kCentre))
                                      .value(0);
    ASSERT_FALSE(nonReturnable.isEmpty()) << "the demo has non-returnable goods at the centre";
    writeFile(file("conflict.csv"),
              csvSheet(KindReturnable, {{"所有", "", "", nonReturnable, "商品", "20050801", "20050831", ""}}));
    const QStringList before = demo->written();
    const CommandRun refused = run({file("mixed.csv"), "--page", "退货商品", "--centre", kCentre, "--save"});
    EXPECT_EQ(refused.code, 1) << refused.err.toStdString();
    EXPECT_TRUE(refused.out.contains("nothing saved")) << refused.out.toStdString();
    EXPECT_EQ(demo->written(), before);

    // A dry run finds the conflict as well; --force only lists it.
    for (const QStringList &mode : {QStringList{"--save"}, QStringList{"--dry-run"}, QStringList{"--dry-run", "--force"}}) {
        SCOPED_TRACE(mode.join(' ').toStdString());
        const CommandRun conflict = run(QStringList{file("conflict.csv"), "--page", "2", "--centre", kCentre} + mode);
        EXPECT_EQ(conflict.code, mode.contains("--force") ? 0 : 1) << conflict.err.toStdString();
        EXPECT_TRUE(conflict.err.contains(nonReturnable)) << conflict.err.toStdString();
        const char *last = mode.contains("--force") ? "dry run: 1 rows would be saved\n" : "nothing saved\n";
        EXPECT_TRUE(conflict.out.endsWith(last)) << conflict.out.toStdString();
        EXPECT_EQ(demo->written(), before);
    }

    // Rows the import takes but the save's check of the current (first) row
    // refuses, as the form's save refuses them.
    const QString freeItem = freeGoods().value(0);
    writeFile(file("end-before-start.csv"),
              csvSheet(KindReturnable, {{"所有", "", "", freeItem, "商品", "20050831", "20050801", ""}}));
    writeFile(file("no-department.csv"), csvSheet(KindReturnDate, {{"所有", "", "", "20050720"}}));
    const struct {
        const char *file;
        const char *page;
        const char *message;
    } refusedAtSave[] = {
        {"end-before-start.csv", "2", "结束日期应大于起始日期!"},
        {"no-department.csv", "3", "部门信息未录入，不能保存!"},
    };
    for (const auto &c : refusedAtSave) {
        SCOPED_TRACE(c.file);
        const CommandRun result = run({file(c.file), "--page", c.page, "--centre", kCentre, "--save"});
        EXPECT_EQ(result.code, 1) << result.err.toStdString();
        EXPECT_TRUE(result.err.contains(QString::fromUtf8(c.message))) << result.err.toStdString();
        EXPECT_TRUE(result.out.endsWith("nothing saved\n")) << result.out.toStdString();
        EXPECT_EQ(demo->written(), before);
    }

    const CommandRun forced = run({file("conflict.csv"), "--page", "2", "--centre", kCentre, "--save", "--force"});
    EXPECT_EQ(forced.code, 0) << forced.err.toStdString();
    EXPECT_TRUE(forced.out.contains("saved bill")) << forced.out.toStdString();
    EXPECT_NE(demo->written(), before);
}

// What the form refuses before it imports, and sheets that do not fit the page.
TEST_F(ImportCommand, RefusesWhatTheFormRefuses)
{
    writeFile(file("goods.csv"), csvSheet(KindNonReturnable, {{"10010003", "商品三"}}));
    writeFile(file("titles.csv"), QStringLiteral("商品编码,名称\r\n10010003,商品三\r\n"));
    writeFile(file("columns.csv"), QStringLiteral("商品编码\r\n10010003\r\n"));
    // Encrypted workbooks, one under the name of another format.
    for (const auto &[name, bytes] : {std::pair{"password.xls", encrypted_workbooks::XlsWithFilePass()},
                                      std::pair{"password.xlsx", encrypted_workbooks::XlsWithFilePass()},
                                      std::pair{"package.xlsx", encrypted_workbooks::CompoundFileWithEncryptedPackage()}}) {
        QFile out(file(QString::fromUtf8(name)));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_FALSE(bytes.isEmpty());
        out.write(bytes);
    }
    const QString encrypted = QStringLiteral("工作簿已加密，请先在表格程序中取消密码后再导入。");
    const struct {
        const char *name;
        QString path;
        QString centre;
        QString message;
        QByteArray errorsFile; // empty: not compared
    } cases[] = {
        {"unknown centre", file("goods.csv"), "0199", "配送中心 0199 不存在，没有输入配送中心信息！", {}},
        {"a centre's parent", file("goods.csv"), "01", "配送中心 01 不是末级配送中心", {}},
        {"a store, not a centre", file("goods.csv"), "0201", "配送中心 0201 不存在", {}},
        {"a quote in the code", file("goods.csv"), "01'01", "不存在", {}},
        {"wrong titles", file("titles.csv"), kCentre, "第2列应为商品名称!", expectedErrorsFile({{0, "第2列应为商品名称!"}})},
        {"wrong columns", file("columns.csv"), kCentre, "Excel的列数不符，列数应为2",
         expectedErrorsFile({{0, "Excel的列数不符，列数应为2"}})},
        {"missing file", file("none.xlsx"), kCentre, "读取Excel文件时出错:", {}},
        {"an encrypted .xls", file("password.xls"), kCentre, encrypted, {}},
        {"an encrypted .xls named .xlsx", file("password.xlsx"), kCentre, encrypted, {}},
        {"an encrypted package", file("package.xlsx"), kCentre, encrypted, {}},
    };
    const QStringList before = demo->written();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(file("errors.csv"));
        const CommandRun result =
            run({c.path, "--page", "1", "--centre", c.centre, "--save", "--errors", file("errors.csv")});
        EXPECT_EQ(result.code, 1) << result.err.toStdString();
        EXPECT_TRUE(result.err.contains(c.message)) << result.err.toStdString();
        if (!c.errorsFile.isEmpty()) {
            EXPECT_EQ(fileBytes(file("errors.csv")), c.errorsFile);
        }
    }
    EXPECT_EQ(demo->written(), before);

    // An operator the database does not know is asked for a password like
    // any other and refused without saying whether the code or the password
    // was wrong; it is not taken for a failure of the data service.
    qputenv("GOODSBACK_PASSWORD", "not the password");
    const CommandRun unknownOperator = run({file("goods.csv"), "--page", "1", "--centre", kCentre, "--save", "--operator", "999"});
    qunsetenv("GOODSBACK_PASSWORD");
    EXPECT_EQ(unknownOperator.code, 1) << unknownOperator.err.toStdString();
    EXPECT_TRUE(unknownOperator.err.contains("操作员编码或密码不正确")) << unknownOperator.err.toStdString();
    EXPECT_FALSE(unknownOperator.err.contains("不存在")) << unknownOperator.err.toStdString();
    EXPECT_EQ(demo->written(), before);

    // A unit that is not the head office may not enter settings bills.
    QSqlQuery query(demo->database.connection());
    ASSERT_TRUE(query.exec("update tbSysMsg set f_csz='01' where f_Csmc='dwlx'"));
    const CommandRun branch = run({file("goods.csv"), "--page", "1", "--centre", kCentre, "--save"});
    EXPECT_EQ(branch.code, 1);
    EXPECT_TRUE(branch.err.contains("只有总部可以退货设置单！")) << branch.err.toStdString();
    EXPECT_EQ(demo->written(), before);
}

TEST_F(ImportCommand, BadCommandLinesExitWithTwo)
{
    writeFile(file("goods.csv"), csvSheet(KindNonReturnable, {{"10010003", "商品三"}}));
    const QString csv = file("goods.csv");
    const struct {
        const char *name;
        QStringList arguments;
        const char *message;
    } cases[] = {
        {"no file", {"--page", "1", "--centre", "0101"}, "FILE"},
        {"no page", {csv, "--centre", "0101"}, "--page N"},
        {"no centre", {csv, "--page", "1"}, "--centre CODE"},
        {"page 0", {csv, "--page", "0", "--centre", "0101"}, "--page takes"},
        {"page 4", {csv, "--page", "4", "--centre", "0101"}, "--page takes"},
        {"two files", {csv, csv, "--page", "1", "--centre", "0101"}, "unexpected argument"},
        {"bad today", {csv, "--page", "1", "--centre", "0101", "--today", "20051332"}, "--today"},
        {"unknown option", {csv, "--page", "1", "--centre", "0101", "--frobnicate"}, "frobnicate"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const CommandRun result = run(c.arguments);
        EXPECT_EQ(result.code, 2) << result.err.toStdString();
        EXPECT_TRUE(result.err.contains(QString::fromUtf8(c.message))) << result.err.toStdString();
    }
    // The help and the refusal of --page name the pages it takes.
    const CommandRun help = run({"--help"});
    const CommandRun page = run({csv, "--page", "5", "--centre", "0101"});
    for (int p = 0; p < kKindCount; ++p) {
        const QString choice = QStringLiteral("%1 or %2").arg(p + 1).arg(WorkbookImport::PageName(p));
        EXPECT_TRUE(help.out.contains(choice)) << help.out.toStdString();
        EXPECT_TRUE(page.err.contains(choice)) << page.err.toStdString();
    }
    // A database that is not there is not created.
    const CommandRun missing =
        RunCaptured(RunCommand, {"goodsback", "import", csv, "--page", "1", "--centre", "0101", "--database",
                                 OnPostgres() ? QStringLiteral("postgresql://nobody@127.0.0.1:1/none")
                                              : "sqlite:" + file("absent.db")});
    EXPECT_EQ(missing.code, 2) << missing.err.toStdString();
    EXPECT_FALSE(QFile::exists(file("absent.db")));
}

// The real program: help, and a dry run through the host's command line.
TEST_F(ImportCommand, RunsThroughTheProgram)
{
    const QString host = qEnvironmentVariable("GOODSBACK_HOST");
    if (host.isEmpty())
        GTEST_SKIP() << "GOODSBACK_HOST names no host program";
    writeFile(file("mixed.csv"), csvSheet(KindReturnable, kMixedRows));
    QProcess help;
    help.start(host, {"import", "--help"});
    ASSERT_TRUE(help.waitForFinished(60000));
    EXPECT_EQ(help.exitCode(), 0);
    const QString helpText = QString::fromUtf8(help.readAllStandardOutput());
    for (const char *option : {"--page", "--centre", "--dry-run", "--save", "--force", "--errors", "--operator",
                               "--database", "--today", "--sql-log"})
        EXPECT_TRUE(helpText.contains(QLatin1String(option))) << option;

    const QStringList before = demo->written();
    QProcess process;
    process.start(host, {"import", file("mixed.csv"), "--database", demo->database.url(), "--today", kToday, "--page",
                         "2", "--centre", kCentre, "--errors", file("errors.csv"), "--save"});
    ASSERT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitCode(), 1) << process.readAllStandardError().toStdString();
    EXPECT_EQ(fileBytes(file("errors.csv")), expectedErrorsFile(kMixedErrors));
    EXPECT_EQ(demo->written(), before);
}

// Workstations saving at once through the real program, as a script would
// start them (4 clients x 10 saves, each of goods of its own), beside one
// that keeps asking whether a store may return a goods item: every save
// succeeds, each client is told the bill its rows went into, and the month's
// numbers follow the ones before without a gap or a double.
TEST_F(ImportCommand, ManyProgramsSavingAtOnceAllSucceed)
{
    const QString host = qEnvironmentVariable("GOODSBACK_HOST");
    if (host.isEmpty())
        GTEST_SKIP() << "GOODSBACK_HOST names no host program";
    constexpr int kClients = 4;
    constexpr int kSaves = 10;
    const QStringList goods = freeGoods();
    ASSERT_GE(goods.size(), kClients * kSaves) << "the demo has enough goods without settings at the centre";
    const QString month = kToday.left(6);
    const int numbersBefore =
        demo->rows(QStringLiteral("select count(*) from tb%1_ddzx_thszdzb").arg(month)).value(0).toInt();
    const QString database = demo->database.url();
    demo->database.disconnect();

    struct Save {
        int exitCode = -1;
        QString bill;
        QString goods;
        QString err;
    };
    std::vector<Save> saves(kClients * kSaves);
    std::atomic<bool> savingDone{false};
    std::atomic<int> readerFailures{0};
    std::atomic<int> reads{0};
    const auto runProgram = [&host](const QStringList &arguments, QString *out, QString *err) {
        QProcess process;
        process.start(host, arguments);
        if (!process.waitForFinished(120000))
            return -1;
        *out = QString::fromUtf8(process.readAllStandardOutput());
        *err = QString::fromUtf8(process.readAllStandardError());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    };
    std::vector<std::thread> threads;
    for (int c = 0; c < kClients; ++c)
        threads.emplace_back([&, c] {
            for (int s = 0; s < kSaves; ++s) {
                Save &save = saves[c * kSaves + s];
                save.goods = goods.at(c * kSaves + s);
                const QString sheet = file(QStringLiteral("client%1-save%2.csv").arg(c).arg(s));
                writeFile(sheet, csvSheet(KindNonReturnable, {{save.goods, QStringLiteral("商品")}}));
                QString out;
                save.exitCode = runProgram({"import", sheet, "--database", database, "--today", kToday, "--page", "1",
                                            "--centre", kCentre, "--save", "--force"},
                                           &out, &save.err);
                const QRegularExpressionMatch told = QRegularExpression("saved bill (\\d+): 1 rows").match(out);
                save.bill = told.captured(1);
            }
        });
    std::thread reader([&] {
        while (!savingDone) {
            QString out, err;
            if (runProgram({"check", "--database", database, "--today", kToday, "--store", "0201", "--goods",
                            "10010001", "--centre", kCentre},
                           &out, &err)
                != 0)
                ++readerFailures;
            ++reads;
        }
    });
    for (std::thread &t : threads)
        t.join();
    savingDone = true;
    reader.join();

    QSet<QString> told;
    for (const Save &save : saves) {
        EXPECT_EQ(save.exitCode, 0) << save.err.toStdString();
        EXPECT_FALSE(told.contains(save.bill)) << "bill " << save.bill.toStdString() << " told twice";
        told.insert(save.bill);
        EXPECT_EQ(demo->rows(QStringLiteral("select f_spbm from tb%1_ddzx_thszdcb where f_djh='%2'").arg(month, save.bill)),
                  QStringList{save.goods})
            << "bill " << save.bill.toStdString();
    }
    QStringList expectedNumbers, numbers;
    for (int n = 1; n <= numbersBefore + kClients * kSaves; ++n)
        expectedNumbers << QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0'));
    numbers = demo->rows(QStringLiteral("select f_djh from tb%1_ddzx_thszdzb order by f_djh").arg(month));
    EXPECT_EQ(numbers, expectedNumbers);
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(readerFailures.load(), 0);
}

} // namespace
