// Loading goods by supplier: the condition built from the typed list in each
// dialect, and the load into the non-returnable page over a fake grid, on the
// real demo database and on a scripted service.
#include "entry/SupplierLoad.h"

#include "dataservice/DataServiceClient.h"
#include "entry/EntryPage.h"
#include "entry/ReturnSettings.h"
#include "support/DemoFormHarness.h"
#include "support/RecordingDataService.h"
#include "EntryFakes.h"

#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

using namespace ReturnSettings;
using Outcome = SupplierLoadResult::Outcome;

namespace {

// The supplier code column that every condition compares.
const QString kField = QStringLiteral("f_gysbm");

// ---------------------------------------------------------------------------
// The condition.

TEST(SupplierCondition, TypedListsOnSqlServer)
{
    const DbDialect sqlServer = DbDialect::fromName("SQLSERVER");
    // Items are separated by commas and joined with " or ". The last bar in an item splits it into
    // a Between range. On SQL Server, the Left length is the byte length of the low end as typed.
    // For example, "001|009,12" gives Left 3 Between '001' and '009', or Left 2 = '12'.
    const struct {
        const char *name;
        const char *list;
        const char *condition;
    } cases[] = {
        {"a code", "001", " (Left(f_gysbm,3)='001')"},
        {"two codes", "001,0021", " (Left(f_gysbm,3)='001') or  (Left(f_gysbm,4)='0021')"},
        {"a range and a code", "001|009,12", " (Left(f_gysbm,3) Between '001' and '009') or  (Left(f_gysbm,2)='12')"},
        {"blanks around the list are trimmed", "  001  ", " (Left(f_gysbm,3)='001')"},
        {"two commas: an empty item", "001,,002",
         " (Left(f_gysbm,3)='001') or  (Left(f_gysbm,0)='') or  (Left(f_gysbm,3)='002')"},
        {"a trailing comma stays in the last item", "001,", " (Left(f_gysbm,4)='001,')"},
        {"a single comma after a code", "001,0,", " (Left(f_gysbm,3)='001') or  (Left(f_gysbm,2)='0,')"},
        {"two bars: the last one splits", "001|005|009", " (Left(f_gysbm,7) Between '001|005' and '009')"},
        {"a range with an empty low end is compared whole", "001,|005",
         " (Left(f_gysbm,3)='001') or  (Left(f_gysbm,4)='|005')"},
        {"a low end of blanks is empty", "001,  |005", " (Left(f_gysbm,3)='001') or  (Left(f_gysbm,6)='  |005')"},
        {"a range with an empty high end", "001|", " (Left(f_gysbm,3) Between '001' and '')"},
        {"a blank after a comma is part of the code", "001, 002", " (Left(f_gysbm,3)='001') or  (Left(f_gysbm,4)=' 002')"},
        {"Chinese counts two bytes", "供应01", " (Left(f_gysbm,6)='供应01')"},
        {"a quote is doubled, the length is the typed one", "0'1", " (Left(f_gysbm,3)='0''1')"},
        {"quotes in a range", "0'1|0'9", " (Left(f_gysbm,3) Between '0''1' and '0''9')"},
    };
    // SCOPED_TRACE names the failing case in the output.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto condition = SupplierCondition(QString::fromUtf8(c.list), kField, sqlServer);
        ASSERT_TRUE(condition);
        EXPECT_EQ(*condition, QString::fromUtf8(c.condition));
    }
}

TEST(SupplierCondition, ListsThatGiveNoCondition)
{
    const DbDialect sqlServer = DbDialect::fromName("SQLSERVER");
    // These cases give no condition: a list that starts with a comma or a bar once trimmed, and a
    // list that is empty or only blanks.
    for (const char *list : {",001", "|001", "  ,001", " |001|009", "", "   "})
        EXPECT_FALSE(SupplierCondition(QString::fromUtf8(list), kField, sqlServer)) << list;
    // A NUL cannot travel in a statement: refused, not sent.
    EXPECT_FALSE(SupplierCondition(QStringLiteral("001") + QChar(0) + QStringLiteral("2"), kField, sqlServer));
}

TEST(SupplierCondition, LeftAndLengthsPerDialect)
{
    const struct {
        const char *dialect;
        const char *list;
        const char *condition;
    } cases[] = {
        {"DB2", "001|009,供应", " (Left(f_gysbm,3) Between '001' and '009') or  (Left(f_gysbm,4)='供应')"},
        // Engines that count characters compare a prefix of as many characters.
        {"SQLITE", "001|009,12", " (substr(f_gysbm,1,3) Between '001' and '009') or  (substr(f_gysbm,1,2)='12')"},
        {"SQLITE", "供应", " (substr(f_gysbm,1,2)='供应')"},
        {"SQLITE", "供应|供货", " (substr(f_gysbm,1,2) Between '供应' and '供货')"},
        {"ORACLE", "供应", " (substr(f_gysbm,1,2)='供应')"},
        {"POSTGRESQL", "供应,1", " (left(f_gysbm,2)='供应') or  (left(f_gysbm,1)='1')"},
        {"SQLITE", "a'b", " (substr(f_gysbm,1,3)='a''b')"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.dialect) + " " + c.list);
        const auto condition = SupplierCondition(QString::fromUtf8(c.list), kField, DbDialect::fromName(c.dialect));
        ASSERT_TRUE(condition);
        EXPECT_EQ(*condition, QString::fromUtf8(c.condition));
    }
}

TEST(SupplierCondition, Statement)
{
    // The condition starts with a blank, which leaves two blanks after "where".
    EXPECT_EQ(SupplierGoodsStatement(" (Left(f_gysbm,3)='001')"),
              "select sp.f_spmc,dz.f_spbm from tbgysdz dz left join tbspda sp on dz.f_spbm=sp.f_spbm where  "
              "(Left(f_gysbm,3)='001')");
}

// ---------------------------------------------------------------------------
// Loading, on a scripted service.

struct ScriptedPage {
    // The members are initialised in declaration order. So feedback exists before MakeEntryPage
    // uses it, and entry binds only after made is set. Reordering the fields would break this.
    ScriptedPage() : made(MakeEntryPage(KindNonReturnable, feedback)), entry(*made), grid(entry)
    {
        entry.dcCode = "01";
        // Six grid rows are the header, data rows 1 to 4 and the footer.
        grid.setRowCount(6);
    }
    // Two rows the page held before the load.
    void fill()
    {
        for (const char *code : {"A1", "A2"}) {
            // Each prior row is written both to the records and to the grid. writeTotal then puts
            // "合计:2条" in row 3.
            const int r = entry.appendReplacedRow();
            entry.setField(r, "f_spbm", code);
            grid.setCell(0, r, code);
        }
        entry.writeTotal();
    }
    RecordingDataService service;
    DataServiceClient client{&service};
    FakeFeedback feedback;
    std::unique_ptr<EntryPage> made;
    EntryPage &entry;
    PageGrid grid;
};

TEST(SupplierLoad, NothingIsAskedWithoutAPageCentreOrCondition)
{
    const DbDialect sqlServer = DbDialect::fromName("SQLSERVER");
    ScriptedPage goods;
    // A list that gives no condition stops the load before any query.
    EXPECT_EQ(LoadGoodsBySupplier(goods.entry, goods.client, sqlServer, ",001").outcome, Outcome::NotStarted);
    EXPECT_EQ(LoadGoodsBySupplier(goods.entry, goods.client, sqlServer, "|001").outcome, Outcome::NotStarted);
    // Without a centre code, nothing is asked either.
    goods.entry.dcCode.clear();
    EXPECT_EQ(LoadGoodsBySupplier(goods.entry, goods.client, sqlServer, "001").outcome, Outcome::NotStarted);
    EXPECT_TRUE(goods.service.queries().isEmpty());

    RecordingDataService service;
    DataServiceClient client{&service};
    FakeFeedback feedback;
    // A returnable page is not loaded by supplier. It sends no query and reports no error.
    const auto returnableMade = MakeEntryPage(KindReturnable, feedback);
    EntryPage &returnable = *returnableMade;
    PageGrid grid(returnable);
    returnable.dcCode = "01";
    EXPECT_EQ(LoadGoodsBySupplier(returnable, client, sqlServer, "001").outcome, Outcome::NotStarted);
    EXPECT_TRUE(service.queries().isEmpty());
    EXPECT_TRUE(feedback.errors.isEmpty());
}

TEST(SupplierLoad, AFailingQueryLeavesThePageAlone)
{
    ScriptedPage f;
    f.fill();
    // The next query fails. The two prior rows, their footer and the feedback must stay as they
    // were.
    f.service.queueQueryError({"语法错误"});
    const auto result = LoadGoodsBySupplier(f.entry, f.client, DbDialect::fromName("SQLSERVER"), "001");
    EXPECT_EQ(result.outcome, Outcome::QueryFailed);
    EXPECT_EQ(f.service.queries(),
              QStringList{"select sp.f_spmc,dz.f_spbm from tbgysdz dz left join tbspda sp on dz.f_spbm=sp.f_spbm "
                          "where  (Left(f_gysbm,3)='001')"});
    EXPECT_EQ(f.entry.records().recordCount(), 2);
    EXPECT_EQ(f.grid.cell(0, 2), "A2");
    EXPECT_EQ(f.grid.cell(0, 3), "合计:2条");
    EXPECT_TRUE(f.feedback.errors.isEmpty());
}

TEST(SupplierLoad, ScriptedRowsFillThePageAndTheGridGrows)
{
    ScriptedPage f;  // room for 4 data rows
    f.fill();
    QList<QVariantList> rows;
    for (int i = 1; i <= 7; ++i)
        rows.append({i == 3 ? QVariant() : QVariant(QStringLiteral("商品%1").arg(i)), QStringLiteral("G%1").arg(i)});
    // The first queued result answers the goods query. The second lists the keys in force at
    // centre "01". G2 and G5 are in it, so they become modify rows and the others add rows. A1 was
    // a prior row, and the load replaces it.
    f.service.queueQuery({{"f_spmc", FieldType::Text, 60}, {"f_spbm", FieldType::Text, 15}}, rows);
    f.service.queueQuery({{"f_spbm", FieldType::Text, 15}}, {{"G2"}, {"G5"}, {"A1"}});  // in force at 01

    const auto result = LoadGoodsBySupplier(f.entry, f.client, DbDialect::fromName("SQLSERVER"), "001");
    EXPECT_EQ(result.outcome, Outcome::Loaded);
    EXPECT_EQ(result.rows, 7);
    // One query for the goods, one for the keys in force: none per row.
    EXPECT_EQ(f.service.queries().size(), 2);
    // The grid grows from 6 to 9 rows: the header, 7 data rows and the footer.
    EXPECT_EQ(f.grid.rowCount(), 9);
    for (int r = 1; r <= 7; ++r) {
        SCOPED_TRACE(r);
        const QString code = QStringLiteral("G%1").arg(r);
        const QString name = r == 3 ? QString() : QStringLiteral("商品%1").arg(r);
        const QString editType = (r == 2 || r == 5) ? kEditModify : kEditAdd;
        EXPECT_EQ(f.entry.records().asString(r, "f_spbm"), code);
        EXPECT_EQ(f.entry.records().asString(r, "f_spmc"), name);
        EXPECT_EQ(f.entry.records().asString(r, "f_EditType"), editType);
        EXPECT_EQ(f.grid.cell(0, r), code);
        EXPECT_EQ(f.grid.cell(1, r), name);
        EXPECT_EQ(f.grid.cell(2, r), editType);
    }
    EXPECT_EQ(f.grid.cell(0, 8), "合计:7条");
}

// ---------------------------------------------------------------------------
// Loading, on the demo database.

struct DemoPage {
    DemoPage() : made(MakeEntryPage(KindNonReturnable, feedback)), entry(*made), grid(entry)
    {
        // The dialect follows the demo database that the harness opened.
        dialect = DbDialect::fromName(harness.client.GetDatabaseType());
        entry.service = &harness.client;
        grid.setRowCount(5);
        // A centre with non-returnable settings.
        const ClientDataSet centres = harness.query("select min(f_dcbm) as dc from tbddzx_nothsp");
        entry.dcCode = centres.asString(1, "dc");
    }
    SupplierLoadResult load(const QString &list)
    {
        return LoadGoodsBySupplier(entry, harness.client, dialect, list);
    }
    int count(const QString &where) const
    {
        // Counts supplier-goods links that match a hand-written condition, to set the expected
        // number of rows.
        return int(harness.query("select count(*) as n from tbgysdz where " + where).asInteger(1, "n"));
    }
    DemoFormHarness harness;
    DbDialect dialect;
    FakeFeedback feedback;
    std::unique_ptr<EntryPage> made;
    EntryPage &entry;
    PageGrid grid;
};

TEST(SupplierLoadDemo, LoadsTheGoodsOfTheListedSuppliersWithTheirEditTypes)
{
    DemoPage f;
    // The demo runs on PostgreSQL or SQLite, and both compare by characters.
    ASSERT_EQ(f.dialect.kind(), OnPostgres() ? DbDialect::Kind::PostgreSql : DbDialect::Kind::Sqlite);
    ASSERT_FALSE(f.entry.dcCode.isEmpty());
    // One goods item of supplier 0002 becomes non-returnable at the centre, so
    // that both edit types occur.
    const QString goods = f.harness.query("select min(f_spbm) as g from tbgysdz where f_gysbm='0002'").asString(1, "g");
    ASSERT_FALSE(goods.isEmpty());
    const QString key = "f_dcbm='" + f.entry.dcCode + "' and f_spbm='" + goods + "'";
    // Deleting first keeps the marker row single, whatever the database held before.
    ASSERT_TRUE(f.harness.execute({"delete from tbddzx_nothsp where " + key,
                                   "insert into tbddzx_nothsp (f_dcbm,f_spbm) values ('" + f.entry.dcCode + "','" + goods + "')"}));

    const auto result = f.load("0001|0003,0005");
    ASSERT_EQ(result.outcome, Outcome::Loaded);

    // The same rows, counted and read by a query of its own.
    const ClientDataSet expected = f.harness.query(
        "select dz.f_spbm as code, coalesce(sp.f_spmc,'') as name, "
        "case when exists (select 1 from tbddzx_nothsp n where n.f_spbm=dz.f_spbm and n.f_dcbm='"
        + f.entry.dcCode
        + "') then 1 else 0 end as live from tbgysdz dz left join tbspda sp on sp.f_spbm=dz.f_spbm "
          "where dz.f_gysbm in ('0001','0002','0003','0005')");
    ASSERT_GT(expected.recordCount(), 3);
    ASSERT_EQ(result.rows, expected.recordCount());
    EXPECT_GT(f.grid.rowCount(), 5) << "the grid grows as rows are loaded";
    // Two extra grid rows: the header and the footer.
    EXPECT_EQ(f.grid.rowCount(), result.rows + 2);

    // Rows are compared as counted code|name|type keys, so the order of the load does not matter.
    QMap<QString, int> want, got;
    for (int r = 1; r <= expected.recordCount(); ++r)
        ++want[expected.asString(r, "code") + "|" + expected.asString(r, "name") + "|"
               + (expected.asInteger(r, "live") ? kEditModify : kEditAdd)];
    int modified = 0;
    for (int r = 1; r <= result.rows; ++r) {
        const QString code = f.entry.records().asString(r, "f_spbm");
        const QString editType = f.entry.records().asString(r, "f_EditType");
        ++got[code + "|" + f.entry.records().asString(r, "f_spmc") + "|" + editType];
        EXPECT_EQ(f.grid.cell(0, r), code);
        EXPECT_EQ(f.grid.cell(1, r), f.entry.records().asString(r, "f_spmc"));
        EXPECT_EQ(f.grid.cell(2, r), editType);
        // The single-row question gives the same answer.
        EXPECT_EQ(editType, f.entry.FthspEditType(code)) << code.toStdString();
        modified += editType == kEditModify;
    }
    EXPECT_EQ(got, want);
    // At least one modify row and at least one add row must occur, or the type check would prove
    // little.
    EXPECT_GE(modified, 1);
    EXPECT_LT(modified, result.rows);
    EXPECT_EQ(f.grid.cell(0, result.rows + 1), QStringLiteral("合计:%1条").arg(result.rows));
    EXPECT_TRUE(f.feedback.errors.isEmpty());
}

TEST(SupplierLoadDemo, PrefixesRangesAndEmptyItemsMatchAsTheDatabaseCompares)
{
    DemoPage f;
    // A supplier code in Chinese: its prefix counts characters on SQLite.
    ASSERT_TRUE(f.harness.execute({"insert into tbgysdz (f_gysbm,f_spbm) select '供应01',min(f_spbm) from tbgysdz"}));
    const int all = f.count("1=1");
    const struct {
        const char *list;
        int expected;
    } cases[] = {
        {"000", f.count("f_gysbm like '000%'")},
        {"0001|0003", f.count("f_gysbm between '0001' and '0003'")},
        {"001|002", f.count("f_gysbm >= '001' and f_gysbm < '003'")},
        {"0001,,0002", all},
        {"供应", 1},
        {"供应01", 1},
        {"0001, 0002", f.count("f_gysbm='0001'")},
        {"0001,", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.list);
        const auto result = f.load(QString::fromUtf8(c.list));
        ASSERT_EQ(result.outcome, Outcome::Loaded);
        EXPECT_EQ(result.rows, c.expected);
    }
    // More than 100 links make the match-everything case distinct from the others.
    EXPECT_GT(all, 100);
}

TEST(SupplierLoadDemo, GoodsWithoutARecordAreLoadedWithAnEmptyName)
{
    DemoPage f;
    // A goods code with no record in tbspda. The left join yields a null name, which loads as
    // empty.
    ASSERT_TRUE(f.harness.execute({"insert into tbgysdz (f_gysbm,f_spbm) values ('Z01','NOGOODS1')"}));
    const auto result = f.load("Z01");
    ASSERT_EQ(result.outcome, Outcome::Loaded);
    ASSERT_EQ(result.rows, 1);
    EXPECT_EQ(f.entry.records().asString(1, "f_spbm"), "NOGOODS1");
    EXPECT_EQ(f.entry.records().asString(1, "f_spmc"), "");
    EXPECT_EQ(f.entry.records().asString(1, "f_EditType"), kEditAdd);
    EXPECT_EQ(f.grid.cell(0, 1), "NOGOODS1");
    EXPECT_EQ(f.grid.cell(1, 1), "");
    EXPECT_EQ(f.grid.cell(0, 2), "合计:1条");
}

TEST(SupplierLoadDemo, AListMatchingNothingEmptiesThePage)
{
    DemoPage f;
    ASSERT_EQ(f.load("0001").outcome, Outcome::Loaded);
    ASSERT_GT(f.entry.records().recordCount(), 0);
    const int rowsBefore = f.grid.rowCount();

    // The second load replaces the first. The footer moves to row 1, and the cells of the former
    // data rows are emptied.
    const auto result = f.load("ZZZ");
    EXPECT_EQ(result.outcome, Outcome::Loaded);
    EXPECT_EQ(result.rows, 0);
    EXPECT_EQ(f.entry.records().recordCount(), 0);
    EXPECT_EQ(f.grid.cell(0, 1), "合计:0条");
    EXPECT_EQ(f.grid.cell(1, 1), "");
    for (int r = 2; r < rowsBefore - 1; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(f.grid.cell(c, r), "") << c << "," << r;
}

TEST(SupplierLoadDemo, QuotesInCodesCannotChangeTheStatement)
{
    DemoPage f;
    // A supplier code that holds a quote. The doubled quote lets "Q'1" and the prefix "Q'" find
    // it.
    ASSERT_TRUE(f.harness.execute({"insert into tbgysdz (f_gysbm,f_spbm) select 'Q''1',min(f_spbm) from tbgysdz"}));
    const struct {
        const char *list;
        int expected;
    } cases[] = {
        {"Q'1", 1},
        {"Q'", 1},
        {"0'01", 0},
        // Read as a code: were the quote to end the literal, every row would match.
        {"x') or ('1'='1", 0},
        {"x'|y') or ('1'='1", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.list);
        const auto result = f.load(QString::fromUtf8(c.list));
        // The result carries the statement that was sent, shown when a case fails.
        ASSERT_EQ(result.outcome, Outcome::Loaded) << result.statement.toStdString();
        EXPECT_EQ(result.rows, c.expected);
    }
}

TEST(SupplierLoadDemo, AFailingQueryLeavesThePageUnchanged)
{
    DemoPage f;
    ASSERT_EQ(f.load("0001").outcome, Outcome::Loaded);
    const int rows = f.entry.records().recordCount();
    const QString first = f.grid.cell(0, 1);
    ASSERT_GT(rows, 0);

    // Dropping the table makes the next load's query fail.
    ASSERT_TRUE(f.harness.execute({"drop table tbgysdz"}));
    const auto result = f.load("0002");
    EXPECT_EQ(result.outcome, Outcome::QueryFailed);
    EXPECT_EQ(f.entry.records().recordCount(), rows);
    EXPECT_EQ(f.grid.cell(0, 1), first);
    // The footer still counts the rows from the first load.
    EXPECT_EQ(f.grid.cell(0, rows + 1), QStringLiteral("合计:%1条").arg(rows));
    EXPECT_TRUE(f.feedback.errors.isEmpty());
}

} // namespace
