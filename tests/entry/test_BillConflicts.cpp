// What a bill would contradict, checked on a real database (SQLite, or
// PostgreSQL when the run asks for it): each kind of contradiction within the
// bill and against the settings in force, the rows a bill replaces or deletes,
// the number of statements read, and codes that hold quotes.
#include "entry/BillConflicts.h"
#include "entry/EntryPage.h"
#include "entry/ReturnSettings.h"
#include "dataservice/ClientDataSet.h"
#include "dataservice/DataServiceClient.h"
#include "service/DataServiceFactory.h"
#include "support/RecordingDataService.h"
#include "support/TestDatabase.h"
#include "EntryFakes.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ReturnSettings;
using namespace HalvaneMIS_TLB;

namespace {

// Opens the service with the date these cases count as today. The windows in the cases are set
// around it: one ending 20050617 or 20050705 has ended, and one ending 20050706 is still in force.
DataServiceClient openService(const TestDatabase &database)
{
    return database.openService("20050706", "200507");
}

// Passes every call on and keeps the statements read.
class CountingService : public ICoorDisp {
public:
    // The wrapped client is held by value, so the service that every call is passed on to lives as
    // long as the counter.
    explicit CountingService(DataServiceClient inner) : m_inner(std::move(inner)) {}
    // Reference counts are fixed at 1 and neither method does anything else, so the counter is
    // never freed through them; the tests keep it on the stack.
    std::uint32_t AddRef() override { return 1; }
    std::uint32_t Release() override { return 1; }
    // Every call, recorded or not, goes on to the wrapped service unchanged, and its result is
    // returned as is.
    QVariant Invoke(std::int32_t dispId, const DispArgs &args) override
    {
        // Only QueryData calls with at least one argument are recorded, taking the first argument
        // as the statement text. ExecuteBatch and every other call go uncounted, so queries.size()
        // is the number of reads. The isEmpty guard keeps first() off an empty list.
        if (dispId == DISPID_QueryData && !args.isEmpty())
            queries << args.first().get().toString();
        return m_inner.service()->Invoke(dispId, args);
    }
    // Public so that a test can read the statements after Find returns. A fresh counter per bill
    // starts this list empty.
    QStringList queries;

private:
    DataServiceClient m_inner;
};

// A bill row: page, edit type, department type and code, goods, window, return day.
struct Row {
    // Every field after edit defaults to empty. A non-returnable row needs only page, edit and
    // goods, and a return-day row leaves goods and its window empty.
    Row(int page, QString edit, QString type = {}, QString dept = {}, QString goods = {}, QString from = {},
        QString to = {}, QString day = {})
        : page(page), edit(std::move(edit)), type(std::move(type)), dept(std::move(dept)), goods(std::move(goods)),
          from(std::move(from)), to(std::move(to)), day(std::move(day))
    {
    }
    // Indexes Bill::rows directly, so it must lie in 0..2. The tests use the Kind constants for
    // it.
    int page;
    // One of the edit texts kAdd, kModify or kDelete, stored into f_EditType.
    QString edit;
    QString type, dept, goods, from, to, day;
};

// A bill of three pages, each with its own centre code and its own record set.
struct Bill {
    // Every page starts at centre 01; only the otherCentre case changes one of them.
    std::array<QString, 3> centres{{"01", "01", "01"}};
    // Each page's record set is built on the RowFields() schema, so setValue below can write every
    // column.
    std::array<ClientDataSet, 3> rows{{ClientDataSet(RowFields()), ClientDataSet(RowFields()), ClientDataSet(RowFields())}};

    explicit Bill(const std::vector<Row> &lines)
    {
        for (const Row &line : lines)
            add(line);
    }
    void add(const Row &line)
    {
        // Rows go to their own page in the order given, so the nth row given for a page becomes
        // that page's nth record. The expected texts number rows by that order (第1行, 第2行).
        ClientDataSet &table = rows[std::size_t(line.page)];
        const int rec = table.appendRecord();
        table.setValue(rec, "f_EditType", line.edit);
        table.setValue(rec, "f_bmlx", line.type);
        table.setValue(rec, "f_bmbm", line.dept);
        table.setValue(rec, "f_spbm", line.goods);
        table.setValue(rec, "f_qsrq", line.from);
        table.setValue(rec, "f_jsrq", line.to);
        table.setValue(rec, "f_thrq", line.day);
    }
    // Each entry pairs a page's centre with a pointer into this Bill. The Bill must therefore
    // outlive every use of the returned array, which holds for the temporary at the large-page
    // test because it lives to the end of the full expression.
    std::array<BillConflicts::PageRecords, 3> pages() const
    {
        return {{{centres[0], &rows[0]}, {centres[1], &rows[1]}, {centres[2], &rows[2]}}};
    }
};

// Codes are put into the literal as given, with no escaping. A caller wanting a quote in a code
// doubles it itself, as CodesWithQuotes does with O''Brien.
QString nothsp(const QString &dc, const QString &goods)
{
    return QStringLiteral("insert into tbddzx_nothsp (f_dcbm,f_spbm) values('%1','%2')").arg(dc, goods);
}

// An empty from or to is an open end of the window; the expected texts show it as 不限. Across the
// cases, type codes 0, 1 and 2 appear in the texts as 分类, 具体 and 所有.
QString thsp(const QString &dc, const QString &type, const QString &dept, const QString &goods, const QString &from,
             const QString &to)
{
    return QStringLiteral("insert into tbddzx_thsp (f_dcbm,f_bmlx,f_bmbm,f_spbm,f_qsrq,f_jsrq,f_bz) "
                          "values('%1','%2','%3','%4','%5','%6','')")
        .arg(dc, type, dept, goods, from, to);
}

// One return day for a type and department at a centre.
QString thrq(const QString &dc, const QString &type, const QString &dept, const QString &day)
{
    return QStringLiteral("insert into tbddzx_thrq (f_dcbm,f_bmlx,f_bmbm,f_thrq) values('%1','%2','%3','%4')")
        .arg(dc, type, dept, day);
}

// One database case. Find's output is matched line by line against expected, and an empty expected
// list means the bill contradicts nothing.
struct Case {
    const char *name;
    // Run as one batch on a fresh database before the bill is checked; an empty list runs nothing.
    QStringList live;        // settings in force before the check
    std::vector<Row> rows;   // the bill (all pages at centre 01 unless `otherCentre` moves page 1 to 02)
    // When set, the returnable page moves to centre 02, so its rows no longer meet page 0 rows at
    // centre 01.
    bool otherCentre = false;
    // One entry per expected line, in order: texts each line must hold.
    std::vector<QStringList> expected;
};

// The three edit types. The cases show that a 删除 row removes a setting from comparison instead of
// adding one.
const QString kAdd = QStringLiteral("增加");
const QString kModify = QStringLiteral("修改");
const QString kDelete = QStringLiteral("删除");

// Worked windows: 20050701至20050731 and 20050731至20050831 share 20050731 and overlap. A window
// starting 20050801 shares no day and does not. An empty end overlaps every window on that side,
// and a 修改 row stands in for the key already in force, so it overlaps nothing there.
std::vector<Case> cases()
{
    return {
        // Non-returnable against returnable.
        {"NonReturnableAndReturnableInTheBill", {},
         {{KindNonReturnable, kAdd, "", "", "G1"}, {KindReturnable, kAdd, "1", "S1", "G1", "20050701", "20050731"}}, false,
         {{"退货商品第1行", "G1", "具体 S1", "本单非退货商品第1行设为不可退"}}},
        {"BillPagesAtDifferentCentres", {},
         {{KindNonReturnable, kAdd, "", "", "G1"}, {KindReturnable, kAdd, "1", "S1", "G1", "20050701", "20050731"}}, true, {}},
        {"NonReturnableRowAgainstReturnableInForce", {thsp("01", "1", "S1", "G1", "20050101", "20051231"),
                                                      thsp("01", "2", "", "G1", "", "")},
         {{KindNonReturnable, kModify, "", "", "G1"}}, false,
         {{"非退货商品第1行", "G1", "在用设置中它可退", "具体 S1 有效期 20050101至20051231", "所有 有效期 不限至不限"}}},
        {"ReturnableInForceDeletedByTheBill", {thsp("01", "1", "S1", "G1", "20050101", "20051231")},
         {{KindNonReturnable, kAdd, "", "", "G1"}, {KindReturnable, kDelete, "1", "S1", "G1"}}, false, {}},
        {"ReturnableRowAgainstNonReturnableInForce", {nothsp("01", "G1")},
         {{KindReturnable, kAdd, "0", "C1", "G1", "20050701", "20050731"}}, false,
         {{"退货商品第1行", "分类 C1", "在用设置中它不可退"}}},
        {"NonReturnableInForceDeletedByTheBill", {nothsp("01", "G1")},
         {{KindNonReturnable, kDelete, "", "", "G1"}, {KindReturnable, kAdd, "1", "S1", "G1", "20050701", "20050731"}}, false, {}},
        {"NonReturnableInForceAtAnotherCentre", {nothsp("02", "G1"), thsp("02", "1", "S1", "G1", "", "")},
         {{KindNonReturnable, kAdd, "", "", "G1"}, {KindReturnable, kAdd, "1", "S2", "G2", "20050701", "20050731"},
          {KindReturnable, kAdd, "1", "S1", "G3", "20050701", "20050731"}},
         false, {}},
        {"DeletedNonReturnableRowContradictsNothing", {thsp("01", "1", "S1", "G1", "", "")},
         {{KindNonReturnable, kDelete, "", "", "G1"}}, false, {}},
        // A returnable window that ended before today (the service's 20050706)
        // is no setting in force: it grants nothing from today on, so it
        // contradicts nothing; one that ends today still does.
        {"NonReturnableRowAgainstAnExpiredReturnable", {thsp("01", "1", "S1", "G1", "20040815", "20050617")},
         {{KindNonReturnable, kAdd, "", "", "G1"}}, false, {}},
        {"NonReturnableRowAgainstAReturnableEndingToday", {thsp("01", "1", "S1", "G1", "20040815", "20050706")},
         {{KindNonReturnable, kAdd, "", "", "G1"}}, false, {{"非退货商品第1行", "在用设置中它可退", "具体 S1 有效期 20040815至20050706"}}},
        {"AddedRowAgainstAnExpiredWindowOfTheKey", {thsp("01", "1", "S1", "G1", "20050101", "20050705")},
         {{KindReturnable, kAdd, "1", "S1", "G1", "20050601", "20050731"}}, false, {}},
        // Windows of one returnable key.
        {"WindowsSharingTheirLastDayInTheBill", {},
         {{KindReturnable, kAdd, "1", "S1", "G1", "20050701", "20050731"},
          {KindReturnable, kAdd, "1", "S1", "G1", "20050731", "20050831"}},
         false, {{"退货商品第2行", "有效期与本单退货商品第1行的 20050701至20050731 重叠"}}},
        {"WindowsTouchingWithoutASharedDay", {},
         {{KindReturnable, kAdd, "1", "S1", "G1", "20050701", "20050731"},
          {KindReturnable, kAdd, "1", "S1", "G1", "20050801", "20050831"}},
         false, {}},
        {"OpenWindowOverlapsEveryWindow", {},
         {{KindReturnable, kAdd, "2", "", "G1", "", "20050710"}, {KindReturnable, kAdd, "2", "", "G1", "20050701", ""}}, false,
         {{"退货商品第2行", "所有", "不限至20050710"}}},
        {"SameGoodsForOtherDepartmentsIsNoOverlap", {thsp("01", "1", "S2", "G1", "20050101", "20051231")},
         {{KindReturnable, kAdd, "1", "S1", "G1", "20050701", "20050731"},
          {KindReturnable, kAdd, "0", "S1", "G1", "20050701", "20050731"}},
         false, {}},
        {"AddedRowOverlapsTheKeyInForce", {thsp("01", "1", "S1", "G1", "20050701", "20050731")},
         {{KindReturnable, kAdd, "1", "S1", "G1", "20050715", "20050815"}}, false,
         {{"退货商品第1行", "有效期与在用设置的 20050701至20050731 重叠"}}},
        {"ModifiedRowReplacesTheKeyInForce", {thsp("01", "1", "S1", "G1", "20050701", "20050731")},
         {{KindReturnable, kModify, "1", "S1", "G1", "20050715", "20050815"}}, false, {}},
        {"ModifiedRowReplacesTheKeyForAnAddedRowToo", {thsp("01", "1", "S1", "G1", "20050701", "20050731")},
         {{KindReturnable, kModify, "1", "S1", "G1", "20050801", "20050815"},
          {KindReturnable, kAdd, "1", "S1", "G1", "20050701", "20050710"}},
         false, {}},
        // Return days.
        {"TwoReturnDaysInTheBill", {},
         {{KindReturnDate, kAdd, "1", "S1", "", "", "", "20050710"}, {KindReturnDate, kAdd, "1", "S1", "", "", "", "20050712"}},
         false, {{"退货日期第2行", "具体 S1 退货日 20050712", "本单退货日期第1行为 20050710"}}},
        {"SameReturnDayTwice", {},
         {{KindReturnDate, kAdd, "1", "S1", "", "", "", "20050710"}, {KindReturnDate, kAdd, "1", "S1", "", "", "", "20050710"}},
         false, {}},
        {"AddedReturnDayAgainstTheDayInForce", {thrq("01", "1", "S1", "20050720")},
         {{KindReturnDate, kAdd, "1", "S1", "", "", "", "20050710"}}, false,
         {{"退货日期第1行", "在用设置为 20050720"}}},
        {"ModifiedReturnDayReplacesTheDayInForce", {thrq("01", "1", "S1", "20050720")},
         {{KindReturnDate, kModify, "1", "S1", "", "", "", "20050710"}}, false, {}},
        {"ClassDayIsNotTheStoresDay", {thrq("01", "0", "S1", "20050720"), thrq("02", "1", "S1", "20050720")},
         {{KindReturnDate, kAdd, "1", "S1", "", "", "", "20050710"}}, false, {}},
        {"DeletedReturnDayIsNoSecondDay", {},
         {{KindReturnDate, kDelete, "1", "S1", "", "", "", ""}, {KindReturnDate, kAdd, "1", "S1", "", "", "", "20050710"}}, false,
         {}},
        // Quotes in codes are codes like any other.
        {"CodesWithQuotes", {thsp("01", "1", "O''Brien", "x'' or ''1''=''1", "", "")},
         {{KindNonReturnable, kAdd, "", "", "x' or '1'='1"}, {KindNonReturnable, kAdd, "", "", "G9"},
          {KindReturnDate, kAdd, "1", "a'b", "", "", "", "20050710"}},
         false, {{"非退货商品第1行", "x' or '1'='1", "具体 O'Brien"}}},
    };
}

// Parameterised over cases(), one database run per case.
class BillConflictsCase : public ::testing::TestWithParam<Case> {};

} // namespace

TEST_P(BillConflictsCase, ListsWhatTheBillContradicts)
{
    // Skips the case when the run has no database engine to test on.
    SKIP_WITHOUT_TEST_ENGINE();
    const Case &c = GetParam();
    // Each case gets its own database, so settings never leak from one case to the next.
    const TestDatabase database("conflicts");
    const DataServiceClient client = openService(database);
    // An empty live list skips ExecuteBatch. The ASSERT stops the case if the settings could not
    // be written, since every result below would rest on them.
    if (!c.live.isEmpty()) {
        ASSERT_TRUE(client.ExecuteBatch(c.live));
    }
    Bill bill(c.rows);
    // With the two pages at different centres, the non-returnable G1 and the returnable G1 no
    // longer contradict, which is why that case expects no lines.
    if (c.otherCentre)
        bill.centres[KindReturnable] = "02";

    QString readError;
    // readError stays empty when every read succeeded; a failed read is reported both there and as
    // a line.
    const QStringList lines = BillConflicts::Find(client, bill.pages(), &readError);
    EXPECT_EQ(readError, "");
    // The count is asserted first so that lines[i] below stays in range. On failure it prints
    // every line found.
    ASSERT_EQ(lines.size(), qsizetype(c.expected.size())) << lines.join('\n').toStdString();
    // Each line must contain every expected part, in the expected line order; other text in a line
    // is allowed.
    for (std::size_t i = 0; i < c.expected.size(); ++i)
        for (const QString &part : c.expected[i])
            EXPECT_TRUE(lines[qsizetype(i)].contains(part)) << lines[qsizetype(i)].toStdString() << " lacks "
                                                             << part.toStdString();
}

// Test names come from Case::name, so each name must be unique and usable as a test name.
INSTANTIATE_TEST_SUITE_P(Cases, BillConflictsCase, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

// Which windows are in force is decided by today as the session holds it (the
// data service's date, which the entry pages carry), not by the machine's
// clock: the window 20250815-20260617 is in force on 20260101 and has ended
// on 20261212. The database's own date (20050706) is neither.
TEST(BillConflicts, TodayIsTheSessionsDate)
{
    // Runs only with a database engine, like the cases above.
    SKIP_WITHOUT_TEST_ENGINE();
    const TestDatabase database("conflicttoday");
    const DataServiceClient client = openService(database);
    // Both settings lie far from the database's date. 0401's window ends 20260617, and C1's starts
    // 20260101 with no end.
    ASSERT_TRUE(client.ExecuteBatch({thsp("01", "1", "0401", "G1", "20250815", "20260617"),
                                     thsp("01", "0", "C1", "G1", "20260101", "")}));
    const QString expired = QStringLiteral("具体 0401 有效期 20250815至20260617");
    const QString open = QStringLiteral("分类 C1 有效期 20260101至不限");
    // 20260617 is the window's last day, so it is still listed; 20260618 is the first day it is
    // not.
    const struct {
        const char *today;
        bool expiredListed;
    } days[] = {{"20260101", true}, {"20260617", true}, {"20260618", false}, {"20261212", false}};

    FakeFeedback feedback;
    // The three entry pages share one fake feedback; each made page is dereferenced once below.
    const auto fthspMade = MakeEntryPage(KindNonReturnable, feedback), thspMade = MakeEntryPage(KindReturnable, feedback),
               thrqMade = MakeEntryPage(KindReturnDate, feedback);
    EntryPage &fthsp = *fthspMade, &thspPage = *thspMade, &thrqPage = *thrqMade;
    // Only the non-returnable page gets a centre and a row, G1 as 增加; the other two pages stay
    // empty.
    fthsp.dcCode = QStringLiteral("01");
    const int rec = fthsp.records().appendRecord();
    fthsp.records().setValue(rec, "f_EditType", kAdd);
    fthsp.records().setValue(rec, "f_spbm", "G1");
    const Bill bill({{KindNonReturnable, kAdd, "", "", "G1"}});
    // Each day sets currentDate on all three pages. The page overload takes today from the pages,
    // while the rows overload gets the same day passed in, so both lists must be equal.
    for (const auto &d : days) {
        SCOPED_TRACE(d.today);
        for (EntryPage *page : {&fthsp, &thspPage, &thrqPage})
            page->currentDate = QString::fromLatin1(d.today);
        QString readError;
        const QStringList fromPages = BillConflicts::Find(
            client, std::array<const EntryPage *, 3>{&fthsp, &thspPage, &thrqPage}, &readError);
        const QStringList fromRows = BillConflicts::Find(client, bill.pages(), QString::fromLatin1(d.today), &readError);
        EXPECT_EQ(readError, "");
        EXPECT_EQ(fromPages, fromRows);
        ASSERT_EQ(fromRows.size(), 1) << fromRows.join('\n').toStdString();
        // The open C1 window starts on 20260101 and has no end, so it is in force on every listed
        // day, including its first.
        EXPECT_TRUE(fromRows[0].contains(open)) << fromRows[0].toStdString();
        EXPECT_EQ(fromRows[0].contains(expired), d.expiredListed) << fromRows[0].toStdString();
    }
}

// A page is read only when it has rows other than deletions.
TEST(BillConflicts, ReadsOneStatementPerPageWithRowsToCheck)
{
    SKIP_WITHOUT_TEST_ENGINE();
    const TestDatabase database("conflictreads");
    const DataServiceClient client = openService(database);
    // The settings give the reads something to find; only the number of statements is checked.
    ASSERT_TRUE(client.ExecuteBatch({nothsp("01", "G1"), thrq("01", "1", "S1", "20050720")}));

    const struct {
        const char *name;
        std::vector<Row> rows;
        int statements;
    } bills[] = {
        {"empty bill", {}, 0},
        {"deletions only", {{KindNonReturnable, kDelete, "", "", "G1"}, {KindReturnDate, kDelete, "1", "S1"}}, 0},
        {"two pages",
         {{KindNonReturnable, kAdd, "", "", "G1"}, {KindNonReturnable, kAdd, "", "", "G2"}, {KindReturnDate, kAdd, "1", "S1", "", "", "", "20050710"},
          {KindReturnDate, kAdd, "0", "C1", "", "", "", "20050710"}},
         2},
        {"three pages",
         {{KindNonReturnable, kAdd, "", "", "G1"}, {KindReturnable, kAdd, "1", "S1", "G1", "20050701", "20050731"},
          {KindReturnable, kAdd, "1", "S2", "G1", "20050701", "20050731"}, {KindReturnDate, kAdd, "1", "S1", "", "", "", "20050710"}},
         3},
    };
    for (const auto &b : bills) {
        // A fresh counter per bill wraps the same client, so each count starts at zero.
        CountingService counting(client);
        const Bill bill(b.rows);
        // The result is ignored; only the reads are counted.
        BillConflicts::Find(DataServiceClient(&counting), bill.pages());
        EXPECT_EQ(counting.queries.size(), b.statements) << b.name << ": " << counting.queries.join('\n').toStdString();
    }
}

// A page whose goods codes exceed the limit is read in more than one statement.
TEST(BillConflicts, LargePageIsReadInListsOfAtMostThreeHundredCodes)
{
    SKIP_WITHOUT_TEST_ENGINE();
    const TestDatabase database("conflictlarge");
    const DataServiceClient client = openService(database);
    // The last goods item, in the second list, is returnable in force.
    const int count = BillConflicts::kMaxInListTerms + 1;
    // Four-digit zero padding keeps every code distinct and of equal length.
    const QString last = QStringLiteral("G%1").arg(count - 1, 4, 10, QLatin1Char('0'));
    // Type 2 with an empty department and an open window makes that code returnable in force.
    ASSERT_TRUE(client.ExecuteBatch({thsp("01", "2", "", last, "", "")}));
    std::vector<Row> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({KindNonReturnable, kAdd, "", "", QStringLiteral("G%1").arg(i, 4, 10, QLatin1Char('0'))});
    CountingService counting(client);
    const QStringList lines = BillConflicts::Find(DataServiceClient(&counting), Bill(rows).pages());
    ASSERT_EQ(counting.queries.size(), 2);
    for (const QString &sql : counting.queries)
        EXPECT_LE(sql.count(QLatin1String("'G")), BillConflicts::kMaxInListTerms);
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    // The line names the page's last row, count, so results from the second list are reported with
    // the right row number.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("非退货商品第%1行").arg(count))) << lines[0].toStdString();
}

// Needs no database engine; the recording service answers the first query with the queued error.
TEST(BillConflicts, FailedReadIsReportedAndNotTakenForNoConflict)
{
    RecordingDataService service;
    service.queueQueryError({"connection lost"});
    const Bill bill({{KindNonReturnable, kAdd, "", "", "G1"}});
    QString readError;
    const QStringList lines = BillConflicts::Find(DataServiceClient(&service), bill.pages(), &readError);
    EXPECT_TRUE(readError.contains("connection lost")) << readError.toStdString();
    // The failure shows as one line holding 无法读取 and the error text, so a bill whose read failed
    // never comes back as an empty, conflict-free list.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains("无法读取")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains("connection lost")) << lines[0].toStdString();
}

// Settings entered twice on one page, found without a database: the rows
// that leave a setting (增加, 修改) with one key, each later row named with
// the first row of its key; 删除 rows and rows without a key count for nothing.
TEST(BillDuplicates, NameBothRowsOfASettingEnteredTwice)
{
    // Each later row of a key is paired with that key's first row. Three G1 rows therefore give
    // the pairs 1–2 and 1–3, and never 2–3.
    const struct {
        const char *name;
        std::vector<Row> rows;
        QStringList expected;
    } cases[] = {
        {"GoodsTwiceOnTheNonReturnablePage",
         {{KindNonReturnable, kAdd, "", "", "G1"}, {KindNonReturnable, kAdd, "", "", "G2"}, {KindNonReturnable, kAdd, "", "", "G1"}},
         {"非退货商品第1行与第3行是同一商品 G1"}},
        {"ThreeTimesGivesTwoLines",
         {{KindNonReturnable, kAdd, "", "", "G1"}, {KindNonReturnable, kModify, "", "", "G1"}, {KindNonReturnable, kAdd, "", "", "G1"}},
         {"非退货商品第1行与第2行是同一商品 G1", "非退货商品第1行与第3行是同一商品 G1"}},
        {"ADeletionIsNoSecondSetting", {{KindNonReturnable, kDelete, "", "", "G1"}, {KindNonReturnable, kAdd, "", "", "G1"}}, {}},
        {"RowsWithoutAKeyAreNotCompared", {{KindNonReturnable, kAdd, "", "", ""}, {KindNonReturnable, kAdd, "", "", ""}}, {}},
        {"ReturnableKeyIsTypeDepartmentAndGoods",
         {{KindReturnable, kAdd, "1", "S1", "G1", "20050701", "20050731"},
          {KindReturnable, kAdd, "0", "S1", "G1", "20050701", "20050731"},
          {KindReturnable, kAdd, "1", "S2", "G1", "20050701", "20050731"},
          {KindReturnable, kAdd, "1", "S1", "G2", "20050701", "20050731"},
          {KindReturnable, kAdd, "1", "S1", "G1", "20050901", "20050930"}},
         {"退货商品第1行与第5行是同一设置（具体 S1，商品 G1）"}},
        {"ReturnDayKeyIsTypeAndDepartment",
         {{KindReturnDate, kAdd, "1", "S1", "", "", "", "20050710"}, {KindReturnDate, kAdd, "0", "S1", "", "", "", "20050710"},
          {KindReturnDate, kModify, "1", "S1", "", "", "", "20050710"}},
         {"退货日期第1行与第3行是同一设置（具体 S1）"}},
        {"TheSameKeyOnTwoPagesIsNoDuplicate",
         {{KindNonReturnable, kAdd, "", "", "G1"}, {KindReturnable, kAdd, "2", "", "G1", "20050701", "20050731"}}, {}},
    };
    // Row 5 of the returnable case repeats row 1's type, department and goods with a window that
    // does not overlap, and is still named. The window is not part of the key.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Bill bill(c.rows);
        // FindDuplicates takes only the pages and no client, so these cases read nothing.
        EXPECT_EQ(BillConflicts::FindDuplicates(bill.pages()), c.expected);
    }
}
