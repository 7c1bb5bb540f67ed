// The page rules of the entry form, driven on the pages' rows without widgets.
#include "entry/EntryPage.h"
#include "dataservice/DataServiceClient.h"
#include "support/RecordingDataService.h"
#include "EntryFakes.h"

#include <QMap>

#include <gtest/gtest.h>

using namespace ReturnSettings;

namespace {

// Members are initialised in declaration order. service, client and feedback exist before
// MakeEntryPage is called, and entry and grid, which bind to the made page, come after it.
struct PageFixture {
    explicit PageFixture(int page) : made(MakeEntryPage(page, feedback)), entry(*made), grid(entry)
    {
        // The centre "01" and the date "20050706" are what the page's duplicate and date checks
        // use. Pointing service at the recording client captures every query the page sends.
        entry.dcCode = "01";
        entry.currentDate = "20050706";
        entry.service = &client;
    }
    RecordingDataService service;
    DataServiceClient client{&service};
    FakeFeedback feedback;
    FakeLookups lookups;
    std::unique_ptr<EntryPage> made;
    EntryPage &entry;
    PageGrid grid;
};

} // namespace

// An empty message means the date is accepted. Empty or wrong-length text gives one message. Eight
// characters that are not a real date give another, for example 20050230, 2005a706 and 20051300.
TEST(CheckDate, Messages)
{
    const struct {
        const char *date;
        const char *message;
    } cases[] = {
        {"20050706", ""},
        {"20051231", ""},
        {"20050705", "日期应大于等于当前日期!"},
        {"2005076", "日期未输入或输入格式错误(格式如：20050706)!"},
        {"", "日期未输入或输入格式错误(格式如：20050706)!"},
        {"20050230", "日期输入格式错误(格式如：20050706)!"},
        {"2005a706", "日期输入格式错误(格式如：20050706)!"},
        {"20051300", "日期输入格式错误(格式如：20050706)!"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CheckDateMessage(c.date, "20050706"), QString::fromUtf8(c.message)) << c.date;
}

TEST(EntryPage, GoodsLookupFillsRecordCellsAndAsksForTheEditType)
{
    PageFixture f(KindNonReturnable);
    // The one queued row answers the in-force query, so goods 1001 counts as in force and its row
    // gets kEditModify.
    f.service.queueQuery({{"1", FieldType::Integer, 0}}, {{1}}); // 1001 is in force: 修改
    f.grid.type(0, 1, "100");
    f.lookups.answers = {"1001"};
    EXPECT_TRUE(f.entry.handleEnter(0, f.lookups));
    // asked records each lookup as its kind, its column and the typed text.
    EXPECT_EQ(f.lookups.asked, QStringList{"goods 0 100"});
    EXPECT_EQ(f.entry.records().asString(1, "f_spbm"), "1001");
    EXPECT_EQ(f.grid.cell(2, 1), kEditModify);
    EXPECT_EQ(f.grid.cell(1, 1), "商品1001");
    EXPECT_EQ(f.service.queries(), QStringList{"select 1 from tbddzx_nothsp where f_spbm='1001' and f_dcbm='01'"});
    EXPECT_EQ(f.grid.moves, QStringList{"next2"});
    EXPECT_TRUE(f.grid.advance);

    // Enter again on the unchanged row: no lookup, the grid advances as usual.
    f.lookups.asked.clear();
    // Enter on an unchanged row returns false. The page does nothing, and the grid moves on by
    // itself.
    EXPECT_FALSE(f.entry.handleEnter(1, f.lookups));
    EXPECT_TRUE(f.lookups.asked.isEmpty());
}

TEST(EntryPage, DuplicateGoodsAreRefusedAndTheRowRestored)
{
    PageFixture f(KindNonReturnable);
    // The answers are used in order. The third lookup, on row 2, returns 1001, which row 1 already
    // holds.
    f.lookups.answers = {"1001", "1002", "1001"};
    f.entry.handleEnter(0, f.lookups);
    f.grid.row = 2;
    f.entry.handleEnter(0, f.lookups);
    f.grid.type(1, 2, "可乐"); // search by name in row 2, which holds 1002
    f.grid.moves.clear();
    f.entry.handleEnter(1, f.lookups);
    EXPECT_EQ(f.feedback.errors, QStringList{"该商品的设置记录已经存在!"});
    EXPECT_EQ(f.grid.cell(0, 2), "1002");
    EXPECT_EQ(f.grid.cell(1, 2), "商品1002") << "the row shows its previous goods again";
    EXPECT_EQ(f.grid.moves, QStringList{"next1"}) << "restored from the noted column";

    // A cancelled lookup on a row without record clears it.
    f.grid.row = 3;
    // With all three answers used, this fourth lookup is cancelled. The row has no record, so it
    // is emptied, and the count stays at 2.
    f.grid.type(0, 3, "zz");
    f.entry.handleEnter(0, f.lookups);
    EXPECT_EQ(f.grid.cell(0, 3), "");
    EXPECT_EQ(f.entry.records().recordCount(), 2);
}

TEST(EntryPage, ReturnableRowOfAllDepartmentsCommitsWithoutDepartment)
{
    PageFixture f(KindReturnable);
    f.grid.type(0, 1, kDeptAll);
    // For kDeptAll, the department cell and column 8 are read-only, while the goods cell stays
    // editable.
    EXPECT_FALSE(f.entry.canEditCell(1, 1));
    EXPECT_FALSE(f.entry.canEditCell(8, 1));
    EXPECT_TRUE(f.entry.canEditCell(3, 1));
    f.lookups.answers = {"1001"};
    f.entry.handleEnter(3, f.lookups);
    EXPECT_EQ(f.entry.records().asString(1, "f_bmlx"), "2");
    // After the goods, the cursor skips the department and goes to the start date in column 5.
    EXPECT_EQ(f.grid.moves.last(), "col5");
    f.grid.type(5, 1, "20050706");
    f.grid.type(6, 1, "20050706"); // end equal to start passes
    f.grid.type(7, 1, "O'Neil");
    // commitRow checks the row and copies its cells into the record. The remark with a quote
    // arrives unchanged.
    EXPECT_TRUE(f.entry.commitRow(1)) << f.feedback.errors.join('|').toStdString();
    EXPECT_EQ(f.entry.records().asString(1, "f_bz"), "O'Neil");
}

TEST(EntryPage, ReturnableRowChecks)
{
    // Each case pairs a refused date pair with its message and the column the cursor is sent back
    // to: column 5 for the start, column 6 for a malformed end.
    const struct {
        const char *start;
        const char *end;
        const char *message;
        const char *move;
    } cases[] = {
        {"20050705", "20050710", "日期应大于等于当前日期!", "col5"},
        {"20050710", "2005071", "日期未输入或输入格式错误(格式如：20050706)!", "col6"},
        {"20050710", "20050709", "结束日期应大于起始日期!", "col5"},
    };
    for (const auto &c : cases) {
        PageFixture f(KindReturnable);
        f.grid.type(0, 1, kDeptSpecific);
        f.lookups.answers = {"0101", "1001"};
        f.entry.handleEnter(1, f.lookups);
        f.entry.handleEnter(3, f.lookups);
        f.grid.type(5, 1, c.start);
        f.grid.type(6, 1, c.end);
        f.grid.moves.clear();
        EXPECT_FALSE(f.entry.commitRow(1));
        EXPECT_EQ(f.feedback.errors, QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(f.grid.moves, QStringList{c.move});
        EXPECT_EQ(f.entry.records().asString(1, "f_qsrq"), "") << "the record keeps its last committed values";
    }

    PageFixture f(KindReturnable);
    // A class row with a class but no goods is refused on commit. Its lookup is asked with kind 0
    // and empty text.
    f.grid.type(0, 1, kDeptClass);
    f.lookups.answers = {"01"};
    f.entry.handleEnter(1, f.lookups);
    EXPECT_EQ(f.lookups.asked, QStringList{"class 0 "});
    EXPECT_FALSE(f.entry.commitRow(1));
    EXPECT_EQ(f.feedback.errors, QStringList{"商品信息未录入，不能保存!"});
}

TEST(EntryPage, DeletedReturnableRowCommitsWithoutDatesAndDownMovesOn)
{
    PageFixture f(KindReturnable);
    // Every query gets one row, so any goods counts as in force.
    f.service.setQueryHandler([](const QString &) {
        return RecordingDataService::Answer{true, DataPacket::make({{"1", FieldType::Integer, 0}}, {{1}}), false};
    });
    // Three grid rows leave row 1 as the only record, directly above the footer row.
    f.grid.setRowCount(3);
    f.grid.type(0, 1, kDeptSpecific);
    f.lookups.answers = {"0101", "1001"};
    f.entry.handleEnter(1, f.lookups);
    f.entry.handleEnter(3, f.lookups);
    EXPECT_EQ(f.grid.cell(8, 1), kEditModify);
    EXPECT_TRUE(f.entry.toggleDelete());
    EXPECT_EQ(f.grid.cell(8, 1), kEditDelete);
    // A deleted row drops its dates on commit, so even "bad" passes and the cell is emptied.
    f.grid.type(5, 1, "bad");
    EXPECT_TRUE(f.entry.handleDown());
    EXPECT_TRUE(f.feedback.errors.isEmpty());
    EXPECT_EQ(f.grid.cell(5, 1), "");
    EXPECT_EQ(f.grid.rowCount(), 4) << "Down on the last record above the footer appends a row";
    EXPECT_EQ(f.grid.row, 1) << "the cursor stays; a second Down moves it";
    // A second toggle returns false and puts kEditModify back.
    EXPECT_FALSE(f.entry.toggleDelete());
    EXPECT_EQ(f.grid.cell(8, 1), kEditModify);
}

TEST(EntryPage, DownOnAnInvalidLastRowKeepsTheCursor)
{
    PageFixture f(KindReturnDate);
    f.grid.type(0, 1, kDeptSpecific);
    f.lookups.answers = {"0101"};
    f.entry.handleEnter(1, f.lookups);
    f.grid.type(3, 1, "20050705");
    // Down is handled and returns true, but the invalid date keeps the cursor on row 1.
    EXPECT_TRUE(f.entry.handleDown());
    EXPECT_EQ(f.grid.row, 1);
    EXPECT_EQ(f.feedback.errors, QStringList{"日期应大于等于当前日期!"});
}

TEST(EntryPage, ReturnDatesTreatClassAndDepartmentWithOneCodeAsDuplicates)
{
    PageFixture f(KindReturnDate);
    f.grid.type(0, 1, kDeptClass);
    // Both lookups answer "01": first as a class on row 1, then as a department on row 2. The
    // return-date page counts them as one, so row 2 is refused and cleared.
    f.lookups.answers = {"01", "01"};
    f.entry.handleEnter(2, f.lookups);
    EXPECT_EQ(f.lookups.asked, QStringList{"class 1 "});
    f.grid.row = 2;
    f.grid.type(0, 2, kDeptSpecific);
    f.entry.handleEnter(1, f.lookups);
    EXPECT_EQ(f.lookups.asked.last(), "dept 2 ");
    EXPECT_EQ(f.feedback.errors, QStringList{"该部门的设置记录已经存在!"});
    EXPECT_EQ(f.entry.records().recordCount(), 1);
    EXPECT_EQ(f.grid.cell(0, 2), "") << "a row without record is cleared";
}

TEST(EntryPage, CursorCannotGoTwoRowsBelowTheLastRecord)
{
    PageFixture f(KindNonReturnable);
    f.lookups.answers = {"1001"};
    f.entry.handleEnter(0, f.lookups);
    // With the last record on row 1, row 2 may take the cursor. Row 3 is refused, and the cursor
    // is sent to column 0.
    EXPECT_TRUE(f.entry.allowCellMove(1, 2));
    f.grid.moves.clear();
    EXPECT_FALSE(f.entry.allowCellMove(1, 3));
    EXPECT_EQ(f.grid.moves, QStringList{"col0"});
}

TEST(EntryPage, TypeChangeClearsTheDepartmentOnce)
{
    PageFixture f(KindReturnable);
    f.grid.type(0, 1, kDeptSpecific);
    f.lookups.answers = {"0101"};
    f.entry.handleEnter(1, f.lookups);
    // typeChanged with the index the row already has is ignored. A different index sets f_bmlx and
    // empties f_bmbm and the department cell.
    f.entry.typeChanged(1, 1); // the same entry again: nothing changes
    EXPECT_EQ(f.entry.records().asString(1, "f_bmbm"), "0101");
    f.entry.typeChanged(1, 2);
    EXPECT_EQ(f.entry.records().asString(1, "f_bmlx"), "2");
    EXPECT_EQ(f.entry.records().asString(1, "f_bmbm"), "");
    EXPECT_EQ(f.grid.cell(1, 1), "");
}

TEST(EntryPage, DeleteRowKeepsRowsAndRecordsAligned)
{
    PageFixture f(KindNonReturnable);
    f.lookups.answers = {"1001", "1002", "1003"};
    for (int r = 1; r <= 3; ++r) {
        f.grid.row = r;
        f.entry.handleEnter(0, f.lookups);
    }
    f.grid.row = 2;
    // Deleting row 2 moves row 3's record and grid text up, so record i stays on grid row i.
    f.entry.deleteCurrentRow();
    EXPECT_EQ(f.entry.records().recordCount(), 2);
    EXPECT_EQ(f.entry.records().asString(2, "f_spbm"), "1003");
    EXPECT_EQ(f.grid.cell(0, 2), "1003");

    PageFixture one(KindNonReturnable);
    // With a single record in a three-row grid, its row is emptied but not removed.
    one.grid.setRowCount(3);
    one.lookups.answers = {"1001"};
    one.entry.handleEnter(0, one.lookups);
    one.entry.deleteCurrentRow();
    EXPECT_EQ(one.grid.rowCount(), 3) << "the last data row is cleared, not removed";
    EXPECT_EQ(one.grid.cell(0, 1), "");
    EXPECT_TRUE(one.entry.records().isEmpty());
}

TEST(EntryPage, DeleteToggleOnlyForSettingsInForce)
{
    PageFixture f(KindNonReturnable);
    f.lookups.answers = {"1001"};
    // No query answer is queued, so the goods counts as not in force. Only settings in force can
    // be toggled for deletion.
    f.entry.handleEnter(0, f.lookups); // not in force: 增加
    EXPECT_FALSE(f.entry.toggleDelete());
    EXPECT_EQ(f.entry.records().asString(1, "f_editType"), kEditAdd);
}
