/*
 * Checks how bills are turned into SQL and saved, against a recording data service that replays
 * queued answers in order and keeps every query and batch it receives. SavePageRows reads the
 * month's highest bill number, takes the next one, and sends one batch per page: the master row,
 * one detail line per row, then one statement per row for the page's own table. A batch rejected
 * with a uniqueness error is retried with a freshly read number; any other failure is reported
 * unchanged. The last tests pin the log texts, the gauge values and the ReturnSettings code
 * mappings.
 */
#include "entry/BillSaver.h"
#include "entry/ReturnSettings.h"
#include "support/RecordingDataService.h"

#include <gtest/gtest.h>

using namespace ReturnSettings;
using HalvaneMIS_TLB::DISPID_ExecuteBatch;

namespace {

// The month picks the table names (tb200507_...). The date and the two operator fields become
// f_zdrq, f_zdrbm and f_zdrmc of the master row.
const BillHeader kJuly{"200507", "20050706", "001", "管理员"};

// Sets the edit type before the other values and returns the record index, which LiveStatement
// uses to address the row.
int addRow(ClientDataSet &rows, const QString &editType, const QVariantMap &values)
{
    const int rec = rows.appendRecord();
    rows.setValue(rec, "f_editType", editType);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        rows.setValue(rec, it.key(), it.value());
    return rec;
}

// Shapes a one-row, one-column reply like that of "select Max(f_djh) f_Djh". A null value stands
// for a month with no bills yet, because Max over no rows is null.
QVariant maxNumber(const QVariant &value)
{
    return DataPacket::make({{"f_Djh", FieldType::Text, 10}}, {{value}});
}

} // namespace

TEST(BillStatements, FirstNonReturnableBillOfJuly2005)
{
    RecordingDataService service;
    // Only the number query has a queued answer. The batch has none, and the test expects it to go
    // through.
    service.queue(HalvaneMIS_TLB::DISPID_QueryData, {true, maxNumber(QVariant()), false});
    ClientDataSet rows(RowFields());
    addRow(rows, kEditAdd, {{"f_spbm", "1001"}, {"f_spmc", "可乐"}});

    // The "01" argument is the centre code and becomes f_dcbm in every statement.
    const auto outcome = BillSaver::SavePageRows(DataServiceClient(&service), kJuly, KindNonReturnable, rows, "01");
    EXPECT_EQ(outcome.status, BillSaver::PageStatus::Saved);
    EXPECT_EQ(outcome.billNumber, "0000000001");
    // The comparison is exact, so the trailing space in the query text counts.
    EXPECT_EQ(service.queries(), QStringList{"select Max(f_djh) f_Djh from tb200507_ddzx_thszdzb "});
    ASSERT_EQ(service.batches().size(), 1);
    // The order is the master row, then the detail line, then the live-table insert. f_dnxh counts
    // the lines from 1, f_czlx '0' is the code for kEditAdd, and f_thlb '0' is this page's kind.
    EXPECT_EQ(service.batches()[0],
              (QStringList{
                  " insert into tb200507_ddzx_thszdzb  (f_zdrq,f_djh,f_zdrbm,f_zdrmc,f_thlb) values('20050706','0000000001','001','管理员','0')",
                  " insert into tb200507_ddzx_thszdcb  (f_djh,f_dnxh,f_czlx,f_dcbm,f_bmlx,f_bmbm,f_spbm,f_qsrq,f_jsrq,f_bz,f_thrq) values('0000000001',1,'0','01','','','1001','','','','')",
                  " insert into tbddzx_nothsp  (f_dcbm,f_spbm) values('01','1001')",
              }));
}

// Each case checks only the live statement for a single row, so no service is involved. The
// irregular spacing in the expected texts must match exactly.
TEST(BillStatements, LiveStatementsPerEditType)
{
    ClientDataSet rows(RowFields());
    // Shared by the three returnable-goods cases. Each case reads only the fields its own
    // statement needs.
    const QVariantMap thsp{{"f_bmlx", "1"}, {"f_bmbm", "0101"}, {"f_spbm", "1001"}, {"f_qsrq", "20050801"},
                           {"f_jsrq", "20050831"}, {"f_bz", "x"}};
    const QVariantMap thrq{{"f_bmlx", "0"}, {"f_bmbm", "01"}, {"f_thrq", "20050810"}};
    const struct {
        int page;
        QString editType;
        QVariantMap values;
        const char *expected;
    } cases[] = {
        {KindNonReturnable, kEditModify, {{"f_spbm", "1001"}},
         " update tbddzx_nothsp    set f_dcbm='01'      ,f_spbm='1001' where f_spbm='1001' and f_dcbm='01'"},
        {KindNonReturnable, kEditDelete, {{"f_spbm", "1001"}}, " delete from tbddzx_nothsp  where f_spbm='1001' and f_dcbm='01'"},
        {KindReturnable, kEditAdd, thsp,
         " insert into tbddzx_thsp  (f_dcbm,f_bmlx,f_bmbm,f_spbm,f_qsrq,f_jsrq,f_bz) values('01','1','0101','1001','20050801','20050831','x')"},
        {KindReturnable, kEditModify, thsp,
         " update tbddzx_thsp    set f_qsrq='20050801'      ,f_jsrq='20050831'      ,  f_bz='x' where f_spbm='1001'   and f_dcbm='01'   and f_bmlx='1'   and f_bmbm='0101'"},
        {KindReturnable, kEditDelete, thsp,
         " delete from tbddzx_thsp  where f_spbm='1001'   and f_dcbm='01'   and f_bmlx='1'   and f_bmbm='0101'"},
        {KindReturnDate, kEditAdd, thrq, " insert into tbddzx_thrq  (f_dcbm,f_bmlx,f_bmbm,f_thrq) values('01','0','01','20050810')"},
        {KindReturnDate, kEditModify, thrq, " update tbddzx_thrq  set f_thrq='20050810' where f_bmlx='0' and f_bmbm='01' and f_dcbm='01'"},
        {KindReturnDate, kEditDelete, thrq, " delete from tbddzx_thrq  where f_bmlx='0' and f_bmbm='01' and f_dcbm='01'"},
    };
    // The rows are cleared on every pass, so rec is always the only row of the page.
    for (const auto &c : cases) {
        rows.clearRows();
        const int rec = addRow(rows, c.editType, c.values);
        EXPECT_EQ(BillStatements::LiveStatement(c.page, rows, rec, "01"), QString::fromUtf8(c.expected));
    }
}

// A deleted returnable row still writes a detail line with f_czlx '2'. That line keeps the remark
// but blanks both dates, and each single quote in it is doubled.
TEST(BillStatements, DeletionKeepsRemarkDropsDatesAndQuotesAreDoubled)
{
    ClientDataSet rows(RowFields());
    addRow(rows, kEditDelete, {{"f_bmlx", "2"}, {"f_bmbm", ""}, {"f_spbm", "1001"}, {"f_qsrq", "20050801"},
                               {"f_jsrq", "20050831"}, {"f_bz", "O'Brien's"}});
    // The batch has three statements: the master row, one detail line and the live-table delete.
    const QStringList batch = BillStatements::PageBatch(kJuly, "0000000007", KindReturnable, rows, "01");
    ASSERT_EQ(batch.size(), 3);
    EXPECT_EQ(batch[1],
              " insert into tb200507_ddzx_thszdcb  (f_djh,f_dnxh,f_czlx,f_dcbm,f_bmlx,f_bmbm,f_spbm,f_qsrq,f_jsrq,f_bz,f_thrq) "
              "values('0000000007',1,'2','01','2','','1001','','','O''Brien''s','')");
    EXPECT_EQ(batch[2], " delete from tbddzx_thsp  where f_spbm='1001'   and f_dcbm='01'   and f_bmlx='2'   and f_bmbm=''");
    // The goods code is escaped the same way, so the quotes it contains stay inside the SQL
    // literal.
    EXPECT_EQ(BillStatements::FthspEditTypeQuery("1' or '1'='1", "01"),
              "select 1 from tbddzx_nothsp where f_spbm='1'' or ''1''=''1' and f_dcbm='01'");
}

// The next number is the maximum plus one, padded to ten digits. No maximum gives 0000000001, 41
// gives 42, and 9999999999 wraps to 0000000000. A failed query gives no number at all.
TEST(BillSaver, NextBillNumber)
{
    const struct {
        RecordingDataService::Answer answer;
        std::optional<QString> expected;
    } cases[] = {
        {{true, maxNumber(QVariant()), false}, QStringLiteral("0000000001")},
        {{true, maxNumber("0000000041"), false}, QStringLiteral("0000000042")},
        {{true, maxNumber("9999999999"), false}, QStringLiteral("0000000000")},
        {{false, QVariantList{"no table"}, false}, std::nullopt},
    };
    // A fresh service for each case, so its queue holds only that case's answer.
    for (const auto &c : cases) {
        RecordingDataService service;
        service.queue(HalvaneMIS_TLB::DISPID_QueryData, c.answer);
        EXPECT_EQ(BillSaver::NextBillNumber(DataServiceClient(&service), "200507"), c.expected);
    }
}

// An empty page returns NothingToSave before any call is made. Once it has a row, an unreadable
// number stops it before any batch is sent.
TEST(BillSaver, EmptyPageSendsNothingAndUnreadableNumberSavesNothing)
{
    RecordingDataService service;
    ClientDataSet rows(RowFields());
    EXPECT_EQ(BillSaver::SavePageRows(DataServiceClient(&service), kJuly, KindReturnDate, rows, "01").status,
              BillSaver::PageStatus::NothingToSave);
    EXPECT_TRUE(service.calls().isEmpty());

    addRow(rows, kEditAdd, {{"f_bmlx", "1"}, {"f_bmbm", "0101"}, {"f_thrq", "20050801"}});
    service.queueQueryError({"broken"});
    const auto outcome = BillSaver::SavePageRows(DataServiceClient(&service), kJuly, KindReturnDate, rows, "01");
    EXPECT_EQ(outcome.status, BillSaver::PageStatus::NumberUnavailable);
    EXPECT_TRUE(service.batches().isEmpty());
}

// In the conflict case the maximum 4 makes the first try use 0000000005. The uniqueness error
// causes a re-read, which gives 5, so the second batch uses 0000000006.
TEST(BillSaver, TakenNumberMovesOnRealFailureReports)
{
    ClientDataSet rows(RowFields());
    addRow(rows, kEditAdd, {{"f_spbm", "1001"}});
    {
        // Another workstation stored 0000000005 between our query and our batch.
        RecordingDataService service;
        service.queue(HalvaneMIS_TLB::DISPID_QueryData, {true, maxNumber("0000000004"), false});
        service.queue(DISPID_ExecuteBatch, {false, QVariantList{"UNIQUE constraint failed"}, false});
        service.queue(HalvaneMIS_TLB::DISPID_QueryData, {true, maxNumber("0000000005"), false});
        const auto outcome = BillSaver::SavePageRows(DataServiceClient(&service), kJuly, KindNonReturnable, rows, "01");
        EXPECT_EQ(outcome.status, BillSaver::PageStatus::Saved);
        EXPECT_EQ(outcome.billNumber, "0000000006");
        ASSERT_EQ(service.batches().size(), 2);
        // In the retried batch, [1][0] is the master row and [1][1] is the first detail line. Both
        // carry the new number.
        EXPECT_TRUE(service.batches()[1][0].contains("'0000000006'"));
        EXPECT_TRUE(service.batches()[1][1].contains("values('0000000006',1,"));
    }
    {
        // A failure that is not about the number is reported, not retried.
        RecordingDataService service;
        // The third queued answer is never used, because this failure sends no second query.
        service.queue(HalvaneMIS_TLB::DISPID_QueryData, {true, maxNumber("0000000004"), false});
        service.queue(DISPID_ExecuteBatch, {false, QVariantList{"statement 3 failed", "no such column"}, false});
        service.queue(HalvaneMIS_TLB::DISPID_QueryData, {true, maxNumber("0000000004"), false});
        const auto outcome = BillSaver::SavePageRows(DataServiceClient(&service), kJuly, KindNonReturnable, rows, "01");
        EXPECT_EQ(outcome.status, BillSaver::PageStatus::BatchFailed);
        // The reason joins the service's messages with CRLF. The log line joins them with a bare
        // LF after the failure prefix.
        EXPECT_EQ(outcome.reason, "statement 3 failed\r\nno such column");
        EXPECT_EQ(service.batches().size(), 1);
        EXPECT_EQ(BillSaver::Log::Outcome(KindNonReturnable, outcome), "      保存失败，statement 3 failed\nno such column");
    }
}

// The page index picks the page name in the log texts. The gauge reaches 33, 66 and then exactly
// 100 after the third page.
TEST(BillSaver, LogLines)
{
    EXPECT_EQ(BillSaver::Log::PageStart(1), "  保存退货商品设置单...");
    EXPECT_EQ(BillSaver::Log::Outcome(2, {BillSaver::PageStatus::NothingToSave, {}, {}}), "      退货日期设置单没有需要保存的记录...");
    EXPECT_EQ(BillSaver::Log::Outcome(0, {BillSaver::PageStatus::Saved, "0000000007", {}}), "      保存成功，单据号为:0000000007");
    // NumberUnavailable carries no reason, so the failure line ends right after the prefix.
    EXPECT_EQ(BillSaver::Log::Outcome(0, {BillSaver::PageStatus::NumberUnavailable, {}, {}}), "      保存失败，");
    EXPECT_EQ(BillSaver::Log::GaugeAfter(0), 33);
    EXPECT_EQ(BillSaver::Log::GaugeAfter(1), 66);
    EXPECT_EQ(BillSaver::Log::GaugeAfter(2), 100);
}

// The table behind ThspDeptTypeCode stores all departments as "2", where DeptTypeCode gives "-1".
// An empty text maps to "0". ThrqDeptTypeText reads "2" as kDeptClass, unlike ThspDeptTypeText.
TEST(ReturnSettings, CodesAndTexts)
{
    EXPECT_EQ(EditTypeCode(kEditAdd), "0");
    EXPECT_EQ(EditTypeCode(kEditModify), "1");
    EXPECT_EQ(EditTypeCode(kEditDelete), "2");
    EXPECT_EQ(DeptTypeCode(kDeptSpecific), "1");
    EXPECT_EQ(DeptTypeCode(kDeptClass), "0");
    EXPECT_EQ(DeptTypeCode(kDeptAll), "-1");
    EXPECT_EQ(ThspDeptTypeText("2"), kDeptAll);
    EXPECT_EQ(ThspDeptTypeCode(kDeptAll), "2");
    EXPECT_EQ(ThspDeptTypeCode(kDeptSpecific), "1");
    EXPECT_EQ(ThspDeptTypeCode(kDeptClass), "0");
    EXPECT_EQ(ThspDeptTypeCode(""), "0");
    EXPECT_EQ(ThspDeptTypeText("1"), kDeptSpecific);
    EXPECT_EQ(ThspDeptTypeText("0"), kDeptClass);
    EXPECT_EQ(ThrqDeptTypeText("2"), kDeptClass);
    EXPECT_EQ(BillMasterTable("200507"), "tb200507_ddzx_thszdzb");

    // The upper-case field name reaches the same field as the lower-case read, and the stored text
    // is cut to the field's width.
    ClientDataSet rows(RowFields());
    const int rec = rows.appendRecord();
    rows.setValue(rec, "F_EDITTYPE", "增加了很多");
    EXPECT_EQ(rows.asString(rec, "f_edittype"), "增加") << "four GBK bytes";
    EXPECT_EQ(rows.fieldCount(), 13);
}
