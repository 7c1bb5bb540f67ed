// Importing a sheet into a page of the entry form on the real demo database:
// the log, every error line of the row checks, the rows and cells written,
// the grid growing, the total line, and files that cannot be imported.
#include "entry/EntryBill.h"
#include "entry/EntryPage.h"
#include "entry/PageColumns.h"
#include "entry/ReturnSettings.h"
#include "entry/WorkbookImport.h"
#include "EntryFakes.h"
#include "support/DemoFormHarness.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace ReturnSettings;

namespace {

// Records everything the import reports, in order, so a test can compare the whole log, the
// percent steps and the errors at once. The same object is handed to each WorkbookImport, and a
// test clears it by assigning a fresh one.
class LogProgress : public SaveProgress {
public:
    void logLine(const QString &line) override { lines << line; }
    void progress(int percent) override { percents << percent; }
    void error(const QString &text) override { errors << text; }
    // The lines after "  错误信息:" up to the closing line.
    QStringList errorLines() const
    {
        // The first line equal to the marker opens the error block, and the block runs to the line
        // before the last. With lines {head, "  错误信息:", e1, e2, end}, from is 1 and mid(2, 5 - 1 -
        // 2) gives {e1, e2}. Without the marker the result is empty, which is how a clean import
        // shows.
        const qsizetype from = lines.indexOf(QStringLiteral("  错误信息:"));
        return from < 0 ? QStringList() : lines.mid(from + 1, lines.size() - from - 2);
    }
    QStringList lines, errors;
    QList<int> percents;
};

// Gives the titles a sheet for this page must carry, in the page's column order. Columns tagged -5
// are left out, so this list is what the column and title checks compare against; the returnable
// page's message asks for 8.
QStringList Titles(int page)
{
    QStringList titles;
    for (const auto &column : PageColumns::OfPage(page))
        if (column.tag != -5)
            titles << column.header;
    return titles;
}

// Builds a sheet the way the reader hands it over: the title row first, then the data rows. The
// log numbers the data rows from 1, so the first row after the titles is "第1行".
SheetText Sheet(int page, const QList<QStringList> &rows)
{
    SheetText sheet;
    sheet.rows << Titles(page);
    sheet.rows << rows;
    return sheet;
}

// The page's current date. A start or end date before it is refused, so 20050705 serves as "past"
// below.
const QString kToday = QStringLiteral("20050706");

class WorkbookImportTest : public ::testing::Test {
protected:
    // Fields are built in declaration order. db and feedback exist before MakeEntryPage uses
    // feedback, and page binds to the object that made owns before grid is built on it. Reordering
    // the fields would break this.
    WorkbookImportTest() : made(MakeEntryPage(KindReturnable, feedback)), page(*made), grid(page)
    {
        page.service = &db.client;
        page.currentDate = kToday;
        page.dcCode = QStringLiteral("0101");
        // A department, a class and three goods of the demo catalogue.
        const ClientDataSet dept = db.query(QStringLiteral("select f_bmbm,f_bmmc from tbbmda where f_bmbm='0201'"));
        deptCode = dept.asString(1, QStringLiteral("f_bmbm"));
        deptName = dept.asString(1, QStringLiteral("f_bmmc"));
        const ClientDataSet cls = db.query(QStringLiteral("select f_bmflbm,f_bmflmc from tbbmflda where f_bmflbm='0101'"));
        classCode = cls.asString(1, QStringLiteral("f_bmflbm"));
        className = cls.asString(1, QStringLiteral("f_bmflmc"));
        // Reads three leaf goods (f_mj=1) in code order. The tests use goods[0] and goods[1].
        const ClientDataSet goodsRows = db.query(QStringLiteral("select f_spbm from tbspda where f_mj=1 order by f_spbm limit 3"));
        for (int rec = 1; rec <= goodsRows.recordCount(); ++rec)
            goods << goodsRows.asString(rec, QStringLiteral("f_spbm"));
    }

    // Runs a fresh import on a ready sheet with an empty path, logging into the shared log. The
    // page keeps what earlier runs wrote until a run replaces it.
    WorkbookImport::Outcome import(const SheetText &sheet)
    {
        return WorkbookImport(page, log).run(std::optional<SheetText>(sheet), QString());
    }
    // Builds one returnable-goods row in the page's column order: type, department code,
    // department name, goods code, goods name, start, end and remark. The default dates run from
    // today to the year's end, so they pass both date checks unless a test overrides them.
    QStringList thspRow(const QString &type, const QString &code, const QString &name, const QString &goodsCode,
                        const QString &start = QStringLiteral("20050706"), const QString &end = QStringLiteral("20051231"))
    {
        return {type, code, name, goodsCode, QStringLiteral("名称"), start, end, QStringLiteral("备注")};
    }
    // Reads a field of page record rec, counted from 1.
    QString field(int rec, const char *name) const { return page.records().asString(rec, QLatin1String(name)); }

    DemoFormHarness db{kToday};
    FakeFeedback feedback;
    std::unique_ptr<EntryPage> made;
    EntryPage &page;
    // Shows the page as displayed, read as cell(column, row). Row 0 is the header, data rows start
    // at 1, and the total line sits in column 0 of the row after the last data row.
    PageGrid grid;
    LogProgress log;
    QString deptCode, deptName, classCode, className;
    QStringList goods;
};

TEST_F(WorkbookImportTest, LogsEveryStepOfACleanImport)
{
    ASSERT_EQ(import(Sheet(KindReturnable, {thspRow(kDeptSpecific, deptCode, deptName, goods[0])})),
              WorkbookImport::Outcome::Imported);
    EXPECT_EQ(log.lines, (QStringList{"退货商品:", "  Excel导入操作开始...", "  操作提示:", "      读取Excel...",
                                      "      察看列数是否相符...", "      表头信息是否正确...",
                                      "      读取用于验证的档案信息...", "      验证数据是否正确并导入...",
                                      "  Excel导入操作结束..."}));
    // Five progress reports, from 0 to 100 in steps of 25.
    EXPECT_EQ(log.percents, (QList<int>{0, 25, 50, 75, 100}));
    // The reference reads, as written, each once.
    const QString sql = db.sqlLog();
    // The reference SQL is matched character for character, trailing space included. A count of
    // exactly 1 shows that the department and class lists are read once per import, not once per
    // row.
    EXPECT_EQ(sql.count(QStringLiteral("select f_bmbm,f_bmmc from tbbmda where f_bmlx='01' or f_bmlx='02' or "
                                       "f_bmlx='03' or f_bmlx='04' or f_bmlx='10' ")), 1);
    EXPECT_EQ(sql.count(QStringLiteral("select f_bmflbm,f_bmflmc from tbbmflda where f_mj=1 ")), 1);
}

// Every error line of the returnable-goods checks, in the order of the checks,
// each row failing at its first check; the good rows stay imported.
TEST_F(WorkbookImportTest, ReturnableGoodsRowsFailAtTheirFirstCheck)
{
    // One day before kToday, so a start or end on this day fails the "not before today" check.
    const QString past = QStringLiteral("20050705");
    // Row 11 repeats row 1 with type "1", and row 14 repeats row 13 with kDeptAll. So "1" counts
    // as the same type as kDeptSpecific, and "2" as the same type as kDeptAll; row 13's code and
    // name are not checked for that type.
    const QList<QStringList> rows{
        thspRow(kDeptSpecific, deptCode, deptName, goods[0]),                     // 1 imported
        thspRow(QStringLiteral("门店"), deptCode, deptName, goods[0]),             // 2 type
        thspRow(QString(), deptCode, deptName, goods[0]),                          // 3 empty type
        thspRow(kDeptSpecific, deptCode, QStringLiteral("别的名字"), goods[0]),   // 4 name differs
        thspRow(kDeptClass, deptCode, deptName, goods[0]),                         // 5 not a class
        thspRow(kDeptSpecific, deptCode, deptName, goods[1], QStringLiteral("2005070")),   // 6 short start
        thspRow(kDeptSpecific, deptCode, deptName, goods[1], QStringLiteral("20050230")),  // 7 no such day
        thspRow(kDeptSpecific, deptCode, deptName, goods[1], past),                         // 8 past start
        thspRow(kDeptSpecific, deptCode, deptName, goods[1], kToday, past),                 // 9 past end
        thspRow(kDeptSpecific, deptCode, deptName, QStringLiteral("99999999")),            // 10 no goods
        thspRow(QStringLiteral("1"), deptCode, deptName, goods[0]),                         // 11 duplicate of 1
        thspRow(QStringLiteral("0"), classCode, className, goods[0]),                       // 12 imported
        thspRow(QStringLiteral("2"), QStringLiteral("x"), QStringLiteral("y"), goods[0]),  // 13 imported
        thspRow(kDeptAll, QString(), QString(), goods[0]),                                  // 14 duplicate of 13
        thspRow(kDeptSpecific, deptCode, deptName, goods[1], QStringLiteral("20051202"),
                QStringLiteral("20051201")),                                                  // 15 ends before it starts
    };
    ASSERT_EQ(import(Sheet(KindReturnable, rows)), WorkbookImport::Outcome::Imported);
    // Only rows 1, 12 and 13 pass; every other row yields exactly one line. The duplicate lines
    // carry no row number: they name the goods and the department code. The all-departments row
    // leaves the code empty, which gives "商品X,已经存在!".
    EXPECT_EQ(log.errorLines(),
              (QStringList{
                  "      Excel中第2行的部门类型录入错误!",
                  "      Excel中第3行的部门类型录入错误!",
                  "      Excel中第4行的部门在档案中不存在!",
                  "      Excel中第5行的部门在档案中不存在!",
                  "      Excel中第6行起始日期日期未输入或输入格式错误(格式如：20050706)!!",
                  "      Excel中第7行起始日期日期输入格式错误(格式如：20050706)!!",
                  "      Excel中第8行起始日期日期应大于等于当前日期!!",
                  "      Excel中第9行结束日期日期应大于等于当前日期!!",
                  "      Excel中第10行的商品在档案中不存在!",
                  "      商品" + goods[0] + "," + deptCode + "已经存在!",
                  "      商品" + goods[0] + ",已经存在!",
                  "      Excel中第15行结束日期应大于起始日期!",
              }));
    EXPECT_EQ(log.lines.last(), "  Excel导入操作结束...");
    // Rows 1, 12 and 13 are written, in sheet order.
    ASSERT_EQ(page.records().recordCount(), 3);
    // Types 1, 0 and 2; an "所有" row keeps no department.
    EXPECT_EQ(field(1, "f_bmlx"), "1");
    EXPECT_EQ(field(2, "f_bmlx"), "0");
    EXPECT_EQ(field(3, "f_bmlx"), "2");
    EXPECT_EQ(field(3, "f_bmbm"), "");
    EXPECT_EQ(field(3, "f_bmmc"), "");
    EXPECT_EQ(field(1, "f_qsrq"), kToday);
    EXPECT_EQ(field(1, "f_jsrq"), "20051231");
    EXPECT_EQ(field(1, "f_bz"), "备注");
    EXPECT_EQ(field(1, "f_spmc"), "名称"); // the sheet's name, not the catalogue's
    // The grid shows the type as text while the record keeps its digit. Record 2 ("0") shows
    // kDeptClass, record 3 ("2") shows kDeptAll, and column 8 of a new row shows kEditAdd.
    const QStringList shown{grid.cell(0, 2), grid.cell(1, 2), grid.cell(3, 3), grid.cell(0, 3), grid.cell(8, 1)};
    EXPECT_EQ(shown, (QStringList{kDeptClass, classCode, goods[0], kDeptAll, kEditAdd}));
    EXPECT_EQ(grid.cell(0, 4), "合计:3条");
}

// The errors as (row, reason) for a caller that lists them apart from the
// log: the row as the log numbers it, 0 for an error of the whole sheet.
TEST_F(WorkbookImportTest, RowErrorsPairEachLogLineWithItsRow)
{
    // One importer runs twice, so the second run shows that rowErrors is replaced on each run, not
    // added to.
    WorkbookImport importer(page, log);
    ASSERT_EQ(importer.run(Sheet(KindReturnable, {thspRow(kDeptSpecific, deptCode, deptName, goods[0]),
                                            thspRow(QStringLiteral("门店"), deptCode, deptName, goods[0]),
                                            thspRow(kDeptSpecific, deptCode, deptName, goods[0])}),
                           QString()),
              WorkbookImport::Outcome::Imported);
    // Each pair holds the log's row number and the log line without its six-space indent. The
    // duplicate in row 3 gets its row here even though its log text names none.
    const QList<WorkbookImport::RowError> expected{{2, "Excel中第2行的部门类型录入错误!"},
                                                   {3, "商品" + goods[0] + "," + deptCode + "已经存在!"}};
    EXPECT_TRUE(importer.rowErrors() == expected);
    ASSERT_EQ(importer.rowErrors().size(), importer.errorLines().size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ("      " + importer.rowErrors().at(i).reason, importer.errorLines().at(i));

    // Renaming the second title (index 1) makes the title check fail on "第2列". Columns are
    // numbered from 1, and an error of the whole sheet gets row 0.
    SheetText badTitles = Sheet(KindReturnable, {});
    badTitles.rows[0][1] = QStringLiteral("门店编码");
    ASSERT_EQ(importer.run(badTitles, QString()), WorkbookImport::Outcome::WrongTitles);
    EXPECT_TRUE(importer.rowErrors() == (QList<WorkbookImport::RowError>{{0, "第2列应为部门编码!"}}));
}

TEST_F(WorkbookImportTest, CellsAreTrimmedBeforeTheChecks)
{
    // Spaces around the type, codes and dates are trimmed before the checks, so the record holds
    // goods[0] and kToday exactly.
    ASSERT_EQ(import(Sheet(KindReturnable, {thspRow(" 具体 ", " " + deptCode, deptName + " ", " " + goods[0] + " ",
                                              " 20050706", "20051231 ")})),
              WorkbookImport::Outcome::Imported);
    EXPECT_TRUE(log.errorLines().isEmpty()) << log.lines.join('\n').toStdString();
    EXPECT_EQ(field(1, "f_spbm"), goods[0]);
    EXPECT_EQ(field(1, "f_qsrq"), kToday);
}

TEST_F(WorkbookImportTest, NonReturnableGoodsKeepTheFirstOfTwoRowsAndKnowWhatIsInForce)
{
    // The non-returnable page takes two columns per row, goods code and name. inForce is a goods
    // already listed in tbddzx_nothsp for dcCode 0101; notInForce is a leaf goods that is not.
    const auto goodsPageMade = MakeEntryPage(KindNonReturnable, feedback);
    EntryPage &goodsPage = *goodsPageMade;
    PageGrid grid(goodsPage);
    goodsPage.service = &db.client;
    goodsPage.currentDate = kToday;
    goodsPage.dcCode = QStringLiteral("0101");
    const QString inForce =
        db.query(QStringLiteral("select f_spbm from tbddzx_nothsp where f_dcbm='0101' order by f_spbm limit 1"))
            .asString(1, QStringLiteral("f_spbm"));
    ASSERT_FALSE(inForce.isEmpty());
    const QString notInForce =
        db.query(QStringLiteral("select f_spbm from tbspda where f_mj=1 and f_spbm not in "
                                "(select f_spbm from tbddzx_nothsp where f_dcbm='0101') limit 1"))
            .asString(1, QStringLiteral("f_spbm"));
    // Row 3 repeats row 1, so the first is kept and the later one is reported by its code alone.
    // Row 4 names no catalogue goods and row 5 has no code; both get "不存在".
    const SheetText sheet = Sheet(KindNonReturnable, {{notInForce, "甲"}, {inForce, "乙"}, {notInForce, "丙"},
                                              {"00000000", "丁"}, {QString(), "戊"}});
    ASSERT_EQ(WorkbookImport(goodsPage, log).run(std::optional<SheetText>(sheet), QString()),
              WorkbookImport::Outcome::Imported);
    EXPECT_EQ(log.lines.first(), "非退货商品:");
    EXPECT_EQ(log.errorLines(), (QStringList{"      商品" + notInForce + "已经存在!",
                                             "      Excel中第4行的商品在档案中不存在!",
                                             "      Excel中第5行的商品在档案中不存在!"}));
    ASSERT_EQ(goodsPage.records().recordCount(), 2);
    EXPECT_EQ(goodsPage.records().asString(1, QStringLiteral("f_spmc")), "甲");
    // In column 2, a goods new to the list shows kEditAdd, and one already listed shows
    // kEditModify.
    EXPECT_EQ(grid.cell(2, 1), kEditAdd);
    EXPECT_EQ(grid.cell(2, 2), kEditModify);
    // The goods of many rows are read together, not one statement per row.
    EXPECT_EQ(db.sqlLog().count(QStringLiteral("from tbspda where f_mj=1 and f_spbm in (")), 1);
    EXPECT_EQ(db.sqlLog().count(QStringLiteral("f_spbm='")), 0);
}

TEST_F(WorkbookImportTest, ReturnDatesFindDepartmentsByCodeAndShowTypeTwoAsSpecific)
{
    // The return-date page takes four columns: type, code, name and date.
    const auto datesPageMade = MakeEntryPage(KindReturnDate, feedback);
    EntryPage &datesPage = *datesPageMade;
    PageGrid grid(datesPage);
    datesPage.service = &db.client;
    datesPage.currentDate = kToday;
    datesPage.dcCode = QStringLiteral("0101");
    // The name is compared for a class (row 2 fails) but not for a department (row 1 passes with
    // any name). Row 5 repeats row 1's department and is reported by its code.
    const SheetText sheet = Sheet(KindReturnDate, {
        {"具体", deptCode, "任何名字", "20050801"},     // 1 a department: its name is not compared
        {"分类", classCode, "任何名字", "20050801"},     // 2 a class: code and name
        {"分类", classCode, className, "20050801"},      // 3 imported
        {"2", "", "", "20050801"},                        // 4 imported, shown as 具体
        {"1", deptCode, deptName, "20050801"},           // 5 duplicate of 1
        {"所有", "", "", "2005080"},                      // 6 date
        {"所有", "", "", "20050705"},                     // 7 date in the past
    });
    ASSERT_EQ(WorkbookImport(datesPage, log).run(std::optional<SheetText>(sheet), QString()),
              WorkbookImport::Outcome::Imported);
    EXPECT_EQ(log.errorLines(), (QStringList{"      Excel中第2行的部门在档案中不存在!",
                                             "      部门" + deptCode + "已经存在!",
                                             "      Excel中第6行日期未输入或输入格式错误(格式如：20050706)!!",
                                             "      Excel中第7行日期应大于等于当前日期!!"}));
    ASSERT_EQ(datesPage.records().recordCount(), 3);
    // Record 1 keeps the name from the sheet, not the catalogue's.
    EXPECT_EQ(datesPage.records().asString(1, QStringLiteral("f_bmmc")), "任何名字"); // as in the sheet
    EXPECT_EQ(datesPage.records().asString(3, QStringLiteral("f_bmlx")), "2");
    // On this page type "2" shows as kDeptSpecific, though the record keeps "2". The date sits in
    // column 3.
    EXPECT_EQ(grid.cell(0, 3), kDeptSpecific);
    EXPECT_EQ(grid.cell(3, 2), "20050801");
    EXPECT_EQ(grid.cell(0, 4), "合计:3条");
}

// The sheet must repeat the page's columns; otherwise nothing on the page changes.
TEST_F(WorkbookImportTest, WrongColumnsOrTitlesLeaveThePageAsItWas)
{
    // Imports one good row first, so each case below can show that a refused sheet leaves it in
    // place.
    ASSERT_EQ(import(Sheet(KindReturnable, {thspRow(kDeptSpecific, deptCode, deptName, goods[0])})),
              WorkbookImport::Outcome::Imported);
    // Each case holds the titles, the expected outcome and the only error line. With two titles
    // renamed, only column 5 is reported, so the title check stops at the first wrong column. An
    // empty sheet fails the column count.
    const struct {
        QStringList titles;
        WorkbookImport::Outcome outcome;
        QString line;
    } cases[] = {
        {Titles(KindReturnable).mid(0, 7), WorkbookImport::Outcome::WrongColumns, "      Excel的列数不符，列数应为8"},
        {Titles(KindReturnable) << "多余", WorkbookImport::Outcome::WrongColumns, "      Excel的列数不符，列数应为8"},
        {QStringList(Titles(KindReturnable)).replaceInStrings("商品名称", "名称").replaceInStrings("备注", "说明"),
         WorkbookImport::Outcome::WrongTitles, "      第5列应为商品名称!"},
        {{}, WorkbookImport::Outcome::WrongColumns, "      Excel的列数不符，列数应为8"},
    };
    for (const auto &c : cases) {
        // Clears the log for each case, because errorLines reads from the first marker it finds.
        log = LogProgress();
        SheetText sheet;
        if (!c.titles.isEmpty())
            sheet.rows << c.titles << thspRow(kDeptSpecific, deptCode, deptName, goods[1]).mid(0, c.titles.size());
        EXPECT_EQ(import(sheet), c.outcome) << c.line.toStdString();
        EXPECT_EQ(log.errorLines(), QStringList{c.line});
        EXPECT_EQ(log.lines.last(), "  Excel导入操作结束...");
        // A refused sheet changes nothing: the page still holds the one record with goods[0].
        ASSERT_EQ(page.records().recordCount(), 1);
        EXPECT_EQ(field(1, "f_spbm"), goods[0]);
    }
}

TEST_F(WorkbookImportTest, TitleRowOnlyEmptiesThePage)
{
    ASSERT_EQ(import(Sheet(KindReturnable, {thspRow(kDeptSpecific, deptCode, deptName, goods[0])})),
              WorkbookImport::Outcome::Imported);
    log = LogProgress();
    // A sheet of titles only still imports, and it replaces the page with nothing. The records go,
    // the old row is blanked and the total moves to row 1.
    ASSERT_EQ(import(Sheet(KindReturnable, {})), WorkbookImport::Outcome::Imported);
    EXPECT_EQ(page.records().recordCount(), 0);
    EXPECT_EQ(grid.cell(3, 1), "");
    EXPECT_EQ(grid.cell(0, 1), "合计:0条");
}

TEST_F(WorkbookImportTest, AppendsGridRowsOnlyWhenTheGridIsFull)
{
    for (const int count : {30, 31}) {
        // 32 rows hold the header, 30 data rows and the footer. The size is set on each pass
        // because the 31-row pass grows the grid.
        grid.setRowCount(32); // header, 30 data rows, footer (the last run may have added one)
        QList<QStringList> rows;
        const ClientDataSet many = db.query(QStringLiteral("select f_spbm from tbspda where f_mj=1 limit %1").arg(count));
        for (int rec = 1; rec <= many.recordCount(); ++rec)
            rows << thspRow(kDeptSpecific, deptCode, deptName, many.asString(rec, QStringLiteral("f_spbm")));
        ASSERT_EQ(import(Sheet(KindReturnable, rows)), WorkbookImport::Outcome::Imported);
        // The second pass also holds exactly count records (31, not 61), so each import replaces
        // the page's records.
        EXPECT_EQ(page.records().recordCount(), count);
        // 30 rows fit, so the grid keeps its 32 rows; 31 rows add exactly one.
        EXPECT_EQ(grid.rowCount(), count == 30 ? 32 : 33);
        EXPECT_EQ(grid.cell(0, count + 1), QStringLiteral("合计:%1条").arg(count));
    }
}

TEST_F(WorkbookImportTest, FailedReferenceReadsStopBeforeThePageChanges)
{
    ASSERT_EQ(import(Sheet(KindReturnable, {thspRow(kDeptSpecific, deptCode, deptName, goods[0])})),
              WorkbookImport::Outcome::Imported);
    // Renaming the class table makes its reference read fail while the department table still
    // reads.
    ASSERT_TRUE(db.execute({QStringLiteral("alter table tbbmflda rename to tbbmflda_gone")}));
    log = LogProgress();
    EXPECT_EQ(import(Sheet(KindReturnable, {thspRow(kDeptSpecific, deptCode, deptName, goods[1])})),
              WorkbookImport::Outcome::ReferencesFailed);
    // Only one line appears, and the page keeps goods[0]: a failed reference read stops the run
    // before any row is handled.
    EXPECT_EQ(log.errorLines(), QStringList{"      读取部门分类档案时出错!"});
    // With both tables gone the department error is the one reported, so the department list is
    // read before the class list.
    ASSERT_TRUE(db.execute({QStringLiteral("alter table tbbmda rename to tbbmda_gone")}));
    log = LogProgress();
    EXPECT_EQ(import(Sheet(KindReturnable, {thspRow(kDeptSpecific, deptCode, deptName, goods[1])})),
              WorkbookImport::Outcome::ReferencesFailed);
    EXPECT_EQ(log.errorLines(), QStringList{"      读取部门档案时出错!"});
    EXPECT_EQ(field(1, "f_spbm"), goods[0]);
}

TEST_F(WorkbookImportTest, AFailedGoodsReadIsReportedPerRow)
{
    // With the goods table gone the run still ends as Imported; the failed goods read becomes an
    // error of each row that reaches it.
    ASSERT_TRUE(db.execute({QStringLiteral("alter table tbspda rename to tbspda_gone")}));
    ASSERT_EQ(import(Sheet(KindReturnable, {thspRow(kDeptSpecific, deptCode, deptName, goods[0]),
                                      thspRow(QStringLiteral("x"), deptCode, deptName, goods[1])})),
              WorkbookImport::Outcome::Imported);
    // Row 2 fails at the type check before its goods are looked up, so it gets the type message,
    // not the read error. No record is written.
    EXPECT_EQ(log.errorLines(), (QStringList{"      查看Excel中第1行的商品档案信息时出错!",
                                             "      Excel中第2行的部门类型录入错误!"}));
    EXPECT_EQ(page.records().recordCount(), 0);
}

// A sheet naming much of the catalogue reads all goods at once; the rows
// come out as they do with the short lists.
TEST_F(WorkbookImportTest, ManyGoodsAreReadInOneStatement)
{
    const auto goodsPageMade = MakeEntryPage(KindNonReturnable, feedback);
    EntryPage &goodsPage = *goodsPageMade;
    PageGrid grid(goodsPage);
    goodsPage.service = &db.client;
    goodsPage.currentDate = kToday;
    goodsPage.dcCode = QStringLiteral("0101");
    // Every leaf goods in the catalogue, at least 500, gets one row. An unknown code is inserted
    // as the fourth row.
    const ClientDataSet all = db.query(QStringLiteral("select f_spbm from tbspda where f_mj=1 order by f_spbm"));
    ASSERT_GE(all.recordCount(), 500);
    QList<QStringList> rows;
    for (int rec = 1; rec <= all.recordCount(); ++rec)
        rows << QStringList{all.asString(rec, QStringLiteral("f_spbm")), QStringLiteral("甲")};
    rows.insert(3, {QStringLiteral("00000000"), QStringLiteral("乙")});
    ASSERT_EQ(WorkbookImport(goodsPage, log).run(std::optional<SheetText>(Sheet(KindNonReturnable, rows)), QString()),
              WorkbookImport::Outcome::Imported);
    EXPECT_EQ(log.errorLines(), QStringList{"      Excel中第4行的商品在档案中不存在!"});
    EXPECT_EQ(goodsPage.records().recordCount(), all.recordCount());
    const QString sql = db.sqlLog();
    // With a list this long, the import reads the whole leaf catalogue in one statement instead of
    // an IN list. Only the unknown row is refused.
    EXPECT_EQ(sql.count(QStringLiteral("select f_spbm from tbspda where f_mj=1\n")), 1) << sql.right(2000).toStdString();
    EXPECT_EQ(sql.count(QStringLiteral("f_spbm in (")), 0);
}

// A quote in a goods code is a value, not a piece of the statement.
TEST_F(WorkbookImportTest, QuotesInCodesStayInsideTheirLiterals)
{
    // The first code carries a quote and SQL text; it must match no goods, while the second row
    // still imports.
    ASSERT_EQ(import(Sheet(KindReturnable, {thspRow(kDeptSpecific, deptCode, deptName, "x') or 1=1 --"),
                                      thspRow(kDeptSpecific, deptCode, deptName, goods[0])})),
              WorkbookImport::Outcome::Imported);
    EXPECT_EQ(log.errorLines(), QStringList{"      Excel中第1行的商品在档案中不存在!"});
    EXPECT_EQ(page.records().recordCount(), 1);
    // The quote shows up doubled inside its literal in the logged SQL.
    EXPECT_TRUE(db.sqlLog().contains(QStringLiteral("'x'') or 1=1 --'")));
}

// Files on disk: a CSV written here, a workbook with real date cells, and
// files that cannot be read, which leave the page as it was.
TEST_F(WorkbookImportTest, ReadsFilesAndRefusesUnreadableOnes)
{
    // Writes a UTF-8 CSV with a byte-order mark, the page's titles and one row.
    const QString csv = db.dir.file(QStringLiteral("returnable.csv"));
    {
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\xEF\xBB\xBF");
        file.write((Titles(KindReturnable).join(',') + "\n").toUtf8());
        file.write((thspRow(kDeptSpecific, deptCode, deptName, goods[0]).join(',') + "\n").toUtf8());
    }
    // The path form of run reads the file itself; the CSV replaces the page with its one row.
    ASSERT_EQ(WorkbookImport(page, log).run(csv), WorkbookImport::Outcome::Imported);
    ASSERT_EQ(page.records().recordCount(), 1);
    EXPECT_EQ(field(1, "f_spbm"), goods[0]);

    // Dates typed into a spreadsheet as dates are accepted.
    const QString source = QString::fromUtf8(qgetenv("GOODSBACK_SOURCE_DIR"));
    log = LogProgress();
    // The fixture directory comes from GOODSBACK_SOURCE_DIR. Dates stored there as date cells come
    // out as yyyyMMdd text.
    ASSERT_EQ(WorkbookImport(page, log).run(source + "/tests/fixtures/import/returnable_dates.xlsx"),
              WorkbookImport::Outcome::Imported);
    EXPECT_TRUE(log.errorLines().isEmpty()) << log.lines.join('\n').toStdString();
    ASSERT_EQ(page.records().recordCount(), 2);
    EXPECT_EQ(field(1, "f_qsrq"), "20300101");
    EXPECT_EQ(field(1, "f_jsrq"), "20301231");
    EXPECT_EQ(field(2, "f_bmlx"), "0");
    EXPECT_EQ(field(2, "f_jsrq"), "20301231");

    const QString broken = db.dir.file(QStringLiteral("broken.xlsx"));
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Writes a file that starts with a ZIP signature but holds nothing a reader can use.
        file.write("PK\x03\x04 not really a workbook");
    }
    // A broken package, a missing file and an encrypted spreadsheet each come out Unreadable with
    // a single error line. The page keeps the two records of the workbook read above.
    for (const QString &path : {broken, db.dir.file(QStringLiteral("missing.xlsx")),
                                source + "/tests/fixtures/workbooks/encrypted.ods"}) {
        log = LogProgress();
        EXPECT_EQ(WorkbookImport(page, log).run(path), WorkbookImport::Outcome::Unreadable) << path.toStdString();
        ASSERT_EQ(log.errorLines().size(), 1);
        EXPECT_TRUE(log.errorLines().first().startsWith("      读取Excel文件时出错:"));
        EXPECT_EQ(page.records().recordCount(), 2);
    }
}

} // namespace
