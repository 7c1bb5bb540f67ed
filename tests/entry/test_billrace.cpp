// Saving bills through the real service (SQLite or PostgreSQL, as the run asks): the rows the example bill
// leaves, and two workstations saving into one month at the same moment.
#include "entry/BillSaver.h"
#include "entry/ReturnSettings.h"
#include "dataservice/DataServiceClient.h"
#include "service/DataServiceFactory.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace ReturnSettings;
using namespace HalvaneMIS_TLB;

namespace {

const BillHeader kRaceHeader{"200507", "20050706", "001", "管理员"};

DataServiceClient openService(const TestDatabase &database)
{
    return database.openService("20050706", "200507");
}

ClientDataSet rowsOf(const DataServiceClient &client, const QString &sql)
{
    ClientDataSet rows;
    EXPECT_TRUE(client.QueryData(sql, rows)) << sql.toStdString();
    return rows;
}

ClientDataSet goodsRows(const QStringList &goods)
{
    ClientDataSet rows(RowFields());
    for (const QString &g : goods) {
        const int rec = rows.appendRecord();
        rows.setValue(rec, "f_editType", kEditAdd);
        rows.setValue(rec, "f_spbm", g);
    }
    return rows;
}

// Passes every call on to a real service, and runs `beforeFirstBatch` just
// before the first batch goes through: another workstation saving in between.
class InterleavingService : public ICoorDisp {
public:
    InterleavingService(DataServiceClient inner, std::function<void()> beforeFirstBatch)
        : m_inner(std::move(inner)), m_beforeFirstBatch(std::move(beforeFirstBatch))
    {
    }
    std::uint32_t AddRef() override { return 1; }
    std::uint32_t Release() override { return 1; }
    QVariant Invoke(std::int32_t dispId, const DispArgs &args) override
    {
        if (dispId == DISPID_ExecuteBatch && m_beforeFirstBatch)
            std::exchange(m_beforeFirstBatch, nullptr)();
        return m_inner.service()->Invoke(dispId, args);
    }

private:
    DataServiceClient m_inner;
    std::function<void()> m_beforeFirstBatch;
};

} // namespace

TEST(BillSaving, ExampleBillLeavesExactlyItsRows)
{
    SKIP_WITHOUT_TEST_ENGINE();
    const TestDatabase database("bills");
    const DataServiceClient client = openService(database);
    const auto outcome = BillSaver::SavePageRows(client, kRaceHeader, KindNonReturnable, goodsRows({"1001"}), "01");
    ASSERT_EQ(outcome.status, BillSaver::PageStatus::Saved) << outcome.reason.toStdString();
    EXPECT_EQ(outcome.billNumber, "0000000001");

    const ClientDataSet master = rowsOf(client, "select f_zdrq, f_djh, f_zdrbm, f_zdrmc, f_thlb from tb200507_ddzx_thszdzb");
    ASSERT_EQ(master.recordCount(), 1);
    EXPECT_EQ(master.row(1), (QVariantList{"20050706", "0000000001", "001", "管理员", "0"}));

    const ClientDataSet detail = rowsOf(client, "select f_djh, f_dnxh, f_czlx, f_dcbm, f_bmlx, f_bmbm, f_spbm, f_qsrq, "
                                                "f_jsrq, f_bz, f_thrq from tb200507_ddzx_thszdcb");
    ASSERT_EQ(detail.recordCount(), 1);
    EXPECT_EQ(detail.row(1), (QVariantList{"0000000001", 1, "0", "01", "", "", "1001", "", "", "", ""}));

    const ClientDataSet live = rowsOf(client, "select f_dcbm, f_spbm from tbddzx_nothsp");
    ASSERT_EQ(live.recordCount(), 1);
    EXPECT_EQ(live.row(1), (QVariantList{"01", "1001"}));
}

TEST(BillSaving, TwoSaversRacingNeverShareANumber)
{
    SKIP_WITHOUT_TEST_ENGINE();
    const TestDatabase database("race");
    const DataServiceClient first = openService(database);
    BillSaver::PageOutcome secondOutcome;
    std::atomic<bool> secondDone{false};
    std::thread second;
    // The first saver reads its number; then a second workstation (a
    // connection of its own) starts saving into the same month before the
    // first one's batch arrives.
    InterleavingService racing(first, [&] {
        second = std::thread([&] {
            {
                const DataServiceClient other = openService(database);
                secondOutcome = BillSaver::SavePageRows(other, kRaceHeader, KindNonReturnable, goodsRows({"2001", "2002"}), "01");
            }
            secondDone = true;
        });
        for (int i = 0; i < 50 && !secondDone; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    const auto firstOutcome =
        BillSaver::SavePageRows(DataServiceClient(&racing), kRaceHeader, KindNonReturnable, goodsRows({"1001"}), "01");
    second.join();

    ASSERT_TRUE(firstOutcome.ok()) << firstOutcome.reason.toStdString();
    ASSERT_TRUE(secondOutcome.ok()) << secondOutcome.reason.toStdString();
    // The month was held for the saver that read the number first: the other
    // one waited for it and took the next number, instead of both colliding.
    EXPECT_EQ(firstOutcome.billNumber, "0000000001");
    EXPECT_EQ(secondOutcome.billNumber, "0000000002") << "the number really stored is reported";

    const ClientDataSet bills = rowsOf(first, "select f_djh, (select count(*) from tb200507_ddzx_thszdcb c "
                                              "where c.f_djh = m.f_djh) lines from tb200507_ddzx_thszdzb m order by f_djh");
    ASSERT_EQ(bills.recordCount(), 2);
    EXPECT_EQ(bills.asString(1, "f_djh"), "0000000001");
    EXPECT_EQ(bills.asInteger(1, "lines"), 1);
    EXPECT_EQ(bills.asString(2, "f_djh"), "0000000002");
    EXPECT_EQ(bills.asInteger(2, "lines"), 2) << "each bill keeps only its own lines";
    EXPECT_EQ(rowsOf(first, "select f_spbm from tbddzx_nothsp").recordCount(), 3);
}
