// The entry workflow without widgets: the head-office rule, a new bill and its
// number, the distribution-centre rules and the save run over three pages,
// against a recording data service.
#include "entry/EntryBill.h"
#include "entry/ReturnSettings.h"
#include "lookup/SessionParams.h"
#include "support/RecordingDataService.h"
#include "EntryFakes.h"

#include <gtest/gtest.h>

using namespace ReturnSettings;

namespace {

// Keeps every log line, percent and error in call order, so tests can compare whole sequences.
class RecordingProgress : public SaveProgress {
public:
    void logLine(const QString &line) override { lines.append(line); }
    void progress(int percent) override { percents.append(percent); }
    void error(const QString &text) override { errors.append(text); }
    QStringList lines, errors;
    QList<int> percents;
};

// Each test gets a fresh service, feedback and bill. grids is indexed by page kind and wraps that
// page of the bill.
struct BillFixture : ::testing::Test {
    RecordingDataService service;
    FakeFeedback feedback;
    EntryBill bill{DataServiceClient(&service), EntryBillSession{"200507", "20050706", "001", "管理员", "00"},
                   feedback};
    PageGrid grids[3] = {PageGrid(bill.page(0)), PageGrid(bill.page(1)), PageGrid(bill.page(2))};

    // A row of the non-returnable page (or any page: the live statement
    // only reads the fields it needs).
    void addGoods(int page, const QString &goods)
    {
        // Rows are written straight into the page's records, bypassing any lookup, so no query is
        // sent.
        ClientDataSet &rows = bill.page(page).records();
        const int r = rows.appendRecord();
        rows.setValue(r, "f_spbm", goods);
        rows.setValue(r, "f_spmc", "商品" + goods);
        rows.setValue(r, "f_bmlx", "1");
        rows.setValue(r, "f_bmbm", "0101");
        rows.setValue(r, "f_thrq", "20050801");
        // The mixed-case name still reaches the edit-type field, because field names match
        // regardless of case.
        rows.setValue(r, "f_EditType", kEditAdd);
        // The cursor stands on the empty row below, so nothing is committed.
        grids[page].row = r + 1;
    }
};

} // namespace

// Only exactly "00" is accepted. "000" and the empty text are refused, so the match is exact, not
// numeric.
TEST(EntryBillRules, OnlyTheHeadOfficeMayEnterSettings)
{
    const struct {
        const char *unitType;
        const char *refusal;
    } cases[] = {{"00", ""}, {"01", "只有总部可以退货设置单！"}, {"", "只有总部可以退货设置单！"}, {"000", "只有总部可以退货设置单！"}};
    for (const auto &c : cases)
        EXPECT_EQ(HeadOfficeRefusal(c.unitType), QString::fromUtf8(c.refusal)) << c.unitType;
}

// The number comes from the same Max query as in the saver. The date is shown with dashes and the
// month with a trailing dash.
TEST_F(BillFixture, NewBillReadsTheNumberAndShowsDateAndMonth)
{
    QString error;
    ASSERT_TRUE(bill.startNewBill(&error));
    EXPECT_EQ(bill.billNumber(), QStringLiteral("0000000001"));
    EXPECT_EQ(bill.billDateText(), "2005-07-06");
    EXPECT_EQ(bill.billMonthText(), "200507-");
    EXPECT_EQ(service.queries(), QStringList{"select Max(f_djh) f_Djh from tb200507_ddzx_thszdzb "});

    // A failed second start clears the number it had before, rather than keeping the old one.
    service.queueQueryError({"no table"});
    EXPECT_FALSE(bill.startNewBill(&error));
    EXPECT_EQ(error, "生成单据号时出错！");
    EXPECT_FALSE(bill.billNumber().has_value()) << "no number, not a sentinel";
}

// Any rows on a page lock its centre. Other pages are unaffected, and a null refusal pointer is
// accepted.
TEST_F(BillFixture, CentreCanChangeOnlyWhileThePageHasNoRows)
{
    QString refusal;
    EXPECT_TRUE(bill.canChangeCentre(KindNonReturnable, &refusal));
    bill.setCentre(KindNonReturnable, "01", "华东配送中心");
    EXPECT_TRUE(bill.hasCentre(KindNonReturnable));
    EXPECT_FALSE(bill.hasCentre(KindReturnable)) << "each page has its own centre";
    addGoods(KindNonReturnable, "1001");
    EXPECT_FALSE(bill.canChangeCentre(KindNonReturnable, &refusal));
    EXPECT_EQ(refusal, "已经有数据不能修改配送中心!");
    EXPECT_TRUE(bill.canChangeCentre(KindReturnDate, nullptr));
    EXPECT_TRUE(bill.hasUnsavedRows());
}

// With no centre on the page, the Enter is swallowed: only the error is shown, no lookup is asked,
// no query is sent and no row is added.
TEST_F(BillFixture, NoLookupRunsOnAPageWithoutACentre)
{
    FakeLookups lookups;
    lookups.answers = {"1001"};
    grids[KindNonReturnable].type(0, 1, "1001");
    EXPECT_TRUE(bill.page(KindNonReturnable).handleEnter(0, lookups)) << "the Enter is consumed";
    EXPECT_TRUE(lookups.asked.isEmpty());
    EXPECT_EQ(feedback.errors, QStringList{"配送中心不能为空!"});
    EXPECT_TRUE(service.queries().isEmpty());
    EXPECT_TRUE(bill.page(KindNonReturnable).records().isEmpty());
}

// The recording service answers each number query with no maximum, so both saved pages report
// 0000000001. The empty middle page logs that it has nothing to save and sends no batch.
TEST_F(BillFixture, SaveRunGoesOverThreePagesAndLogsEach)
{
    bill.setCentre(KindNonReturnable, "01", "华东配送中心");
    bill.setCentre(KindReturnDate, "01", "华东配送中心");
    addGoods(KindNonReturnable, "1001");
    addGoods(KindReturnDate, "1002");
    RecordingProgress progress;
    EXPECT_TRUE(bill.save(progress));

    EXPECT_EQ(progress.lines, (QStringList{"保存操作开始...", "  保存非退货商品设置单...", "      保存成功，单据号为:0000000001",
                                           "  保存退货商品设置单...", "      退货商品设置单没有需要保存的记录...",
                                           "  保存退货日期设置单...", "      保存成功，单据号为:0000000001",
                                           "保存操作结束..."}));
    // 0 is sent before the first page, then one value after each of the three pages.
    EXPECT_EQ(progress.percents, (QList<int>{0, 33, 66, 100}));
    EXPECT_TRUE(progress.errors.isEmpty());
    // The second batch's master row ends in '2', the f_thlb kind of the return-date page.
    ASSERT_EQ(service.batches().size(), 2) << "one batch per page with rows";
    EXPECT_TRUE(service.batches()[0].first().contains("f_thlb) values('20050706','0000000001','001','管理员','0')"));
    EXPECT_TRUE(service.batches()[1].first().contains("'2')"));
    // All three pages are reset, including the empty one.
    for (int p = 0; p < kKindCount; ++p)
        EXPECT_TRUE(bill.resetPending(p)) << p;
}

TEST_F(BillFixture, AFailingPageKeepsItsRowsAndTheOthersAreStillSaved)
{
    bill.setCentre(KindNonReturnable, "01", "华东配送中心");
    bill.setCentre(KindReturnDate, "01", "华东配送中心");
    addGoods(KindNonReturnable, "1001");
    addGoods(KindReturnDate, "1002");
    // Only the first batch, the one for the non-returnable page, fails. The return-date page's
    // batch still succeeds.
    service.queue(HalvaneMIS_TLB::DISPID_ExecuteBatch, {false, QVariantList{"违反唯一约束"}, false});
    RecordingProgress progress;
    EXPECT_FALSE(bill.save(progress));

    EXPECT_EQ(progress.lines.at(2), "      保存失败，违反唯一约束");
    EXPECT_EQ(progress.lines.at(6), "      保存成功，单据号为:0000000001");
    EXPECT_FALSE(bill.resetPending(KindNonReturnable)) << "the failed page is kept for the next save";
    EXPECT_TRUE(bill.resetPending(KindReturnDate));
    EXPECT_EQ(bill.page(KindNonReturnable).records().recordCount(), 1);

    // The next bill clears only the saved pages.
    QString error;
    // A new bill clears only the pages that were saved; the failed page keeps its row.
    ASSERT_TRUE(bill.startNewBill(&error));
    EXPECT_EQ(bill.page(KindNonReturnable).records().recordCount(), 1);
    EXPECT_TRUE(bill.page(KindReturnDate).records().isEmpty());
}

// The centre check comes before the number query, so nothing at all reaches the service.
TEST_F(BillFixture, SaveRefusesAPageWithRowsButNoCentreAndSendsNothingForIt)
{
    // However the rows got there, a page without a centre is never stored.
    addGoods(KindNonReturnable, "1001");
    RecordingProgress progress;
    EXPECT_FALSE(bill.save(progress));

    EXPECT_EQ(progress.lines.at(2), "      保存失败，配送中心不能为空!");
    EXPECT_TRUE(service.batches().isEmpty());
    EXPECT_TRUE(service.queries().isEmpty()) << "not even the bill number is asked for";
    EXPECT_FALSE(bill.resetPending(KindNonReturnable));
}

// The number error reaches the user once through error(). The page's log line ends after the
// failure prefix with no reason text.
TEST_F(BillFixture, UnreadableNumberStopsOnlyThatPageAndTellsTheUser)
{
    bill.setCentre(KindNonReturnable, "01", "华东配送中心");
    addGoods(KindNonReturnable, "1001");
    service.queueQueryError({"no table"});
    RecordingProgress progress;
    EXPECT_FALSE(bill.save(progress));
    EXPECT_EQ(progress.errors, QStringList{"获取单据号时出错!"});
    EXPECT_EQ(progress.lines.at(2), "      保存失败，");
    EXPECT_TRUE(service.batches().isEmpty());
}
