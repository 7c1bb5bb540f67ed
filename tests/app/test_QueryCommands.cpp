// `goodsback search` and `goodsback browse` on the demo database, on the run's
// engine: the exported report is the one the forms export with the default
// layout (compared file to file with the forms driven as a user would), its
// rows match a count made directly on the database, --where goes through the
// condition builder (a hostile value finds nothing and changes nothing), and
// the exit codes of a refusal (1) and of a bad command line (2).
#include "CommandRun.h"
#include "Commands.h"
#include "WhereConditions.h"

#include "queries/ReportRunner.h"
#include "queries/UnitGBackSetSearch.h"
#include "queries/UnitGBacksetInfo.h"
#include "support/DemoFormHarness.h"
#include "ui/AdvDBEh.h"
#include "workbook/WorkbookReader.h"
#include "../ui/ModalHelper.h"

#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace SettingsQuery;

namespace {

// The demo's today. Every command run receives it through --today, and billLines hard-codes the
// same date as the upper end of its range.
const QString kQueryToday = QStringLiteral("20050706");

// The rows of a CSV export, split at ";" (the demo's texts hold none).
QList<QStringList> readCsv(const QString &path)
{
    // An unreadable file yields no rows, so the row comparisons that follow fail.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    // A leading byte order mark is dropped so the first title cell compares equal to plain text.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QList<QStringList> rows;
    // Lines end in CRLF. Empty parts are skipped, so the final line break adds no empty row.
    for (const QString &line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        rows.append(line.split(QLatin1Char(';')));
    return rows;
}

// Three months of demo bills (April to July 2005), as the forms' tests have.
class QueryCommands : public ::testing::Test, public DemoFormHarness {
protected:
    QueryCommands() : DemoFormHarness(kQueryToday, 3)
    {
        // The forms start from the column layouts of a new installation.
        QFile::remove(IniFilePath(QString::fromLatin1(kIniFileName), QString()));
    }

    // The command run in this process, with the demo database on its day.
    CommandRun run(const QString &command, const QStringList &arguments)
    {
        // Every command gets the demo database and the same --today as the forms, so their date
        // checks run against one day.
        return RunCaptured(RunCommand,
                           QStringList{"goodsback", command, "--database", database.url(), "--today", kQueryToday} + arguments);
    }

    CommandRun search(int kind, const QString &from, const QString &to, const QString &file,
                      const QStringList &more = {})
    {
        // The export goes to the fixture's directory. The file's suffix chooses the format, as the
        // .xlsx and .pdf runs and the refused .doc show.
        return run("search", QStringList{"--kind", QString::number(kind), "--from", from, "--to", to, "--export",
                                         dir.file(file)}
                                 + more);
    }

    // The CSV the form's preview exports after a search of `kind` with the
    // conditions typed into the builder.
    QList<QStringList> formExport(SettingsQueryForm *form, int kind, const QList<BuilderExpression> &expressions,
                                  const QString &file)
    {
        // Mirrors a user's steps: pick the kind, focus the grid, type the conditions into the
        // builder joined by the given conjunction, then press F2 to search. settle lets queued
        // events finish between the steps.
        QTest::mouseClick(form->KindButton(kind), Qt::LeftButton);
        settle();
        focusOn(form->Grid());
        fillBuilder(expressions, QStringLiteral("并且"));
        press(Qt::Key_F2);
        settle();
        // Any message box text here means the form refused or failed, which would make the
        // comparison below meaningless.
        EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join('|').toStdString();
        // The report is built from the grid and the session as the form's preview does, then
        // written as CSV, so the file compared is the form's own report.
        const GridReport report =
            BuildQueryReport(*form->Grid(), QueryReportParams::FromSession(form->Session(), form->Title()));
        const ExportResult written = ExportReport(report, ExportFormat::Csv, dir.file(file));
        EXPECT_TRUE(written.ok) << written.error.toStdString();
        return readCsv(dir.file(file));
    }

    QList<QStringList> searchFormExport(int kind, const QDate &start, const QList<BuilderExpression> &expressions)
    {
        QPointer<TFrmGBackSetBillSearch> form = openForm<TFrmGBackSetBillSearch>(CreateBillSearchForm);
        EXPECT_FALSE(form.isNull());
        if (form.isNull())
            return {};
        // The start date matches the commands' --from of 20050501. The end of the range is left to
        // the form.
        form->StartDateEdit()->setDate(start);
        const QList<QStringList> rows = formExport(form, kind, expressions, "form-search.csv");
        // Each form is deleted before returning, so the next call opens a fresh one.
        delete form.data();
        return rows;
    }

    QList<QStringList> browserFormExport(int kind, const QList<BuilderExpression> &expressions)
    {
        QPointer<TFrmGBackSetInfo> form = openForm<TFrmGBackSetInfo>(CreateInfoForm);
        EXPECT_FALSE(form.isNull());
        if (form.isNull())
            return {};
        const QList<QStringList> rows = formExport(form, kind, expressions, "form-browse.csv");
        delete form.data();
        return rows;
    }

    qint64 count(const QString &sql) const
    {
        const ClientDataSet rows = query(sql);
        // count(*) gives a single value. Its column is read by the name the engine reports,
        // whatever that name is.
        return rows.asInteger(1, rows.fields().value(0).name);
    }

    // The lines of kind-`kind` bills dated 20050501 to today, counted on the
    // month tables, with `extra` added to the WHERE clause.
    qint64 billLines(int kind, const QString &extra = {}) const
    {
        // Only May to July are summed, because the range starts on 20050501 and April's bills fall
        // outside it. `extra` is appended after the date range, so it must begin with " and ".
        qint64 lines = 0;
        for (const char *month : {"200505", "200506", "200507"})
            lines += count(QStringLiteral("select count(*) from tb%1_ddzx_thszdcb cb join tb%1_ddzx_thszdzb zb on "
                                          "cb.f_djh=zb.f_djh where zb.f_thlb='%2' and zb.f_zdrq between '20050501' "
                                          "and '20050706'")
                               .arg(QLatin1String(month))
                               .arg(kind)
                           + extra);
        return lines;
    }
};

// The title rows (two levels) and the count footer around the rows.
constexpr int kTitleRows = 2;
// Example: a CSV of 7 rows holds 2 title rows, 1 footer and 7 - 2 - 1 = 4 data rows. An empty list
// gives -3.
int dataRows(const QList<QStringList> &csv)
{
    return int(csv.size()) - kTitleRows - 1;
}

} // namespace

TEST_F(QueryCommands, SearchExportsTheFormsReport)
{
    const CommandRun csv = search(KindReturnable, "20050501", kQueryToday, "search.csv");
    ASSERT_EQ(csv.code, 0) << csv.err.toStdString();
    EXPECT_TRUE(csv.out.contains(dir.file("search.csv"))) << csv.out.toStdString();
    const QList<QStringList> rows = readCsv(dir.file("search.csv"));

    // The lines are counted separately on the month tables, so a report that drops or repeats
    // lines fails the next check.
    const qint64 lines = billLines(KindReturnable);
    ASSERT_GT(lines, 0) << "the demo holds kind-1 bills in the range";
    EXPECT_EQ(dataRows(rows), lines);
    // The footer's first cell carries the same line count.
    EXPECT_EQ(rows.last().first(), QStringLiteral("合计:%1条").arg(lines));
    // The first title row holds the group captions, with "" continuing a group to the right. The
    // second row holds the sub-captions under it, checked at columns 3 and 4.
    EXPECT_EQ(rows.at(0).mid(0, 5), (QStringList{"单据号", "制单日期", "操作类型", "配送中心", ""}));
    EXPECT_EQ(rows.at(1).mid(3, 2), (QStringList{"编码", "名称"}));

    // Column for column, row for row, the file the form exports.
    EXPECT_EQ(rows, searchFormExport(KindReturnable, QDate(2005, 5, 1), {}));

    // The workbook holds the same cells.
    const CommandRun xlsx = search(KindReturnable, "20050501", kQueryToday, "search.xlsx");
    ASSERT_EQ(xlsx.code, 0) << xlsx.err.toStdString();
    QString error;
    const std::optional<SheetText> sheet = ReadWorkbook(dir.file("search.xlsx"), &error);
    ASSERT_TRUE(sheet) << error.toStdString();
    // The workbook read back must equal the CSV cell for cell, title rows and footer included.
    EXPECT_EQ(sheet->rows, rows);
}

TEST_F(QueryCommands, SearchWithWhereMatchesTheConditionBuilder)
{
    const CommandRun all = search(KindReturnable, "20050501", kQueryToday, "all.csv");
    ASSERT_EQ(all.code, 0) << all.err.toStdString();
    const QList<QStringList> allRows = readCsv(dir.file("all.csv"));
    ASSERT_GT(dataRows(allRows), 0);
    // A goods code and the start of a bill number from the data.
    const int goodsColumn = int(allRows.at(1).indexOf("编码", 9));
    ASSERT_GT(goodsColumn, 0);
    const QString goods = allRows.at(kTitleRows).at(goodsColumn);
    // The first three characters of the first data row's bill number form a prefix that at least
    // that row matches.
    const QString billStart = allRows.at(kTitleRows).at(0).left(3);
    ASSERT_FALSE(goods.isEmpty());
    ASSERT_FALSE(billStart.isEmpty());

    // One condition names its field by a caption path with '|', the other by its raw field name.
    // The two are joined, and both forms must be accepted.
    const CommandRun where = search(KindReturnable, "20050501", kQueryToday, "where.csv",
                                    {"--where", "商品|编码 = " + goods, "--where", "f_djh starts " + billStart});
    ASSERT_EQ(where.code, 0) << where.err.toStdString();
    const QList<QStringList> rows = readCsv(dir.file("where.csv"));
    // The same two conditions written by hand in SQL: equality on the goods code and a LIKE prefix
    // on the bill number.
    const qint64 expected = billLines(KindReturnable, QStringLiteral(" and cb.f_spbm='%1' and zb.f_djh like '%2%'").arg(goods, billStart));
    ASSERT_GT(expected, 0);
    // Requiring fewer lines than the unfiltered search shows the conditions really filtered.
    EXPECT_LT(expected, dataRows(allRows)) << "the conditions leave some lines out";
    EXPECT_EQ(dataRows(rows), expected);
    for (int r = kTitleRows; r < kTitleRows + dataRows(rows); ++r)
        EXPECT_EQ(rows.at(r).at(goodsColumn), goods);
    // The form gets the same conditions through its builder, with each operator chosen by its
    // caption.
    EXPECT_EQ(rows, searchFormExport(KindReturnable, QDate(2005, 5, 1),
                                     {{"商品|编码", "等于", goods}, {"单据号", "左等于", billStart}}));
}

TEST_F(QueryCommands, BrowseExportsTheFormsReport)
{
    for (int kind : {KindNonReturnable, KindReturnable, KindReturnDate}) {
        SCOPED_TRACE(kind);
        const CommandRun browse = run("browse", {"--kind", QString::number(kind), "--export", dir.file("browse.csv")});
        ASSERT_EQ(browse.code, 0) << browse.err.toStdString();
        const QList<QStringList> rows = readCsv(dir.file("browse.csv"));
        // The table name is indexed by kind, so this loop relies on the three kinds being 0, 1 and
        // 2 in this order. --kind 3 is refused as a usage error.
        const char *tables[] = {"tbddzx_nothsp", "tbddzx_thsp", "tbddzx_thrq"};
        const qint64 settings = count(QStringLiteral("select count(*) from %1").arg(QLatin1String(tables[kind])));
        EXPECT_EQ(dataRows(rows), settings);
        EXPECT_EQ(rows, browserFormExport(kind, {}));
    }
    // By the kind's caption, with a condition on a field by its name.
    const CommandRun withWhere =
        run("browse", {"--kind", "退货商品", "--where", "f_bmlx = 所有", "--export", dir.file("all-stores.csv")});
    ASSERT_EQ(withWhere.code, 0) << withWhere.err.toStdString();
    const QList<QStringList> rows = readCsv(dir.file("all-stores.csv"));
    // The value's caption is stored as a code. The command's condition on 所有 is counted directly
    // as f_bmlx='2'.
    EXPECT_EQ(dataRows(rows), count("select count(*) from tbddzx_thsp where f_bmlx='2'"));
    EXPECT_EQ(rows, browserFormExport(KindReturnable, {{"部门|类型", "等于", "所有"}}));
}

TEST_F(QueryCommands, RefusesWhatTheFormsAndTheBuilderRefuse)
{
    // Each case must exit 1 with a message containing the given text. The date cases cover a start
    // before the first demo month, an end after today, a reversed range, a day that does not exist
    // and a wrong format. The --where cases cover an unknown field, an unknown operator, text
    // after a numeric value, a list for a one-value operator, a range for like, and a missing
    // field.
    const struct {
        QString from, to;
        QStringList where;
        const char *message;
    } cases[] = {
        {"20050331", kQueryToday, {}, "起始的制单年月不能小于启用年月!"},
        {"20050401", "20050707", {}, "结束制单日期不能大于当前日期!"},
        {kQueryToday, "20050705", {}, "起始制单日期不能大于结束制单日期!"},
        {"20050231", kQueryToday, {}, "录入的数据有误!"},
        {"2005-05-01", kQueryToday, {}, "录入的数据有误!"},
        {"20050501", kQueryToday, {"--where", "nosuch = 1"}, "no field \"nosuch\""},
        {"20050501", kQueryToday, {"--where", "f_spbm ~ 1"}, "unknown operator \"~\""},
        {"20050501", kQueryToday, {"--where", "f_dnxh = 1 or 1=1"}, "该字段是数值字段"},
        {"20050501", kQueryToday, {"--where", "f_spbm > 1;2"}, "只能比较一个值"},
        {"20050501", kQueryToday, {"--where", "f_spbm like 1|2"}, "范围"},
        {"20050501", kQueryToday, {"--where", "= 1"}, "FIELD OP VALUE"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.from.toStdString() + " " + c.where.join(' ').toStdString());
        const CommandRun refused = search(KindReturnable, c.from, c.to, "refused.csv", c.where);
        EXPECT_EQ(refused.code, 1) << refused.err.toStdString();
        EXPECT_TRUE(refused.err.contains(QString::fromUtf8(c.message))) << refused.err.toStdString();
        // Every case uses this one file name, so its absence shows none of them wrote anything.
        EXPECT_FALSE(QFileInfo::exists(dir.file("refused.csv")));
    }

    // An operator the database does not know is refused as a wrong password
    // is, without saying which was wrong, not taken for a failure of the data
    // service; a quote in the code changes nothing.
    qputenv("GOODSBACK_PASSWORD", "not the password");
    const auto unsetPassword = qScopeGuard([] { qunsetenv("GOODSBACK_PASSWORD"); });
    for (const QString &code : {QStringLiteral("999"), QStringLiteral("00' or '1'='1")}) {
        SCOPED_TRACE(code.toStdString());
        // A code the database lacks, even one carrying a quote, gets exit 1 and the sign-in
        // message. Exit 2 would be a data-service failure.
        const CommandRun unknownOperator = run("browse", {"--kind", "1", "--export", dir.file("refused.csv"), "--operator", code});
        EXPECT_EQ(unknownOperator.code, 1) << unknownOperator.err.toStdString();
        EXPECT_TRUE(unknownOperator.err.contains(QStringLiteral("操作员编码或密码不正确"))) << unknownOperator.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(dir.file("refused.csv")));
    }

    // Only the head office searches bills; any unit browses.
    ASSERT_TRUE(execute({"update tbSysMsg set f_csz='01' where f_Csmc='dwlx'"}));
    const CommandRun notHeadOffice = search(KindReturnable, "20050501", kQueryToday, "refused.csv");
    EXPECT_EQ(notHeadOffice.code, 1);
    EXPECT_TRUE(notHeadOffice.err.contains("只有总部可以退货设置单！")) << notHeadOffice.err.toStdString();
    // Browse does not check that setting and still exports.
    EXPECT_EQ(run("browse", {"--kind", "1", "--export", dir.file("browse.csv")}).code, 0);
}

TEST_F(QueryCommands, HostileValuesFindNothingAndBreakNothing)
{
    // Row counts are taken before the hostile runs, so equal counts afterwards show that no
    // statement inside a value ran.
    const qint64 goods = count("select count(*) from tbspda");
    const qint64 settings = count("select count(*) from tbddzx_thsp");
    // Each value would widen the match or delete rows if it were pasted into SQL. Taken as plain
    // values they match nothing, so both commands succeed with zero rows.
    for (const QString &where : {QStringLiteral("商品|名称 = x' or '1'='1"), QStringLiteral("f_spmc like %' or 1=1 --"),
                                 QStringLiteral("f_bz = '); delete from tbddzx_thsp; --")}) {
        SCOPED_TRACE(where.toStdString());
        const CommandRun found = search(KindReturnable, "20050501", kQueryToday, "hostile.csv", {"--where", where});
        ASSERT_EQ(found.code, 0) << found.err.toStdString();
        const QList<QStringList> rows = readCsv(dir.file("hostile.csv"));
        EXPECT_EQ(dataRows(rows), 0);
        // With no rows, the footer still reports a count of zero.
        EXPECT_EQ(rows.last().first(), "合计:0条");
        const CommandRun browsed = run("browse", {"--kind", "1", "--where", where, "--export", dir.file("hostile.csv")});
        ASSERT_EQ(browsed.code, 0) << browsed.err.toStdString();
        EXPECT_EQ(dataRows(readCsv(dir.file("hostile.csv"))), 0);
    }
    EXPECT_EQ(count("select count(*) from tbspda"), goods);
    EXPECT_EQ(count("select count(*) from tbddzx_thsp"), settings);
}

TEST_F(QueryCommands, BadCommandLinesAreUsageErrors)
{
    // Every case names this one file, so its absence shows that no usage error wrote output.
    const QString file = dir.file("usage.csv");
    // The cases: missing --export, missing --from, kind 3 out of range, an unsupported suffix, a
    // malformed --today, a search-only option given to browse, a missing --kind, and a stray
    // positional argument.
    const struct {
        QString command;
        QStringList arguments;
        const char *message;
    } cases[] = {
        {"search", {"--kind", "1", "--from", "20050501", "--to", kQueryToday}, "--export FILE"},
        {"search", {"--kind", "1", "--to", kQueryToday, "--export", file}, "--from YYYYMMDD"},
        {"search", {"--kind", "3", "--from", "20050501", "--to", kQueryToday, "--export", file}, "--kind takes"},
        {"search", {"--kind", "1", "--from", "20050501", "--to", kQueryToday, "--export", dir.file("x.doc")}, ".xlsx"},
        {"search", {"--kind", "1", "--from", "20050501", "--to", kQueryToday, "--export", file, "--today", "2005"}, "--today"},
        {"browse", {"--kind", "1", "--export", file, "--from", "20050501"}, "from"},
        {"browse", {"--export", file}, "--kind K"},
        {"browse", {"--kind", "1", "--export", file, "extra"}, "unexpected argument"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.command + ' ' + c.arguments.join(' ')).toStdString());
        const CommandRun bad = run(c.command, c.arguments);
        EXPECT_EQ(bad.code, 2) << bad.err.toStdString();
        EXPECT_TRUE(bad.err.contains(QString::fromUtf8(c.message))) << bad.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(file));
    }
    // A database that is not there is a data-service error, and is not created.
    const QString absent = dir.file("absent.sqlite");
    // The sqlite URL points at a file that does not exist. The run must exit 2 and must not create
    // the file.
    const CommandRun missing =
        RunCaptured(RunCommand, {"goodsback", "browse", "--database", "sqlite:" + absent, "--kind", "1", "--export", file});
    EXPECT_EQ(missing.code, 2);
    EXPECT_FALSE(QFileInfo::exists(absent));
}

TEST(WhereConditions, WritesTheBuildersCondition)
{
    // Uses the bill search fields for the returnable kind. Only the written condition string is
    // compared.
    const ConditionFields fields = ConditionFieldsOf(Fields(Form::BillSearch, KindReturnable));
    // Field names match regardless of case, and a caption path with '|' resolves to its field. !=
    // becomes <>, and a numeric field's value stays unquoted. starts puts % after the value and
    // notlike on both sides. Several --where are joined with And, "a|b" makes a closed range, a
    // single quote is doubled, and no --where gives an empty condition.
    const struct {
        QStringList wheres;
        QString condition;
    } cases[] = {
        {{"f_spbm=100"}, "( f_spbm = '100' )"},
        {{"F_SPBM <> 100"}, "( f_spbm <> '100' )"},
        {{"商品|编码 != 100"}, "( f_spbm <> '100' )"},
        {{"f_dnxh >= 2"}, "( f_dnxh >= 2 )"},
        {{"f_spbm starts 10", "f_bz notlike 临期"}, "( f_spbm LIKE '10%' ) And ( f_bz NOT LIKE '%临期%' )"},
        {{"f_spbm 等于 1|3"}, "( f_spbm >= '1' And f_spbm <= '3' )"},
        {{"f_bz = it's"}, "( f_bz = 'it''s' )"},
        {{}, ""},
    };
    for (const auto &c : cases) {
        const WhereConditions written = BuildWhereConditions(c.wheres, fields);
        EXPECT_TRUE(written.error.isEmpty()) << written.error.toStdString();
        EXPECT_EQ(written.condition, c.condition) << c.wheres.join('|').toStdString();
    }
}

// The field lists a user meets: the condition builder's (F2) and the filter's
// (after a search) in both forms, for every kind. Each entry is the field's
// caption, never its raw name, and the command line takes each of them.
TEST_F(QueryCommands, EveryFieldOfferedHasItsCaptionAndTheCommandLineTakesIt)
{
    // The field list of the builder that `open` shows (the keyboard focus is
    // placed before, as placing it runs the events the answer waits for).
    const auto listShownBy = [](const std::function<void()> &open) {
        // whenModalShows registers a handler that runs when the builder dialog opens. It copies
        // the field combobox's items while the dialog is up.
        QStringList items;
        whenModalShows([&items](QWidget *w) {
            auto *builder = qobject_cast<TFrmQuerySet *>(w);
            ASSERT_NE(builder, nullptr);
            for (int i = 0; i < builder->cbxField()->count(); ++i)
                items << builder->cbxField()->itemText(i);
        });
        // open must show the dialog. settle then lets the handler run before items is returned.
        open();
        settle();
        return items;
    };
    QPointer<TFrmGBackSetBillSearch> searchForm = openForm<TFrmGBackSetBillSearch>(CreateBillSearchForm);
    QPointer<TFrmGBackSetInfo> browser = openForm<TFrmGBackSetInfo>(CreateInfoForm);
    ASSERT_FALSE(searchForm.isNull());
    ASSERT_FALSE(browser.isNull());
    searchForm->StartDateEdit()->setDate(QDate(2005, 5, 1));
    const struct {
        Form form;
        SettingsQueryForm *widget;
    } forms[] = {{Form::BillSearch, searchForm.data()}, {Form::Browser, browser.data()}};
    for (const auto &shown : forms) {
        const Form form = shown.form;
        SettingsQueryForm *const widget = shown.widget;
        for (int kind = 0; kind < kKindCount; ++kind) {
            SCOPED_TRACE((Title(form, kind) + QStringLiteral(" kind %1").arg(kind)).toStdString());
            QTest::mouseClick(widget->KindButton(kind), Qt::LeftButton);
            settle();
            const QList<ResultField> fields = Fields(form, kind);
            focusOn(widget->Grid());
            // The builder's list is read before any search. Running an empty builder next loads
            // the grid, which the filter button needs.
            const QStringList queryList = listShownBy([] { press(Qt::Key_F2); });
            focusOn(widget->Grid());
            fillBuilder({}, QStringLiteral("并且"));
            press(Qt::Key_F2);
            settle();
            // The filter offers its fields only once the grid holds a result.
            ASSERT_TRUE(widget->IsLoaded());
            const QStringList filterList = listShownBy([widget] {
                widget->findChild<QToolButton *>(QStringLiteral("ButFilter"))->click();
            });
            // The filter offers every field of the kind, the builder those with a column.
            QStringList allCaptions, columnCaptions;
            for (const ResultField &field : fields) {
                allCaptions << field.label;
                if (field.hasColumn)
                    columnCaptions << field.label;
            }
            EXPECT_EQ(filterList, allCaptions);
            EXPECT_EQ(queryList, columnCaptions);
            const ConditionFields onTheCommandLine = ConditionFieldsOf(fields);
            // A caption from either list must not equal any raw field name, ignoring case, and the
            // command line must accept it with " = 1".
            for (const QString &caption : filterList + queryList) {
                for (const ResultField &field : fields)
                    EXPECT_NE(caption.toLower(), field.def.name.toLower()) << "a raw field name is offered";
                const WhereConditions where = BuildWhereConditions({caption + QStringLiteral(" = 1")}, onTheCommandLine);
                EXPECT_EQ(where.error, QString()) << caption.toStdString();
            }
        }
    }
    // None of the runs above may have shown a message box.
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join('|').toStdString();
    delete searchForm.data();
    delete browser.data();

    // The line number by its caption, as a user types it.
    const CommandRun byCaption =
        search(KindReturnable, "20050501", kQueryToday, "serial.csv", {"--where", "单内序号 > 3"});
    ASSERT_EQ(byCaption.code, 0) << byCaption.err.toStdString();
    // cb.f_dnxh is the field behind the caption. Fewer lines than the count without the condition
    // shows the caption really filtered.
    const qint64 expected = billLines(KindReturnable, QStringLiteral(" and cb.f_dnxh > 3"));
    ASSERT_GT(expected, 0);
    EXPECT_LT(expected, billLines(KindReturnable));
    EXPECT_EQ(dataRows(readCsv(dir.file("serial.csv"))), expected);
}

TEST_F(QueryCommands, RunsThroughTheProgram)
{
    // The built program runs as a separate process, and only when the environment names it.
    const QString host = qEnvironmentVariable("GOODSBACK_HOST");
    if (host.isEmpty())
        GTEST_SKIP() << "GOODSBACK_HOST names no host program";
    const auto program = [&](const QStringList &arguments) {
        QProcess process;
        process.start(host, arguments);
        // Each run gets two minutes. A run still going is killed so the test cannot hang, and its
        // exit code and output are read afterwards.
        EXPECT_TRUE(process.waitForFinished(120000)) << "the command is still running";
        if (process.state() != QProcess::NotRunning)
            process.kill();
        return CommandRun{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                          QString::fromUtf8(process.readAllStandardError())};
    };
    const CommandRun pdf = program({"search", "--database", database.url(), "--today", kQueryToday, "--kind", "0", "--from", "20050501", "--to",
                                    kQueryToday, "--export", dir.file("search.pdf"), "--show-condition"});
    ASSERT_EQ(pdf.code, 0) << pdf.err.toStdString();
    QFile file(dir.file("search.pdf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The PDF is checked only by its leading signature bytes.
    EXPECT_TRUE(file.read(5).startsWith("%PDF-"));
    // The progress line is written to standard error.
    EXPECT_TRUE(pdf.err.contains("goodsback search: writing")) << "a progress line: " << pdf.err.toStdString();

    const CommandRun csv = program({"browse", "--database", database.url(), "--kind", "2", "--export",
                                    dir.file("browse.csv")});
    ASSERT_EQ(csv.code, 0) << csv.err.toStdString();
    EXPECT_EQ(dataRows(readCsv(dir.file("browse.csv"))), count("select count(*) from tbddzx_thrq"));

    const CommandRun help = program({"search", "--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.contains("--where")) << help.out.toStdString();
    // No arguments is a usage error (exit 2), while an unknown field in --where is a refusal (exit
    // 1).
    EXPECT_EQ(program({"search"}).code, 2);
    EXPECT_EQ(program({"browse", "--database", database.url(), "--kind", "1", "--where", "x = 1", "--export",
                       dir.file("refused.csv")})
                  .code,
              1);
}
