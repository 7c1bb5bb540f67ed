// The bulk deletion dialog of returnable-goods settings: its statements, and
// the dialog driven as a user would on the SQLite demo database.
#include "entry/OperatorStatements.h"
#include "entry/UnitOperator.h"
#include "support/DemoFormHarness.h"

#include <QSqlQuery>
#include "ui/AdvDBEh.h"
#include "ui/FlatControls.h"
#include "ui/QueryGridHeader.h"
#include "ui/QueryGridModel.h"

#include "common/SqlText.h"

#include <QRegularExpression>
#include <QSet>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>

#include <memory>

using namespace OperatorStatements;

namespace {

// Checks the bulk deletion of returnable-goods settings at two levels: the statement builders in
// OperatorStatements, fed through tables from rowsOf, and the TFrmOperator dialog, driven by
// clicks from the OperatorDialog fixture. Results are read back three ways: the dialog's loaded
// rows through CdsLoad, counts queried straight from the database, and the ExecuteBatch blocks of
// the statement log, which batches() turns into DELETE or audit-copy lists. Each dialog test seeds
// settings, opens the dialog, queries, ticks and deletes, then compares the log, the tables and
// the reloaded list. kDeleteHead is the exact prefix of every built DELETE, used both to compare
// whole statements and to pick deletions out of the log.
const QString kDeleteHead = QStringLiteral("delete from tbddzx_thsp where ");

// The rows table with `rows` (centre, type text, department, goods, tick).
ClientDataSet rowsOf(const QList<QStringList> &rows)
{
    // The table gets the dialog's own columns from FieldDefs(), but only the five key and tick
    // columns are filled here; the others keep whatever a new record holds.
    ClientDataSet table(FieldDefs());
    for (const QStringList &r : rows) {
        // The five strings of a row map by position, so callers must pass them as centre, type
        // text, department, goods, tick; a shorter list fails at r.at().
        const int rec = table.appendRecord();
        table.setValue(rec, "f_pszxbm", r.at(0));
        table.setValue(rec, "f_bmlx", r.at(1));
        table.setValue(rec, "f_bmbm", r.at(2));
        table.setValue(rec, "f_spbm", r.at(3));
        table.setValue(rec, "f_cz", r.at(4));
    }
    return table;
}

} // namespace

// ---- Statements ------------------------------------------------------------------

TEST(OperatorStatements, TheFieldsAndTheListingStatementAreTheDialogsOwn)
{
    // Names, titles and sizes are gathered in field order, so one joined-string comparison checks
    // both the content and the order, and every field must be text.
    QStringList names, titles, sizes;
    for (const OperatorField &f : Fields()) {
        names << f.def.name;
        titles << f.title;
        sizes << QString::number(f.def.size);
        EXPECT_EQ(f.def.type, FieldType::Text);
    }
    EXPECT_EQ(names.join(','), "f_cz,f_pszxbm,f_pszxmc,f_bmlx,f_bmbm,f_bmmc,f_spbm,f_spmc,f_qsrq,f_jsrq,f_bz");
    EXPECT_EQ(titles.join(','), "是否选择,配送中心编码,配送中心名称,部门类型,部门编码,部门名称,商品编码,商品名称,起始日期,结束日期,备注");
    EXPECT_EQ(sizes.join(','), "1,20,50,20,20,50,20,50,20,20,100");
    // The listing statement is compared character for character, double spaces included, so any
    // reformatting of QueryStatement fails here. The tick column always starts as '0', the type
    // code becomes text through a case expression, and the department name comes from the
    // department table for '1', the department-class table for '0' and is empty otherwise.
    const QString expected = QStringLiteral(
        "select '0' f_cz, f_dcbm f_pszxbm,ps.f_bmmc f_pszxmc, "
        " case thxx.f_bmlx when '1' then '具体' when '0' then '分类' when '2' then '所有' end f_bmlx,thxx.f_bmbm, case "
        "thxx.f_bmlx when '1' then bm.f_bmmc when '0' then bmfl.f_bmflmc else '' end f_bmmc  , "
        "thxx.f_spbm,sp.f_spmc ,f_qsrq,f_jsrq,f_bz "
        " from tbddzx_thsp thxx "
        " left join tbbmda ps on thxx.f_dcbm=ps.f_bmbm "
        " left join tbbmda bm on bm.f_bmbm=thxx.f_bmbm "
        " left join tbbmflda bmfl on thxx.f_bmbm=bmfl.f_bmflbm "
        " left join tbspda sp on sp.f_spbm=thxx.f_spbm ");
    EXPECT_EQ(QueryStatement(), expected);
}

TEST(OperatorStatements, TermsTrimAndQuoteTheCodesAndMapTheTypeBack)
{
    // Each case pairs one row with the single OR term it must give. Case two shows codes trimmed
    // and the type text mapped back to '0'; case four shows quotes doubled inside the literal.
    // Case five is unticked, and cases six and seven are ticked but refused: an empty type text,
    // and a type text with a trailing space, which is not trimmed as the codes are.
    struct Case {
        QStringList row; // centre, type text, department, goods, tick
        QString term;    // "" when the row gives none
    } cases[] = {
        {{"0101", "具体", "0201", "10010001", "1"},
         "( f_spbm='10010001' and f_bmbm='0201' and f_dcbm='0101'  and f_bmlx='1' )"},
        {{" 0101 ", "分类", "01 ", " 10010002", "1"},
         "( f_spbm='10010002' and f_bmbm='01' and f_dcbm='0101'  and f_bmlx='0' )"},
        {{"0101", "所有", "", "10010003", "1"}, "( f_spbm='10010003' and f_bmbm='' and f_dcbm='0101'  and f_bmlx='2' )"},
        {{"0101", "所有", "", "A' or '1'='1", "1"},
         "( f_spbm='A'' or ''1''=''1' and f_bmbm='' and f_dcbm='0101'  and f_bmlx='2' )"},
        {{"0101", "具体", "0201", "10010004", "0"}, ""},
        {{"0101", "", "0201", "10010005", "1"}, ""},
        {{"0101", "具体 ", "0201", "10010006", "1"}, ""},
    };
    for (const Case &c : cases) {
        // Each row is built on its own, so a term that is not empty must give exactly one
        // statement: the head followed by that term.
        const DeleteStatements built = BuildDeleteStatements(rowsOf({c.row}));
        SCOPED_TRACE(c.row.join('|').toStdString());
        if (c.term.isEmpty()) {
            EXPECT_TRUE(built.statements.isEmpty());
            // A ticked row that gives no term counts as refused; an unticked row counts for
            // nothing.
            EXPECT_EQ(built.refused, c.row.at(4) == "1" ? 1 : 0);
        } else {
            EXPECT_EQ(built.statements, QStringList{kDeleteHead + c.term});
            EXPECT_EQ(built.refused, 0);
        }
    }
}

TEST(OperatorStatements, TermsAreJoinedByOrAndSplitIntoStatementsOfAtMostTheLimit)
{
    QList<QStringList> rows;
    for (int i = 0; i < 7; ++i)
        rows << QStringList{"0101", "具体", "0201", QString::number(10010000 + i), i == 3 ? "0" : "1"};
    const auto term = [](int i) {
        return QStringLiteral("( f_spbm='%1' and f_bmbm='0201' and f_dcbm='0101'  and f_bmlx='1' )").arg(10010000 + i);
    };
    // Up to the limit: one statement, every ticked row in order.
    const DeleteStatements one = BuildDeleteStatements(rowsOf(rows), 6);
    EXPECT_EQ(one.terms, 6);
    const QStringList ticked = {term(0), term(1), term(2), term(4), term(5), term(6)};
    EXPECT_EQ(one.statements, QStringList{kDeleteHead + ticked.join(" or ")});
    // Beyond it: several statements, none over the limit, none empty.
    const DeleteStatements split = BuildDeleteStatements(rowsOf(rows), 4);
    EXPECT_EQ(split.statements, (QStringList{kDeleteHead + QStringList{term(0), term(1), term(2), term(4)}.join(" or "),
                                             kDeleteHead + QStringList{term(5), term(6)}.join(" or ")}));
    // An empty table gives no statement at all, rather than a DELETE with an empty condition.
    EXPECT_TRUE(BuildDeleteStatements(rowsOf({}), 4).statements.isEmpty());
}

TEST(OperatorStatements, WithAStampACopyIntoTheAuditTableGoesBeforeEachDeleteUnderItsCondition)
{
    // StampAt splits the text into date and time: the first eight characters give the date and the
    // rest give the time. The operator name carries a quote so that quoting in the audit values is
    // checked.
    const DeletionAudit::Stamp stamp = DeletionAudit::StampAt("2005070612:34:56", "O'Brien", kAuditSource);
    EXPECT_EQ(stamp.date, "20050706");
    EXPECT_EQ(stamp.time, "12:34:56");
    QList<QStringList> rows;
    for (int i = 0; i < 3; ++i)
        rows << QStringList{"0101", "具体", "0201", QStringLiteral("1001000%1").arg(i), "1"};
    // Three rows with a limit of 2 give two deletions (2 + 1 terms). The stamp puts a copy before
    // each, so the four statements alternate copy, delete, copy, delete.
    const DeleteStatements built = BuildDeleteStatements(rowsOf(rows), 2, &stamp);
    ASSERT_EQ(built.statements.size(), 4);
    for (int i = 0; i < 4; i += 2) {
        const QString &copy = built.statements.at(i);
        const QString &deletion = built.statements.at(i + 1);
        ASSERT_TRUE(deletion.startsWith(kDeleteHead)) << deletion;
        EXPECT_TRUE(copy.startsWith("insert into tbgbscjl (")) << copy;
        // The copy selects from the settings table under the very condition of the DELETE that
        // follows it, so it takes exactly the rows about to go.
        EXPECT_TRUE(copy.endsWith(" from tbddzx_thsp where " + deletion.mid(kDeleteHead.size()))) << copy;
        EXPECT_TRUE(copy.contains("'20050706','12:34:56','O''Brien','退货商品成批操作','tbddzx_thsp'")) << copy;
    }
    // terms still counts the OR terms, 3, not the statements, so the audit copies leave it
    // unchanged.
    EXPECT_EQ(built.terms, 3);
}

// ---- The dialog on the demo database -------------------------------------------------

namespace {

// The harness base supplies the client, main window, folder, message recorder, database, and the
// query, execute and sqlLog helpers that the fixture and tests use.
class OperatorDialog : public ::testing::Test, public DemoFormHarness {
protected:
    // The session is filled before any dialog exists, since open() passes it to each TFrmOperator.
    // The UI context points at the harness folder, which is where the layout test later reads the
    // settings file.
    OperatorDialog()
    {
        session.service = client;
        session.operatorCode = QStringLiteral("001");
        session.ui = UiContext::inFolder(&mainWindow, dir.path());
    }

    std::unique_ptr<TFrmOperator> open()
    {
        auto dialog = std::make_unique<TFrmOperator>(session, &mainWindow, QStringLiteral("1"));
        dialog->show();
        // settle() lets the dialog finish its pending work before the test looks at it.
        settle();
        return dialog;
    }

    static void click(TFrmOperator &dialog, const char *button)
    {
        // Buttons are found by object name. The first test asserts that each name exists before
        // its text is read.
        QTest::mouseClick(dialog.Button(QLatin1String(button)), Qt::LeftButton);
        settle();
    }

    // Ticks record `recNo` as a user does: a click on its check box, which
    // the frozen column shows.
    static void tick(TFrmOperator &dialog, int recNo)
    {
        // The click goes to the frozen view, which shows column 0 with its check box. recNo counts
        // from 1 and model rows count from 0, hence recNo - 1.
        QTableView *view = dialog.Grid()->FrozenView();
        const QModelIndex index = view->model()->index(recNo - 1, 0);
        // Scrolling first makes visualRect valid for rows that are off screen, which matters once
        // thousands of rows are listed.
        view->scrollTo(index);
        settle();
        QStyleOptionViewItem option;
        option.initFrom(view);
        option.rect = view->visualRect(index);
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        // The style is asked where the check indicator sits inside the cell, so the click lands on
        // the box itself and not on the cell's text area.
        const QRect box = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box.center());
        settle();
    }

    // The record of the listed row with goods `goods` and department `department`.
    static int recordOf(const TFrmOperator &dialog, const QString &goods, const QString &department)
    {
        // Matches on goods and department only, not on centre or type, and returns 0 when no
        // record matches. The tests rely on that 0 as false in ASSERT_TRUE(a && b && c) and in the
        // summed check after deletion.
        const ClientDataSet &rows = dialog.CdsLoad();
        for (int rec = 1; rec <= rows.recordCount(); ++rec)
            if (rows.asString(rec, "f_spbm") == goods && rows.asString(rec, "f_bmbm") == department)
                return rec;
        return 0;
    }

    // The f_cz values in record order, each '0' or '1', so a whole-list comparison catches a tick
    // on the wrong row.
    static QStringList ticks(const TFrmOperator &dialog)
    {
        QStringList values;
        for (int rec = 1; rec <= dialog.CdsLoad().recordCount(); ++rec)
            values << dialog.CdsLoad().asString(rec, "f_cz");
        return values;
    }

    // Each counting query must name its result column n; the value is read from record 1.
    qint64 count(const QString &sql) const { return query(sql).asInteger(1, "n"); }

    // The ExecuteBatch calls in the statement log that delete settings: the
    // DELETE statements of each (`audits`: the copies into the audit table
    // that go before them instead).
    QList<QStringList> batches(bool audits = false) const
    {
        static const QString auditHead = QStringLiteral("insert into tbgbscjl ");
        QList<QStringList> result;
        // The log is cut into blocks at "=== " lines, and the first line of a block names the
        // call, so only ExecuteBatch blocks are kept.
        const QStringList blocks = sqlLog().split("\n=== ");
        // A statement line starts with "sql: " or "sql k/n: ", and the label is stripped by its
        // matched length.
        static const QRegularExpression label(QStringLiteral("^sql( \\d+/\\d+)?: "));
        for (const QString &block : blocks) {
            if (!block.section('\n', 0, 0).contains("ExecuteBatch"))
                continue;
            QStringList statements;
            for (const QString &line : block.split('\n'))
                if (const auto m = label.match(line); m.hasMatch())
                    statements << line.mid(m.capturedLength());
            const QStringList deletes = statements.filter(QRegularExpression("^" + QRegularExpression::escape(kDeleteHead)));
            // A block counts only if it holds a DELETE with the dialog's head, so batches the
            // tests send themselves never show up. With audits set, the copies from the same block
            // are returned instead, so both lists line up block by block.
            if (!deletes.isEmpty())
                result << (audits ? statements.filter(QRegularExpression("^" + QRegularExpression::escape(auditHead)))
                                  : deletes);
        }
        return result;
    }

    void addSetting(const QString &centre, const QString &type, const QString &department, const QString &goods)
    {
        // An upsert both engines understand, so that the only deletions in the log are the dialog's.
        ASSERT_TRUE(execute({QStringLiteral("insert into tbddzx_thsp (f_dcbm, f_bmlx, f_bmbm, f_spbm, f_qsrq, f_jsrq, f_bz) "
                                            "values (%1, %2, %3, %4, '20050701', '20050731', '') "
                                            "on conflict (f_dcbm, f_bmlx, f_bmbm, f_spbm) do update set "
                                            "f_qsrq = excluded.f_qsrq, f_jsrq = excluded.f_jsrq, f_bz = excluded.f_bz")
                                 .arg(SqlQuote(centre), SqlQuote(type), SqlQuote(department), SqlQuote(goods))}));
    }

    // The operator code '001' set on this session is the value the audit rows are later checked to
    // carry.
    ModuleSession session;
};

} // namespace

TEST_F(OperatorDialog, ListsEverySettingOfEveryCentreOnlyWhenAsked)
{
    // A second centre is added so that the listing's lack of any centre filter shows in the
    // results.
    addSetting("0102", "2", "", "10010001");
    const qint64 all = count("select count(*) n from tbddzx_thsp");
    ASSERT_GT(count("select count(distinct f_dcbm) n from tbddzx_thsp"), 1);
    const auto dialog = open();
    EXPECT_EQ(dialog->windowTitle(), "退货商品成批操作");
    EXPECT_EQ(dialog->size(), QSize(598, 336));
    EXPECT_EQ(dialog->PageText(), "1");
    TAdvDBGridEh *grid = dialog->Grid();
    EXPECT_EQ(grid->FrozenCols(), 1);
    EXPECT_EQ(grid->Column(0)->TitleCaption(), "是否选择");
    EXPECT_TRUE(grid->Column(0)->CheckBox());
    const QStringList captions = {"查  询(&Q)", "全  选(&A)", "全不选(&N)", "删  除(&O)", "取  消(&C)"};
    const char *names[] = {"btnquery", "btnAllselect", "btnNoselect", "btnload", "btncancel"};
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(dialog->Button(names[i]), nullptr) << names[i];
        EXPECT_EQ(dialog->Button(names[i])->text(), captions.at(i));
    }

    // Nothing before the first query: no rows, ticks or questions.
    EXPECT_EQ(grid->model()->rowCount(), 0);
    // Select all and delete on an empty list must neither ask a question nor send a batch.
    click(*dialog, "btnAllselect");
    click(*dialog, "btnload");
    EXPECT_TRUE(messages.texts.isEmpty());
    EXPECT_TRUE(batches().isEmpty());

    click(*dialog, "btnquery");
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join('|').toStdString();
    // The count taken from the table before opening is the expected row count, so every setting
    // must be listed, across every centre.
    ASSERT_EQ(dialog->CdsLoad().recordCount(), all);
    EXPECT_EQ(grid->model()->rowCount(), all);
    EXPECT_EQ(grid->FooterBar()->cellText(0), QStringLiteral("合计:%1条").arg(all));
    // Rows arrive unticked because the listing selects '0' for f_cz.
    EXPECT_EQ(ticks(*dialog), QStringList(all, "0"));
    const int rec = recordOf(*dialog, "10010001", "");
    ASSERT_GT(rec, 0);
    EXPECT_EQ(dialog->CdsLoad().asString(rec, "f_pszxbm"), "0102");
    // Type '2' is shown as text by the listing's case expression, not as its code.
    EXPECT_EQ(dialog->CdsLoad().asString(rec, "f_bmlx"), "所有");
    EXPECT_FALSE(dialog->CdsLoad().asString(rec, "f_spmc").isEmpty()) << "goods names are joined in";
    QSet<QString> centres;
    for (int r = 1; r <= dialog->CdsLoad().recordCount(); ++r)
        centres.insert(dialog->CdsLoad().asString(r, "f_pszxbm"));
    EXPECT_EQ(centres.size(), count("select count(distinct f_dcbm) n from tbddzx_thsp"));

    // Ticks show in the grid; select none clears them; other cells stay read only.
    click(*dialog, "btnAllselect");
    EXPECT_EQ(ticks(*dialog), QStringList(all, "1"));
    // The model exposes the tick column as a check state, so an f_cz of '1' reads as Qt::Checked.
    EXPECT_EQ(grid->model()->data(grid->model()->index(0, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    click(*dialog, "btnNoselect");
    EXPECT_EQ(ticks(*dialog), QStringList(all, "0"));
    // Column 6 is not the tick column. Both the refused setData and the missing editable flag are
    // checked, so neither path lets a user change listed values.
    EXPECT_FALSE(grid->model()->setData(grid->model()->index(0, 6), "x", Qt::EditRole));
    EXPECT_FALSE(grid->model()->flags(grid->model()->index(0, 6)) & Qt::ItemIsEditable);
}

TEST_F(OperatorDialog, ThreeTickedRowsGoInOneStatementAndLeaveTheList)
{
    // The three settings cover all three type codes, two centres and an empty department.
    addSetting("0101", "1", "0201", "10010001");
    addSetting("0101", "0", "01", "10010002");
    addSetting("0102", "2", "", "10010003");
    const auto dialog = open();
    click(*dialog, "btnquery");
    const qint64 before = dialog->CdsLoad().recordCount();
    const int a = recordOf(*dialog, "10010001", "0201"), b = recordOf(*dialog, "10010002", "01"),
              c = recordOf(*dialog, "10010003", "");
    ASSERT_TRUE(a && b && c);
    for (int rec : {a, b, c})
        tick(*dialog, rec);
    EXPECT_EQ(ticks(*dialog).count("1"), 3);
    EXPECT_EQ(dialog->Grid()->model()->rowCount(), before) << "ticking keeps every row";

    // The recorder's default answer confirms, so the deletion goes ahead after the single
    // question.
    click(*dialog, "btnload");
    EXPECT_EQ(messages.captions, QStringList{"询问"});
    EXPECT_EQ(messages.texts, QStringList{"是否真的删除您选择的信息？"});
    ASSERT_EQ(batches().size(), 1);
    const QStringList sent = batches().first();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent.first().startsWith(kDeleteHead));
    // Three terms joined by OR give exactly two separators, all in one statement.
    EXPECT_EQ(sent.first().count(" or "), 2);
    EXPECT_TRUE(sent.first().contains("( f_spbm='10010003' and f_bmbm='' and f_dcbm='0102'  and f_bmlx='2' )"))
        << "the type-2 row compares with an empty department";

    // The list is reloaded after the delete, so it shrinks by exactly the three deleted rows and
    // every tick is gone.
    EXPECT_EQ(dialog->CdsLoad().recordCount(), before - 3) << "the list is queried again";
    EXPECT_EQ(recordOf(*dialog, "10010001", "0201") + recordOf(*dialog, "10010002", "01")
                  + recordOf(*dialog, "10010003", ""),
              0);
    EXPECT_EQ(count("select count(*) n from tbddzx_thsp where f_spbm in ('10010001','10010002','10010003') "
                    "and f_dcbm in ('0101','0102') and f_bmbm in ('0201','01','')"),
              0);
    EXPECT_EQ(ticks(*dialog).count("1"), 0);

    // The trace: one audit row per deleted setting, written in the same
    // batch just before the DELETE, with the operator, the service's date,
    // the dialog and the setting's fields; still no bill.
    ASSERT_EQ(batches(true).size(), 1);
    ASSERT_EQ(batches(true).first().size(), 1);
    const ClientDataSet audit = query("select f_scrq,f_scsj,f_czybm,f_ly,f_bm,f_dcbm,f_bmlx,f_bmbm,f_spbm,f_qsrq,f_jsrq "
                                      "from tbgbscjl order by f_spbm");
    ASSERT_EQ(audit.recordCount(), 3);
    const QStringList goods{"10010001", "10010002", "10010003"}, types{"1", "0", "2"}, departments{"0201", "01", ""},
        centres{"0101", "0101", "0102"};
    for (int rec = 1; rec <= 3; ++rec) {
        SCOPED_TRACE(rec);
        // The date is compared with a constant, so it depends on the date the demo service
        // reports; the time is checked only for its eight-character length.
        EXPECT_EQ(audit.asString(rec, "f_scrq"), "20050706");
        EXPECT_EQ(audit.asString(rec, "f_scsj").size(), 8);
        EXPECT_EQ(audit.asString(rec, "f_czybm"), "001");
        EXPECT_EQ(audit.asString(rec, "f_ly"), "退货商品成批操作");
        EXPECT_EQ(audit.asString(rec, "f_bm"), "tbddzx_thsp");
        EXPECT_EQ(audit.asString(rec, "f_spbm"), goods.at(rec - 1));
        EXPECT_EQ(audit.asString(rec, "f_bmlx"), types.at(rec - 1));
        // The department is trimmed before comparing, so a padded empty code in the audit table
        // still matches.
        EXPECT_EQ(audit.asString(rec, "f_bmbm").trimmed(), departments.at(rec - 1));
        EXPECT_EQ(audit.asString(rec, "f_dcbm"), centres.at(rec - 1));
        EXPECT_EQ(audit.asString(rec, "f_qsrq"), "20050701");
        EXPECT_EQ(audit.asString(rec, "f_jsrq"), "20050731");
    }
}

TEST_F(OperatorDialog, CancellingTheQuestionKeepsTheTicksAndTheRows)
{
    addSetting("0101", "1", "0201", "10010001");
    const auto dialog = open();
    click(*dialog, "btnquery");
    const int rec = recordOf(*dialog, "10010001", "0201");
    ASSERT_GT(rec, 0);
    tick(*dialog, rec);
    // An answer of Cancel stops the deletion before any batch is sent, and the tick on the record
    // must survive it.
    messages.setAnswer([](const QMessageBox &) { return QMessageBox::Cancel; });
    click(*dialog, "btnload");
    EXPECT_EQ(messages.captions, QStringList{"询问"});
    EXPECT_TRUE(batches().isEmpty());
    EXPECT_EQ(dialog->CdsLoad().asString(rec, "f_cz"), "1");
    EXPECT_EQ(ticks(*dialog).count("1"), 1);
    EXPECT_EQ(count("select count(*) n from tbddzx_thsp where f_spbm='10010001' and f_bmbm='0201'"), 1);

    // Confirming with nothing ticked sends nothing.
    messages.setAnswer({});
    click(*dialog, "btnNoselect");
    click(*dialog, "btnload");
    EXPECT_EQ(messages.captions, (QStringList{"询问", "询问"}));
    EXPECT_TRUE(batches().isEmpty());
}

TEST_F(OperatorDialog, SelectAllDeletesThousandsOfRowsInOneBatch)
{
    QStringList inserts;
    // The 5000 settings, all in one centre, cycle through types 0, 1 and 2. Type 2 gets an empty
    // department and the others 0201, and each goods code is distinct, so every key is unique.
    for (int i = 0; i < 5000; ++i)
        inserts << QStringLiteral("insert into tbddzx_thsp (f_dcbm, f_bmlx, f_bmbm, f_spbm, f_qsrq, f_jsrq, f_bz) "
                                  "values ('0101', '%1', '%2', '%3', '20050701', '20050731', '')")
                       .arg(i % 3)
                       .arg(i % 3 == 2 ? QString() : QStringLiteral("0201"))
                       .arg(80000000 + i);
    ASSERT_TRUE(execute(inserts));
    const qint64 all = count("select count(*) n from tbddzx_thsp");
    ASSERT_GE(all, 5000);
    const auto dialog = open();
    click(*dialog, "btnquery");
    ASSERT_EQ(dialog->CdsLoad().recordCount(), all);
    click(*dialog, "btnAllselect");
    click(*dialog, "btnload");
    EXPECT_EQ(messages.captions, QStringList{"询问"}) << messages.texts.join('|').toStdString();

    ASSERT_EQ(batches().size(), 1) << "one batch, all or nothing";
    const QStringList sent = batches().first();
    // The statement count is the ceiling of rows over the limit: with a limit L and all = 2L + 1
    // rows, (2L + 1 + L - 1) / L gives 3.
    EXPECT_EQ(sent.size(), (all + kTermsPerStatement - 1) / kTermsPerStatement);
    qint64 terms = 0;
    for (const QString &statement : sent) {
        EXPECT_TRUE(statement.startsWith(kDeleteHead));
        // A statement holds one more term than it has OR separators. These goods codes contain no
        // " or ", so the sum must equal the row count.
        terms += statement.count(" or ") + 1;
    }
    EXPECT_EQ(terms, all);
    EXPECT_EQ(count("select count(*) n from tbddzx_thsp"), 0);
    // The batch holds one audit copy for each DELETE.
    EXPECT_EQ(batches(true).first().size(), sent.size()) << "a copy into the audit table before each DELETE";
    EXPECT_EQ(count("select count(*) n from tbgbscjl"), all) << "one audit row per deleted setting";
    EXPECT_EQ(dialog->CdsLoad().recordCount(), 0);
    EXPECT_EQ(dialog->Grid()->FooterBar()->cellText(0), "合计:0条");
}

TEST_F(OperatorDialog, AFailingBatchShowsTheErrorDeletesNothingAndRefreshes)
{
    addSetting("0101", "1", "0201", "10010001");
    addSetting("0101", "1", "0201", "10010002");
    // A trigger refuses to delete goods 10010002, so the batch fails partway through. Each engine
    // needs its own trigger syntax, and both raise the same message.
    if (OnPostgres()) {
        QSqlQuery query(database.connection());
        ASSERT_TRUE(query.exec("create function keep_10010002() returns trigger language plpgsql as $$ begin "
                               "if old.f_spbm = '10010002' then raise exception '此设置不许删除'; end if; return old; end $$"));
        ASSERT_TRUE(query.exec("create trigger keep_10010002 before delete on tbddzx_thsp for each row "
                               "execute function keep_10010002()"));
    } else {
        ASSERT_TRUE(execute({"create trigger keep_10010002 before delete on tbddzx_thsp when old.f_spbm='10010002' "
                             "begin select raise(abort, '此设置不许删除'); end"}));
    }
    const auto dialog = open();
    click(*dialog, "btnquery");
    const qint64 before = dialog->CdsLoad().recordCount();
    tick(*dialog, recordOf(*dialog, "10010001", "0201"));
    tick(*dialog, recordOf(*dialog, "10010002", "0201"));
    click(*dialog, "btnload");
    // The question comes first, then an error box that carries the database's message.
    ASSERT_EQ(messages.captions, (QStringList{"询问", "错误"}));
    EXPECT_TRUE(messages.texts.at(1).contains("此设置不许删除")) << messages.texts.at(1).toStdString();
    // Both rows remain, so the batch is all or nothing: the row that could have been deleted is
    // rolled back too.
    EXPECT_EQ(count("select count(*) n from tbddzx_thsp where f_spbm in ('10010001','10010002') and f_bmbm='0201'"), 2)
        << "the batch is all or nothing";
    EXPECT_EQ(batches(true).size(), 1) << "the trace was sent with the deletion";
    EXPECT_EQ(count("select count(*) n from tbgbscjl"), 0) << "and rolled back with it";
    // The list is queried again even after the failure, which is why the ticks are cleared while
    // the row count stays the same.
    EXPECT_EQ(dialog->CdsLoad().recordCount(), before);
    EXPECT_EQ(ticks(*dialog).count("1"), 0) << "the list was queried again";
}

TEST_F(OperatorDialog, AFailingQueryKeepsThePreviousRows)
{
    const auto dialog = open();
    click(*dialog, "btnquery");
    const qint64 before = dialog->CdsLoad().recordCount();
    ASSERT_GT(before, 0);
    click(*dialog, "btnAllselect");
    // Renaming the goods table, which the listing joins, makes the next query fail without
    // touching any setting.
    ASSERT_TRUE(execute({"alter table tbspda rename to tbspda_away"}));
    click(*dialog, "btnquery");
    EXPECT_EQ(messages.captions, QStringList{"错误"});
    EXPECT_TRUE(messages.texts.value(0).contains("tbspda")) << messages.texts.value(0).toStdString();
    // After the error, the rows loaded earlier and their ticks are kept rather than cleared.
    EXPECT_EQ(dialog->CdsLoad().recordCount(), before);
    EXPECT_EQ(ticks(*dialog), QStringList(before, "1"));
    // The name is restored so that the rest of the run sees the demo schema again.
    ASSERT_TRUE(execute({"alter table tbspda_away rename to tbspda"}));
}

TEST_F(OperatorDialog, QuotesInCodesStayInsideTheirTextAndUnknownTypesAreNotGuessed)
{
    // These settings have quotes in their goods codes, one has type 9, which the listing's case
    // expression leaves without text, and one is a type-1 namesake of it with the same centre,
    // department and goods.
    addSetting("0101", "1", "0201", "O'Neil 1");
    addSetting("0101", "2", "", "x' or '1'='1");
    addSetting("0101", "9", "0201", "10010009");
    addSetting("0101", "1", "0201", "10010009");
    const qint64 all = count("select count(*) n from tbddzx_thsp");
    const auto dialog = open();
    click(*dialog, "btnquery");
    int unknown = 0;
    // The unknown-type row is found by its empty type text, since recordOf cannot tell it apart
    // from its namesake with the same goods and department.
    for (int rec = 1; rec <= dialog->CdsLoad().recordCount(); ++rec)
        if (dialog->CdsLoad().asString(rec, "f_spbm") == "10010009" && dialog->CdsLoad().asString(rec, "f_bmlx").isEmpty())
            unknown = rec;
    ASSERT_GT(unknown, 0);
    tick(*dialog, recordOf(*dialog, "O'Neil 1", "0201"));
    tick(*dialog, recordOf(*dialog, "x' or '1'='1", ""));
    tick(*dialog, unknown);
    click(*dialog, "btnload");
    // The warning after the question reports the one ticked row that gave no term.
    ASSERT_EQ(messages.captions, (QStringList{"询问", "警告"}));
    EXPECT_TRUE(messages.texts.at(1).contains("1条")) << messages.texts.at(1).toStdString();
    ASSERT_EQ(batches().size(), 1);
    // Both quoted rows still go into one statement. The code that looks like a condition stays a
    // quoted literal and deletes only its own row.
    ASSERT_EQ(batches().first().size(), 1) << "one statement";
    EXPECT_TRUE(batches().first().first().contains("f_spbm='O''Neil 1'"));
    // all - 2: exactly the two quoted settings are gone.
    EXPECT_EQ(count("select count(*) n from tbddzx_thsp"), all - 2);
    EXPECT_EQ(count("select count(*) n from tbddzx_thsp where f_spbm='10010009'"), 2)
        << "neither the row of unknown type nor its namesake of type 1 is deleted";
}

TEST_F(OperatorDialog, TheColumnLayoutIsSavedAtCloseAndLoadedAtCreation)
{
    {
        // The inner block ends the first dialog's life. Cancel hides and rejects it, and the
        // layout must already be saved when the file is read below.
        const auto dialog = open();
        dialog->Grid()->ColumnByField("f_bz")->SetVisible(false);
        dialog->Grid()->ColumnByField("f_spmc")->SetWidth(123);
        click(*dialog, "btncancel");
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
    }
    IniSettingsStore store(dir.path());
    // Each column is stored as its visible flag, then its width. f_bz is hidden but keeps its
    // width, f_spmc is still visible with the new width, and the untouched f_cz keeps its default.
    EXPECT_EQ(store.read("Halvanepos.ini", "grid_deletenfo", "f_bz", "?"), "0,150");
    EXPECT_EQ(store.read("Halvanepos.ini", "grid_deletenfo", "f_spmc", "?"), "1,123");
    EXPECT_EQ(store.read("Halvanepos.ini", "grid_deletenfo", "f_cz", "?"), "1,84");
    // A new dialog reads the same file when it is created, so the hidden column and the changed
    // width come back.
    const auto again = open();
    EXPECT_FALSE(again->Grid()->ColumnByField("f_bz")->Visible());
    EXPECT_EQ(again->Grid()->ColumnByField("f_spmc")->Width(), 123);
}
