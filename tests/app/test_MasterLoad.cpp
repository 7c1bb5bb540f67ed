// `goodsback load-master`: master data from CSV files and workbooks into a
// database set up with `goodsback init`, on the run's engine. A file loads
// whole or not at all; problems come with their rows; levels and leaf flags
// follow the codes; --merge and --replace handle rows the database has; a
// text is stored exactly as the file has it.
#include "Commands.h"
#include "CommandRun.h"
#include "InitCommand.h"
#include "MasterLoadCommand.h"
#include "ServiceOptions.h"
#include "dataservice/ClientDataSet.h"
#include "dataservice/DataServiceClient.h"
#include "lookup/LookupStatements.h"
#include "service/DataServiceFactory.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Joins GOODSBACK_SOURCE_DIR and the relative path with a slash. If the variable is unset, the
// prefix is empty and the path starts at "/", so every example and fixture lookup then fails.
QString sourceFile(const QString &relative)
{
    return qEnvironmentVariable("GOODSBACK_SOURCE_DIR") + QLatin1Char('/') + relative;
}

// Maps a kind to its example CSV, e.g. "goods" gives "<source>/examples/goods.csv".
QString example(const QString &kind) { return sourceFile(QStringLiteral("examples/%1.csv").arg(kind)); }
// The name is used as given, extension included, so one fixture name can pick either a CSV file or
// a workbook.
QString fixture(const QString &name) { return sourceFile(QStringLiteral("tests/fixtures/master/") + name); }

// Kinds in the order their references need: departments name department classes, goods sit under
// goods classes, and supplier-goods name both suppliers and goods items. loadExamples(n) loads the
// first n of these, so n decides which tables a test starts with.
const QStringList kLoadingOrder{"department-classes", "departments", "goods-classes", "goods", "suppliers", "supplier-goods"};

// Each test gets a database just set up by init with operator 001, plus a temporary directory for
// the CSV files it writes.
class MasterLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_TEST_ENGINE();
        database.emplace("master");
        // Init takes the first operator's password from this variable. load() and the audit runs
        // sign in with the same text, so the two strings must stay equal.
        qputenv("GOODSBACK_PASSWORD", "first operator's password");
        // --today pins the date to 20250315. The loads pass the same date, so date columns such as
        // f_jdrq and f_scrq can be compared with that literal.
        const CommandRun init = RunCaptured(RunInitCommand, {"goodsback", "init", "--database", database->url(), "--operator",
                                                             "001", "--operator-name", "甲", "--today", "20250315"});
        // Unset straight away so a later run sees only the password it sets itself; the
        // wrong-password case depends on that.
        qunsetenv("GOODSBACK_PASSWORD");
        // A fatal failure in SetUp keeps gtest from running the test body, so no test runs against
        // a database init did not finish.
        ASSERT_EQ(init.code, 0) << init.err.toStdString();
    }

    // Loads as operator 001, signed in with the password init gave.
    CommandRun load(const QString &kind, const QString &file, const QStringList &options = {})
    {
        // Every load signs in as the operator init made; the variable is cleared after the run, as
        // in SetUp.
        qputenv("GOODSBACK_PASSWORD", "first operator's password");
        // Extra options go after KIND and FILE, e.g. {"--merge"} gives [..., "suppliers", file,
        // "--merge"].
        const CommandRun run = RunCaptured(RunMasterLoadCommand, QStringList{"goodsback", "load-master", "--database",
                                                                             database->url(), "--today", "20250315", kind, file}
                                                                     + options);
        qunsetenv("GOODSBACK_PASSWORD");
        return run;
    }

    // ASSERT_EQ inside a helper only returns from the helper. The calling test keeps running after
    // a failed example load, but the failure is still recorded.
    void loadExamples(int count)
    {
        for (int i = 0; i < count; ++i) {
            // Loads the example file of each of the first count kinds, in kLoadingOrder.
            const CommandRun run = load(kLoadingOrder.at(i), example(kLoadingOrder.at(i)));
            ASSERT_EQ(run.code, 0) << kLoadingOrder.at(i).toStdString() << ": " << run.err.toStdString();
        }
    }

    // Writes the text as UTF-8 under the temporary directory and returns the full path. WriteOnly
    // truncates, so reusing a name such as "refused.csv" replaces the earlier contents. The QFile
    // closes when it goes out of scope, before the command reads the file.
    QString csv(const QString &name, const QString &text)
    {
        QFile file(dir.file(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        return file.fileName();
    }

    // The rows of a query, each as its values joined by "|".
    QStringList rows(const QString &sql) const
    {
        QSqlQuery query(database->connection());
        EXPECT_TRUE(query.exec(sql)) << sql.toStdString();
        QStringList result;
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < query.record().count(); ++i)
                values.append(query.value(i).toString());
            result.append(values.join(QLatin1Char('|')));
        }
        return result;
    }

    // Every column of every row of the table, in key order.
    QStringList dump(const QString &table, const QString &key) const
    {
        // Table and key are put into the SQL as given. Tests compare one dump taken before a load
        // with one taken after to show that a refused load changed no row.
        return rows(QStringLiteral("select * from %1 order by %2").arg(table, key));
    }

    // Optional so the database is built in SetUp, after the engine check, rather than when the
    // fixture is constructed.
    std::optional<TestDatabase> database;
    TempDir dir;
};

TEST_F(MasterLoad, TheExampleFilesLoadInOrderAndTheLookupsFindWhatTheyHold)
{
    // Row counts of the example files, in kLoadingOrder order. A fresh database adds every row, so
    // read and added are the same number.
    const int expectedRows[] = {2, 4, 5, 8, 2, 8};
    for (int i = 0; i < kLoadingOrder.size(); ++i) {
        const CommandRun run = load(kLoadingOrder.at(i), example(kLoadingOrder.at(i)));
        ASSERT_EQ(run.code, 0) << kLoadingOrder.at(i).toStdString() << ": " << run.err.toStdString();
        // QString::arg fills both %1 markers, e.g. 4 gives "4 rows read, 4 added, 0 updated, 0
        // deleted".
        const QString summary = QStringLiteral("%1 rows read, %1 added, 0 updated, 0 deleted").arg(expectedRows[i]);
        EXPECT_TRUE(run.out.contains(summary)) << run.out.toStdString();
    }
    // Level follows code length within the hierarchy: 10 is level 1, 1001 level 2, and 10010001
    // level 3. Only the item is a leaf. A class's f_spfl is its own code, while the item's f_spfl
    // is the class above it. Only the item gets f_jdrq, set to the --today date.
    EXPECT_EQ(rows("select f_spbm,f_jb,f_mj,f_spfl,f_jdrq from tbspda where f_spbm in ('10','1001','10010001') order by f_spbm"),
              QStringList({"10|1|0|10|", "1001|2|0|1001|", "10010001|3|1|1001|20250315"}));
    // The first department, 01, has type 00, level 1, leaf 1, f_kzbz 0 and an empty f_bmflbm.
    EXPECT_EQ(rows("select f_bmbm,f_bmlx,f_jb,f_mj,f_kzbz,f_bmflbm from tbbmda order by f_bmbm").first(), "01|00|1|1|0|");

    // The lookups of the forms, through the data service.
    DataServiceOptions options;
    options.databaseUrl = database->url();
    QString error;
    // Opens the data service on the same database, so the lookups the forms use read what
    // load-master wrote.
    HalvaneMIS_TLB::ICoorDisp *service = OpenDataService(options, &error);
    ASSERT_TRUE(service) << error.toStdString();
    const DataServiceClient client(service);
    service->Release();
    ClientDataSet result;
    // Records are numbered from 1 here; record 3 below is the last of three.
    ASSERT_TRUE(client.QueryData(LookupStatements::goodsMinLevel("1001"), result));
    EXPECT_EQ(result.asInteger(1, "m_jb"), 2);
    // Level-3 rows under 1001: three goods items, the first in the result being 矿泉水.
    ASSERT_TRUE(client.QueryData(LookupStatements::goodsLevel(3, "1001"), result));
    EXPECT_EQ(result.recordCount(), 3);
    EXPECT_EQ(result.asString(1, "f_spmc"), "矿泉水");
    // Department type 00 at level 1, with "0" as the last argument; exactly one department
    // matches.
    ASSERT_TRUE(client.QueryData(LookupStatements::departmentLevel("f_bmlx='00'", 1, "", "0"), result));
    ASSERT_EQ(result.recordCount(), 1) << "the distribution centre, found with the control flag the entry form passes";
    EXPECT_EQ(result.asString(1, "f_bmmc"), "城东配送中心");
    // The left join lists supplier G002's goods with their names, ordered by goods code. The third
    // one must have a name, so the item it points to was loaded.
    ASSERT_TRUE(client.QueryData("select sp.f_spmc,dz.f_spbm from tbgysdz dz left join tbspda sp on dz.f_spbm=sp.f_spbm "
                                 "where dz.f_gysbm='G002' order by dz.f_spbm",
                                 result));
    ASSERT_EQ(result.recordCount(), 3);
    EXPECT_EQ(result.asString(3, "f_spmc"), "牙膏");
}

TEST_F(MasterLoad, EveryKindLoadsFromAWorkbook)
{
    // Loads the six workbooks in the same dependency order as the CSV examples.
    for (const QString &kind : kLoadingOrder) {
        const CommandRun run = load(kind, fixture(kind + ".xlsx"));
        ASSERT_EQ(run.code, 0) << kind.toStdString() << ": " << run.err.toStdString();
    }
    EXPECT_EQ(rows("select f_bmflbm,f_bmflmc,f_jb,f_mj from tbbmflda order by 1"), QStringList({"01|直营店|1|1", "02|加盟店|1|1"}));
    // Departments 02 and 03 come with class 01 and 04 with class 02. Department 01 has no class
    // and an f_pszq of 0.
    EXPECT_EQ(rows("select f_bmbm,f_bmlx,f_pszq,f_bmflbm from tbbmda order by 1"),
              QStringList({"01|00|0|", "02|01|3|01", "03|01|3|01", "04|04|7|02"}));
    // Numbers from cells read back as plain text, e.g. 1.5 and 365. Items get level 3, leaf 1 and
    // their class in f_spfl, as from CSV.
    EXPECT_EQ(rows("select f_spbm,f_spmc,f_jldw,f_xsdj,f_bzq,f_jb,f_mj,f_spfl from tbspda where f_mj=1 order by 1"),
              QStringList({"10010001|矿泉水|瓶|1.5|365|3|1|1001", "10010002|橙汁|盒|8.8|270|3|1|1001",
                           "20010001|洗发水|瓶|29.9|1095|3|1|2001"}));
    EXPECT_EQ(rows("select f_gysbm,f_gysmc from tbgysda order by 1"),
              QStringList({"G001|清泉饮品食品有限公司", "G002|华洁日化有限公司"}));
    EXPECT_EQ(rows("select f_gysbm,f_spbm from tbgysdz order by 1,2"),
              QStringList({"G001|10010001", "G001|10010002", "G002|20010001"}));
}

TEST_F(MasterLoad, AFileWithBadRowsIsReportedRowByRowAndNothingIsWritten)
{
    // Loads department classes, departments and goods classes, so goods rows have classes to sit
    // under while no goods item exists yet.
    loadExamples(3);
    const QStringList before = dump("tbspda", "f_spbm");
    const CommandRun run = load("goods", fixture("goods-bad.csv"));
    // Exit code 1 is a refused file; every problem is listed before the command stops.
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains("nothing was written")) << run.err.toStdString();
    // The header is row 1, so the first data row is row 2. Each message names the column with its
    // heading in brackets.
    const char *expected[] = {
        "row 2, f_spbm (商品编码): a goods item cannot have codes under it, but 100100010 begins with 10010001",
        "row 3, f_spbm (商品编码): 10010001 is in the file twice: also on row 2",
        "row 4, f_spbm (商品编码): is empty",
        "row 5, f_spbm (商品编码): \"1001 0002\" is not a code",
        "row 6, f_spmc (商品名称): is empty",
        "row 7, f_xsdj (零售单价): \"abc\" is not a number",
        "row 8, f_spmc (商品名称): is 62 bytes long; the column holds 60",
        "row 9, f_jb (级别): is 2, but the codes make 10010006 level 3 (under 1001)",
        "row 12, f_jldw (计量单位): is 12 bytes long; the column holds 10",
        "row 13, f_mj (末级): is 0, but should be 1: a goods item is always 1",
    };
    for (const char *line : expected)
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(line))) << line << "\n" << run.err.toStdString();
    // Row 10's code lies under the item on row 2, so the problem is reported once, at row 2 (first
    // message above), and not at row 10.
    EXPECT_FALSE(run.err.contains("row 10")) << "the row under an item is reported at the item";
    // The blank row 11 gives no message but keeps its number: the rows after it are still reported
    // as 12 and 13.
    EXPECT_FALSE(run.err.contains("row 11")) << "a blank row is skipped";
    // The goods table is unchanged even though several rows of the file were valid.
    EXPECT_EQ(dump("tbspda", "f_spbm"), before);

    // A bad header stops before the rows.
    const CommandRun header = load("goods", csv("header.csv", "f_spbm,price,f_spbm\n1,x,1\n"));
    EXPECT_EQ(header.code, 1);
    EXPECT_TRUE(header.err.contains("row 1: column 2 \"price\" is not a column of goods")) << header.err.toStdString();
    EXPECT_TRUE(header.err.contains("row 1, f_spbm (商品编码): named twice")) << header.err.toStdString();
    EXPECT_TRUE(header.err.contains("row 1, f_spmc (商品名称): the header lacks this column")) << header.err.toStdString();
    // A header with no rows is an error, not an empty load.
    EXPECT_EQ(load("goods", csv("empty.csv", "f_spbm,f_spmc\n")).code, 1) << "a file with no rows loads nothing";
    EXPECT_EQ(dump("tbspda", "f_spbm"), before);
}

// Workbooks are checked as CSV files are: the problems come with the sheet's
// row numbers (a blank row keeps its number) and a bad file writes nothing;
// then a clean workbook of the same kind loads whole.
TEST_F(MasterLoad, WorkbooksWithBadRowsAreReportedByRowAndNothingIsWritten)
{
    // As in the CSV test: department and goods classes exist, plus the example departments, so
    // departments-bad.xlsx can hit an existing code.
    loadExamples(3);
    // kRefused and kDone are the expected exit codes. The problems list must be complete, because
    // the total count is checked as well.
    const struct {
        const char *kind;
        const char *file;
        const char *table;
        const char *key;
        int code;
        std::vector<const char *> problems;
    } cases[] = {
        {"goods", "goods-bad.xlsx", "tbspda", "f_spbm", kRefused,
         {"row 3, f_spbm (商品编码): 10010001 is in the file twice: also on row 2",
          "row 5, f_spmc (商品名称): is empty",
          "row 6, f_xsdj (零售单价): \"abc\" is not a number",
          "row 7, f_spbm (商品编码): \"1001 0004\" is not a code",
          "row 8, f_spmc (商品名称): is 62 bytes long; the column holds 60"}},
        {"departments", "departments-bad.xlsx", "tbbmda", "f_bmbm", kRefused,
         {"row 3, f_bmlx (部门类型): \"99\" is not one of 00, 01",
          "row 4, f_pszq (配送周期): \"三天\" is not a whole number",
          "row 5, f_bmflbm (部门分类编码): the database has no department class 09",
          "row 6, f_bmbm (部门编码): department 02 is in the database already"}},
        {"goods", "goods.xlsx", "tbspda", "f_spbm", kDone, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QStringList before = dump(c.table, c.key);
        const CommandRun run = load(c.kind, fixture(c.file));
        EXPECT_EQ(run.code, c.code) << run.err.toStdString();
        for (const char *problem : c.problems)
            EXPECT_TRUE(run.err.contains(QString::fromUtf8(problem))) << problem << "\n" << run.err.toStdString();
        if (c.code == kDone) {
            EXPECT_TRUE(run.out.contains("3 rows read, 3 added, 0 updated, 0 deleted")) << run.out.toStdString();
            // Exactly three new rows. Together with the check at the end, this shows the clean
            // workbook loaded whole.
            EXPECT_EQ(dump(c.table, c.key).size(), before.size() + 3);
            continue;
        }
        // One problem a bad row: the good first row and the blank one add none.
        EXPECT_TRUE(run.err.contains(QStringLiteral("%1 problems; nothing was written").arg(c.problems.size())))
            << run.err.toStdString();
        // Row 2 of each bad workbook is valid and must not be reported.
        EXPECT_FALSE(run.err.contains("row 2,")) << run.err.toStdString();
        EXPECT_EQ(dump(c.table, c.key), before);
    }
    // Only the clean workbook's three items are present; neither bad workbook left any row.
    EXPECT_EQ(rows("select f_spbm,f_spmc,f_xsdj,f_jb,f_mj,f_spfl from tbspda where f_mj=1 order by 1"),
              QStringList({"10010001|矿泉水|1.5|3|1|1001", "10010002|橙汁|8.8|3|1|1001", "20010001|洗发水|29.9|3|1|2001"}));
}

TEST_F(MasterLoad, LevelsAndLeafFlagsFollowTheCodes)
{
    // A class under an existing leaf makes it a parent; one put between
    // two levels moves the rows under it a level down.
    ASSERT_EQ(load("department-classes", csv("a.csv", "f_bmflbm,f_bmflmc\n01,门店\n010101,社区店\n")).code, 0);
    EXPECT_EQ(rows("select f_bmflbm,f_jb,f_mj from tbbmflda order by 1"), QStringList({"01|1|0", "010101|2|1"}));
    // Inserting 0101 between the two moves 010101 to level 3. The given f_jb of 2 matches the
    // derived level, so it is accepted. 02 becomes a new top-level leaf.
    const CommandRun between = load("department-classes", csv("b.csv", "f_bmflbm,f_bmflmc,f_jb\n0101,直营门店,2\n02,加盟\n"));
    ASSERT_EQ(between.code, 0) << between.err.toStdString();
    // Only 010101 changed as an existing row; 01 was already a non-leaf, so the count is 1.
    EXPECT_TRUE(between.out.contains("1 other rows given a new level or leaf flag")) << between.out.toStdString();
    EXPECT_EQ(rows("select f_bmflbm,f_jb,f_mj from tbbmflda order by 1"),
              QStringList({"01|1|0", "0101|2|0", "010101|3|1", "02|1|1"}));

    const struct {
        const char *kind;
        const char *text;
        const char *problem;
    } refused[] = {
        {"department-classes", "f_bmflbm,f_bmflmc,f_mj\n0102,x,0\n", "row 2, f_mj (末级): is 0, but should be 1: no other code begins with 0102"},
        {"department-classes", "f_bmflbm,f_bmflmc,f_jb\n03,x,2\n", "is 2, but the codes make 03 level 1 (at the top: no other code begins it)"},
    };
    for (const auto &c : refused) {
        const CommandRun run = load(c.kind, csv("refused.csv", QString::fromUtf8(c.text)));
        EXPECT_EQ(run.code, 1) << c.text;
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.problem))) << run.err.toStdString();
    }

    // The goods table holds classes and items: an item never has codes under
    // it, and a code keeps its kind.
    ASSERT_EQ(load("goods-classes", csv("gc.csv", "f_spbm,f_spmc\n10,食品\n")).code, 0);
    // The item 1001 lands at level 2 under class 10 and takes 10 as its f_spfl.
    ASSERT_EQ(load("goods", csv("g.csv", "f_spbm,f_spmc\n1001,面包\n")).code, 0);
    EXPECT_EQ(rows("select f_spbm,f_jb,f_mj,f_spfl from tbspda order by 1"), QStringList({"10|1|0|10", "1001|2|1|10"}));
    const struct {
        const char *kind;
        const char *text;
        const char *problem;
    } goods[] = {
        {"goods", "f_spbm,f_spmc\n100101,x\n", "100101 begins with the goods item 1001 of the database"},
        {"goods-classes", "f_spbm,f_spmc\n100101,x\n", "100101 begins with the goods item 1001 of the database"},
        {"goods", "f_spbm,f_spmc\n1,x\n", "a goods item cannot have codes under it, but"},
        {"goods-classes", "f_spbm,f_spmc\n1001,x\n", "1001 is a goods item in the database, not a goods class"},
        {"goods", "f_spbm,f_spmc\n10,x\n", "10 is a goods class in the database, not a goods item"},
        {"goods", "f_spbm,f_spmc,f_spfl\n1002,x,99\n", "the database has no goods class 99"},
    };
    const QStringList before = dump("tbspda", "f_spbm");
    for (const auto &c : goods) {
        const CommandRun run = load(c.kind, csv("goods.csv", QString::fromUtf8(c.text)), {"--merge"});
        EXPECT_EQ(run.code, 1) << c.text;
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.problem))) << c.text << ": " << run.err.toStdString();
    }
    // None of the six refused loads changed the goods table.
    EXPECT_EQ(dump("tbspda", "f_spbm"), before);
}

TEST_F(MasterLoad, ReferencesToOtherKindsMustBeInTheDatabase)
{
    // Loads everything except supplier-goods, so tbgysdz stays empty and the suppliers and goods
    // references can be tested.
    loadExamples(5);
    const struct {
        const char *kind;
        const char *text;
        const char *problem;
    } cases[] = {
        {"departments", "f_bmbm,f_bmmc,f_bmlx,f_bmflbm\n05,x,01,09\n", "row 2, f_bmflbm (部门分类编码): the database has no department class 09 (load department-classes first)"},
        {"departments", "f_bmbm,f_bmmc,f_bmlx\n05,x,99\n", "\"99\" is not one of 00, 01"},
        {"supplier-goods", "f_gysbm,f_spbm\nG009,10010001\n", "the database has no supplier G009 (load suppliers first)"},
        {"supplier-goods", "f_gysbm,f_spbm\nG001,1001\n", "1001 is a goods class; a supplier delivers goods items"},
        {"supplier-goods", "f_gysbm,f_spbm\nG001,99990001\n", "the database has no goods item 99990001 (load goods first)"},
    };
    for (const auto &c : cases) {
        const CommandRun run = load(c.kind, csv("ref.csv", QString::fromUtf8(c.text)));
        EXPECT_EQ(run.code, 1) << c.text;
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.problem))) << c.text << ": " << run.err.toStdString();
    }
    // Still the four example departments; the bad department rows added none.
    EXPECT_EQ(rows("select count(*) from tbbmda"), QStringList{"4"});
    EXPECT_EQ(rows("select count(*) from tbgysdz"), QStringList{"0"});
}

TEST_F(MasterLoad, RowsTheDatabaseHasAreRefusedMergedOrReplaced)
{
    // Loads all six examples, so suppliers G001 and G002 have supplier-goods rows.
    loadExamples(6);
    // Without a choice an existing key is an error.
    const QString changed = csv("s.csv", "f_gysbm,f_gysmc\nG001,新名称\nG003,新供应商\n");
    const CommandRun refused = load("suppliers", changed);
    EXPECT_EQ(refused.code, 1);
    EXPECT_TRUE(refused.err.contains("row 2, f_gysbm (供应商编码): supplier G001 is in the database already")) << refused.err.toStdString();
    // The new supplier G003 was not added either, because one bad row refuses the whole file.
    EXPECT_EQ(rows("select count(*) from tbgysda"), QStringList{"2"});

    const CommandRun merged = load("suppliers", changed, {"--merge"});
    ASSERT_EQ(merged.code, 0) << merged.err.toStdString();
    // With --merge, G001 is updated and G003 added.
    EXPECT_TRUE(merged.out.contains("2 rows read, 1 added, 1 updated, 0 deleted")) << merged.out.toStdString();
    EXPECT_EQ(rows("select f_gysbm,f_gysmc from tbgysda order by 1"),
              QStringList({"G001|新名称", "G002|华洁日化有限公司", "G003|新供应商"}));

    // --merge: a cell left empty keeps what the row has.
    ASSERT_EQ(load("goods", csv("g.csv", "f_spbm,f_spmc,f_xsdj,f_jldw\n10010001,矿泉水大瓶,2.5,\n"), {"--merge"}).code, 0);
    EXPECT_EQ(rows("select f_spmc,f_xsdj,f_jldw,f_ggxh from tbspda where f_spbm='10010001'"),
              QStringList{"矿泉水大瓶|2.5|瓶|550ml"});
    const CommandRun again = load("supplier-goods", example("supplier-goods"), {"--merge"});
    ASSERT_EQ(again.code, 0) << again.err.toStdString();
    // Rows equal to stored ones count as already present, not as updated.
    EXPECT_TRUE(again.out.contains("8 rows read, 0 added, 0 updated, 0 deleted, 8 already present")) << again.out.toStdString();

    // --replace refuses to delete what other rows name ...
    const QStringList suppliers = dump("tbgysda", "f_gysbm");
    // Replacing with G002 alone would delete G001 and G003. Only G001 is named by other rows (five
    // in tbgysdz), so only it is listed, and nothing changes.
    const CommandRun named = load("suppliers", csv("r.csv", "f_gysbm,f_gysmc\nG002,华洁\n"), {"--replace"});
    EXPECT_EQ(named.code, 1);
    EXPECT_TRUE(named.err.contains("--replace would delete 1 supplier that other rows still name: G001 (5 rows of tbgysdz)"))
        << named.err.toStdString();
    EXPECT_EQ(dump("tbgysda", "f_gysbm"), suppliers);
    // Both deleted classes are listed, each with what still names it.
    const CommandRun classes = load("goods-classes", csv("rc.csv", "f_spbm,f_spmc\n10,食品\n1001,饮料\n1002,零食\n"), {"--replace"});
    EXPECT_EQ(classes.code, 1);
    EXPECT_TRUE(classes.err.contains("--replace would delete 2 goods classes that other rows still name: 20 (the goods item 20010001 under it); "
                                    "2001 (3 rows of tbspda, the goods item 20010001 under it)")) << classes.err.toStdString();

    // ... and replaces the rest in one go.
    const CommandRun replaced = load("suppliers", csv("r2.csv", "f_gysbm,f_gysmc\nG001,清泉\nG002,华洁\n"), {"--replace"});
    ASSERT_EQ(replaced.code, 0) << replaced.err.toStdString();
    EXPECT_TRUE(replaced.out.contains("2 rows read, 0 added, 2 updated, 1 deleted")) << replaced.out.toStdString();
    EXPECT_EQ(rows("select f_gysbm,f_gysmc from tbgysda order by 1"), QStringList({"G001|清泉", "G002|华洁"}));
    // The supplier deleted for good leaves a trace, written with the load;
    // the refused loads above left none.
    EXPECT_EQ(rows("select f_bm,f_jlbm,f_czybm,f_ly,f_scrq from tbgbscjl"),
              QStringList{"tbgysda|G003|001|load-master --replace suppliers|20250315"});
    // `goodsback audit` reads it back for the day, with the operator's name.
    qputenv("GOODSBACK_PASSWORD", "first operator's password");
    // audit is run through RunCommand, signing in with the same password as load().
    const CommandRun audit = RunCaptured(RunCommand, {"goodsback", "audit", "--database", database->url(), "--from",
                                                      "20250315", "--to", "20250315"});
    // A range ending the day before the load should list no deletion.
    const CommandRun before = RunCaptured(RunCommand, {"goodsback", "audit", "--database", database->url(), "--from",
                                                       "20250101", "--to", "20250314"});
    qunsetenv("GOODSBACK_PASSWORD");
    ASSERT_EQ(audit.code, 0) << audit.err.toStdString();
    const QStringList lines = audit.out.split('\n', Qt::SkipEmptyParts);
    // One header line and one line for the G003 deletion.
    ASSERT_EQ(lines.size(), 2) << audit.out.toStdString();
    EXPECT_TRUE(lines.at(0).startsWith("删除日期\t删除时间\t操作员编码\t操作员名称\t来源")) << lines.at(0).toStdString();
    EXPECT_TRUE(lines.at(1).startsWith("20250315\t")) << lines.at(1).toStdString();
    // The operator name 甲 comes from init, not from this load.
    EXPECT_TRUE(lines.at(1).contains("\t001\t甲\tload-master --replace suppliers\ttbgysda\t")) << lines.at(1).toStdString();
    EXPECT_TRUE(lines.at(1).contains("\tG003\t")) << lines.at(1).toStdString();
    ASSERT_EQ(before.code, 0) << before.err.toStdString();
    // Only the header's line break, so no earlier deletion was reported.
    EXPECT_EQ(before.out.count('\n'), 1) << "the header only";
    // Replacing departments with 01 and 0101 deletes the other example departments. 0101 becomes
    // level 2 under 01, which turns non-leaf.
    const CommandRun departments = load("departments", csv("d.csv", "f_bmbm,f_bmmc,f_bmlx\n01,配送中心,00\n0101,一号店,01\n"), {"--replace"});
    ASSERT_EQ(departments.code, 0) << departments.err.toStdString();
    EXPECT_EQ(rows("select f_bmbm,f_jb,f_mj from tbbmda order by 1"), QStringList({"01|1|0", "0101|2|1"}));
    // Each tbbmda trace row is for a deleted code, never for the kept 01 or 0101; the next line
    // requires at least one.
    EXPECT_EQ(rows("select count(*) from tbgbscjl where f_bm='tbbmda'"),
              QStringList{rows("select count(*) from tbgbscjl where f_bm='tbbmda' and f_jlbm not in ('01','0101')")});
    EXPECT_GT(rows("select count(*) from tbgbscjl where f_bm='tbbmda'").value(0).toInt(), 0);

    // A load under a wrong password is refused without a word of which part was wrong.
    qputenv("GOODSBACK_PASSWORD", "not it");
    // No --today here, so this run uses the real date; it is refused at sign-in before the file
    // matters.
    const CommandRun wrong = RunCaptured(RunMasterLoadCommand, {"goodsback", "load-master", "--database", database->url(),
                                                                "suppliers", csv("w.csv", "f_gysbm,f_gysmc\nG009,x\n"), "--merge"});
    qunsetenv("GOODSBACK_PASSWORD");
    EXPECT_EQ(wrong.code, 1);
    // The message does not say whether the operator code or the password was wrong.
    EXPECT_TRUE(wrong.err.contains("操作员编码或密码不正确")) << wrong.err.toStdString();
    EXPECT_EQ(rows("select count(*) from tbgysda where f_gysbm='G009'"), QStringList{"0"});
}

TEST_F(MasterLoad, TextsAreStoredExactlyAsTheFileHasThem)
{
    // Only department classes are loaded, so tbbmflda's two rows can show that the SQL-like name
    // ran nothing.
    loadExamples(1);
    const QStringList names{
        "O'Brien's \"茶\" 店",
        "x'); delete from tbbmflda; --",
        "back\\slash\\' or '1'='1",
        "100% _all_ ;",
        "三十个汉字三十个汉字三十个汉字三十个汉字三十个汉字三十个汉字", // exactly the column's 60 bytes
    };
    QString text = "f_gysbm,f_gysmc\n";
    for (int i = 0; i < names.size(); ++i)
        text += QStringLiteral("H%1,\"%2\"\n").arg(i).arg(QString(names.at(i)).replace("\"", "\"\""));
    const CommandRun run = load("suppliers", csv("hostile.csv", text));
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    // Ordered by code, H0 to H4 come back in the order of names, each exactly as written.
    EXPECT_EQ(rows("select f_gysmc from tbgysda order by f_gysbm"), names);
    EXPECT_EQ(rows("select count(*) from tbbmflda"), QStringList{"2"});

    const struct {
        const char *cell;
        const char *problem;
    } refused[] = {
        {"\"two\nlines\"", "holds a line break, a tab or another control character"},
        {"\"a\tb\"", "holds a line break, a tab or another control character"},
        {"三十个汉字三十个汉字三十个汉字三十个汉字三十个汉字三十个汉字多", "is 62 bytes long; the column holds 60"},
    };
    for (const auto &c : refused) {
        const CommandRun bad = load("suppliers", csv("bad.csv", QStringLiteral("f_gysbm,f_gysmc\nZ1,%1\n").arg(QString::fromUtf8(c.cell))));
        EXPECT_EQ(bad.code, 1) << c.cell;
        EXPECT_TRUE(bad.err.contains(QString::fromUtf8(c.problem))) << bad.err.toStdString();
    }
    // A single quote is allowed in a name but not in a code.
    const CommandRun quoteInCode = load("suppliers", csv("code.csv", "f_gysbm,f_gysmc\n\"Z'1\",x\n"));
    EXPECT_EQ(quoteInCode.code, 1);
    EXPECT_TRUE(quoteInCode.err.contains("\"Z'1\" is not a code")) << quoteInCode.err.toStdString();
    // Still only the five H rows; none of the refused loads added Z1 or Z'1.
    EXPECT_EQ(rows("select count(*) from tbgysda"), QStringList{QString::number(names.size())});
}

TEST_F(MasterLoad, WhenTheDatabaseRefusesARowNoRowOfTheFileIsWritten)
{
    // The trigger refuses G002 only when it is inserted, after G001 in the example file.
    SQLITE_ONLY(); // the refusal is an SQLite trigger
    {
        QSqlQuery query(database->connection());
        ASSERT_TRUE(query.exec("create trigger refuse_g002 before insert on tbgysda when new.f_gysbm='G002' "
                               "begin select raise(abort, 'G002 refused'); end"));
    }
    const CommandRun run = load("suppliers", example("suppliers"));
    // kFailed is a different exit code from the 1 of a refused file.
    EXPECT_EQ(run.code, kFailed) << "a failed statement is a data-service error";
    EXPECT_TRUE(run.err.contains("the database refused the load; nothing was written")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("G002 refused")) << run.err.toStdString();
    // G001 was inserted before the refusal and is rolled back with the rest, so the file writes in
    // one transaction.
    EXPECT_EQ(rows("select count(*) from tbgysda"), QStringList{"0"}) << "G001, before the refused row, is not kept";
}

TEST_F(MasterLoad, ABadCommandLineOrDatabaseIsRefused)
{
    const QString file = example("suppliers");
    const struct {
        QStringList arguments;
        int code;
        const char *reason;
    } cases[] = {
        {{"suppliers", file}, 2, "--database"},
        {{"--database", database->url(), "suppliers"}, 2, "KIND and FILE"},
        {{"--database", database->url(), "vendors", file}, 2, "unknown kind \"vendors\""},
        {{"--database", database->url(), "suppliers", file, "--merge", "--replace"}, 2, "exclude each other"},
        {{"--database", database->url(), "suppliers", file, "extra"}, 2, "unexpected argument: extra"},
        {{"--database", database->url(), "suppliers", file, "--progress-every", "0"}, 2, "--progress-every"},
        {{"--database", database->url(), "suppliers", file, "--no-such-option"}, 2, "no-such-option"},
        {{"--database", database->url(), "suppliers", dir.file("none.csv")}, 1, "there is no file"},
        {{"--database", "sqlite:" + dir.file("never.sqlite"), "suppliers", file}, 2, "goodsback init --database"},
        {{"--database", "sqlite:" + dir.file("no/such/folder/x.sqlite"), "suppliers", file}, 2, "does not exist"},
    };
    for (const auto &c : cases) {
        const CommandRun run = RunCaptured(RunMasterLoadCommand, QStringList{"goodsback", "load-master"} + c.arguments);
        EXPECT_EQ(run.code, c.code) << c.reason;
        EXPECT_TRUE(run.err.contains(c.reason)) << c.reason << ": " << run.err.toStdString();
    }
    // None of the cases wrote a supplier.
    EXPECT_EQ(rows("select count(*) from tbgysda"), QStringList{"0"});
}

TEST_F(MasterLoad, TheProgramLoadsAFileAndReportsProgress)
{
    const QString host = qEnvironmentVariable("GOODSBACK_HOST");
    // The test runs only when the variable names the built program.
    if (host.isEmpty())
        GTEST_SKIP() << "GOODSBACK_HOST names no host program";
    // The real program signs in with the password on a file's first line.
    const QString password = csv("password.txt", "first operator's password\nnot read\n");
    QProcess process;
    process.start(host, {"load-master", "--database", database->url(), "department-classes", example("department-classes"),
                         "--progress-every", "1", "--password-file", password});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(err.contains("checked 1 of 2 rows")) << err.toStdString();
    EXPECT_TRUE(err.contains("writing 2 rows in one transaction")) << err.toStdString();
    EXPECT_TRUE(out.contains("Loaded department-classes from")) << out.toStdString();
    EXPECT_EQ(rows("select f_bmflbm,f_bmflmc from tbbmflda order by 1"), QStringList({"01|直营店", "02|加盟店"}));

    process.start(host, {"load-master", "--database", database->url(), "department-classes", example("department-classes"),
                         "--password-file", password});
    ASSERT_TRUE(process.waitForFinished(60000));
    // The same file without --merge or --replace finds its rows already present and is refused.
    EXPECT_EQ(process.exitCode(), 1) << "the rows are there already";
}

} // namespace
