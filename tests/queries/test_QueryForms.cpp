// The bill search and the settings browser driven as a user would, on the
// SQLite demo database, and the statements they send to a recording service.
#include "queries/QueryStatements.h"
#include "queries/ReportRunner.h"
#include "queries/UnitGBackSetSearch.h"
#include "queries/UnitGBacksetInfo.h"
#include "support/DemoFormHarness.h"
#include "support/RecordingDataService.h"
#include "ui/AdvDBEh.h"
#include "ui/QueryGridHeader.h"
#include "ui/QueryGridModel.h"
#include "../ui/ModalHelper.h"

#include <QAction>
#include <QDateEdit>
#include <QMenu>
#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <algorithm>

using namespace SettingsQuery;

namespace {

// Drives the bill search and the settings browser as a user would: kind buttons clicked or moved
// with arrow keys, dates typed, and F2, F4, Ctrl+V and Ctrl+P pressed. The results are compared
// with counts and rows read directly from the demo database through count() and query().
// QueryForms runs real forms on the SQLite demo through DemoFormHarness, with kToday as the
// harness date. SentStatements opens both forms on a RecordingDataService and compares each
// statement sent with the one built by the QueryStatements helpers. Message boxes and modal
// dialogs are caught by the fixtures' watchers and answered in code.
const QString kToday = QStringLiteral("20050706");

// Three months of demo bills (April to July 2005) behind the forms.
class QueryForms : public ::testing::Test, public DemoFormHarness {
protected:
    // Column layouts saved when a form closes would otherwise carry into the next test's column
    // lists. TheLayoutIsKeptPerKindAndSharedByBothForms relies on that saving within a single
    // test.
    QueryForms() : DemoFormHarness(kToday, 3)
    {
        // Each test starts from the column layouts of a new installation.
        QFile::remove(IniFilePath(QString::fromLatin1(kIniFileName), QString()));
    }

    // Both openers return a QPointer, so a form that removes itself on opening reads as null
    // instead of dangling.
    QPointer<TFrmGBackSetBillSearch> openSearch() { return openForm<TFrmGBackSetBillSearch>(CreateBillSearchForm); }
    QPointer<TFrmGBackSetInfo> openBrowser() { return openForm<TFrmGBackSetInfo>(CreateInfoForm); }

    // A kind chosen with the mouse: press and release on its button.
    static void clickKind(SettingsQueryForm *form, int kind)
    {
        // The click goes to the kind's button widget, so the form reacts through the same signal
        // path a user's click takes.
        QTest::mouseClick(form->KindButton(kind), Qt::LeftButton);
        settle();
    }

    // F2, and OK in the condition builder after typing `expressions`.
    void search(SettingsQueryForm *form, const QList<BuilderExpression> &expressions = {},
                const QString &relation = QStringLiteral("并且"))
    {
        // Focus goes to the grid first so that F2 reaches the form. The builder answer is set up
        // before the key, because the builder that F2 opens is answered with those expressions.
        focusOn(form->Grid());
        fillBuilder(expressions, relation);
        press(Qt::Key_F2);
        settle();
    }

    // Cell 0 of the footer bar holds the count text that the tests compare with 合计:N条.
    static QString footer(SettingsQueryForm *form) { return form->Grid()->FooterBar()->cellText(0); }

    // The texts of field `field` in the rows the grid shows, in grid order.
    static QStringList shown(SettingsQueryForm *form, const QString &field)
    {
        // Reads the data set behind the grid, so after a title-click sort the list follows the
        // sorted order.
        const ClientDataSet &data = form->CdsPass();
        QStringList values;
        // Records are numbered from 1, so the loop runs through recordCount inclusive.
        for (int rec = 1; rec <= data.recordCount(); ++rec)
            values << data.asString(rec, field);
        return values;
    }

    static QStringList fieldNames(SettingsQueryForm *form)
    {
        QStringList names;
        for (int c = 0; c < form->Grid()->ColumnCount(); ++c)
            names << form->Grid()->Column(c)->FieldName();
        return names;
    }

    // Runs a one-value query and reads row 1 by its first field's name. For a select count(*) that
    // value is the total the footer must show.
    qint64 count(const QString &sql) const
    {
        const ClientDataSet rows = query(sql);
        return rows.asInteger(1, rows.fields().value(0).name);
    }

    // Counts the text ") stemp " in the SQL log. One search, even over four months, adds exactly
    // one, as SearchRefusesABadRangeBeforeAnyQuery expects.
    int statementsSent() const { return int(sqlLog().count(QStringLiteral(") stemp "))); }
};

TEST_F(QueryForms, SearchShowsTheLinesOfTheRangeAsTheDatabaseHoldsThem)
{
    QPointer<TFrmGBackSetBillSearch> form = openSearch();
    ASSERT_FALSE(form.isNull());
    EXPECT_EQ(form->Grid()->model()->rowCount(), 0) << "nothing is read before the first search";
    EXPECT_TRUE(form->MemoCondition()->isHidden());
    // The end date stays at its default; the direct counts below use 20050706 as the end.
    clickKind(form, KindReturnable);
    form->StartDateEdit()->setDate(QDate(2005, 5, 1));
    search(form);
    ASSERT_TRUE(messages.texts.isEmpty()) << messages.texts.join('|').toStdString();

    // Every line of a kind-1 bill of May to July, counted and read directly.
    QStringList expected;
    qint64 lines = 0;
    qint64 allStoreLines = 0;
    // Each month has its own tbYYYYMM table pair, so the expected totals are summed over May, June
    // and July. allStoreLines keeps only rows with f_bmlx '2', the rows the later 部门|类型 = 所有
    // filter must leave.
    for (const char *month : {"200505", "200506", "200507"}) {
        const QString join = QStringLiteral(" from tb%1_ddzx_thszdcb cb join tb%1_ddzx_thszdzb zb on cb.f_djh=zb.f_djh"
                                            " where zb.f_thlb='1' and zb.f_zdrq between '20050501' and '20050706'")
                                 .arg(QLatin1String(month));
        lines += count(QStringLiteral("select count(*)") + join);
        allStoreLines += count(QStringLiteral("select count(*)") + join + QStringLiteral(" and cb.f_bmlx='2'"));
        // The key joins bill, line, department name and goods name with '/'. The department name
        // comes from tbbmflda when f_bmlx is '0' and from tbbmda otherwise. The left joins are
        // spliced between the from part and the where part of `join`.
        const ClientDataSet rows = query(
            QStringLiteral("select cb.f_djh||'/'||cb.f_dnxh||'/'||coalesce(case cb.f_bmlx when '0' then fl.f_bmflmc"
                           " else bm.f_bmmc end,'')||'/'||coalesce(sp.f_spmc,'') k")
            + join.left(join.indexOf(QStringLiteral(" where")))
            + QStringLiteral(" left join tbbmda bm on bm.f_bmbm=cb.f_bmbm left join tbbmflda fl on fl.f_bmflbm=cb.f_bmbm"
                             " left join tbspda sp on sp.f_spbm=cb.f_spbm")
            + join.mid(join.indexOf(QStringLiteral(" where"))));
        for (int rec = 1; rec <= rows.recordCount(); ++rec)
            expected << rows.asString(rec, QStringLiteral("k"));
    }
    ASSERT_GT(lines, 0) << "the demo holds kind-1 bills in the range";
    EXPECT_EQ(footer(form), QStringLiteral("合计:%1条").arg(lines));
    EXPECT_EQ(form->Grid()->model()->rowCount(), lines);

    QStringList got;
    const QStringList numbers = shown(form, QStringLiteral("f_djh"));
    const QStringList lineNumbers = shown(form, QStringLiteral("f_dnxh"));
    const QStringList departments = shown(form, QStringLiteral("f_bmmc"));
    const QStringList goods = shown(form, QStringLiteral("f_spmc"));
    for (int i = 0; i < numbers.size(); ++i)
        got << numbers[i] + '/' + lineNumbers[i] + '/' + departments[i] + '/' + goods[i];
    // Both lists are sorted first because only the set of lines is compared here; the order is
    // checked through the dates below.
    std::sort(expected.begin(), expected.end());
    QStringList sortedGot = got;
    std::sort(sortedGot.begin(), sortedGot.end());
    EXPECT_EQ(sortedGot, expected);

    // Ordered by date, bill and line; one month copy per month of the range.
    const QStringList dates = shown(form, QStringLiteral("f_zdrq"));
    // f_zdrq holds yyyyMMdd text, so string order is date order.
    EXPECT_TRUE(std::is_sorted(dates.begin(), dates.end()));
    // Three months in the range give three selects joined by two Union All.
    EXPECT_EQ(sqlLog().count(QStringLiteral(" Union All ")), 2);
    EXPECT_FALSE(form->CdsPass().hasField(QStringLiteral("f_thlb"))) << "the kind column has no field";

    // F4 shows the condition pane with the range as its prefix.
    focusOn(form->Grid());
    press(Qt::Key_F4);
    EXPECT_TRUE(form->MemoCondition()->isVisible());
    EXPECT_TRUE(form->findChild<QToolButton *>(QStringLiteral("btnShow"))->isChecked());
    EXPECT_EQ(form->MemoCondition()->toPlainText(), QStringLiteral("查询条件:\n    入账日期:2005-05-01至2005-07-06"));
    press(Qt::Key_F4);
    EXPECT_TRUE(form->MemoCondition()->isHidden());
    // Ctrl+S is not bound here.
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(form->MemoCondition()->isHidden());
    EXPECT_TRUE(messages.texts.isEmpty());

    // A filter narrows the rows to the lines the database holds for all stores.
    fillBuilder({{QStringLiteral("部门|类型"), QStringLiteral("等于"), QStringLiteral("所有")}}, QString());
    form->findChild<QToolButton *>(QStringLiteral("ButFilter"))->click();
    settle();
    // Requiring fewer rows than before keeps the filter check from passing when nothing was
    // removed.
    EXPECT_LT(allStoreLines, lines);
    EXPECT_EQ(footer(form), QStringLiteral("合计:%1条").arg(allStoreLines));
    EXPECT_EQ(form->Grid()->model()->rowCount(), allStoreLines);
    delete form.data();
}

TEST_F(QueryForms, SearchRefusesABadRangeBeforeAnyQuery)
{
    QPointer<TFrmGBackSetBillSearch> form = openSearch();
    ASSERT_FALSE(form.isNull());
    // Each case breaks one check: a start before April 2005, an end after the harness date, and a
    // start after the end. Each case must give exactly one 警告 message.
    const struct {
        QDate start, end;
        const char *message;
    } cases[] = {
        {QDate(2005, 3, 31), QDate(2005, 7, 6), "起始的制单年月不能小于启用年月!"},
        {QDate(2005, 4, 1), QDate(2005, 7, 7), "结束制单日期不能大于当前日期!"},
        {QDate(2005, 7, 6), QDate(2005, 7, 5), "起始制单日期不能大于结束制单日期!"},
    };
    for (const auto &c : cases) {
        messages.texts.clear();
        messages.captions.clear();
        form->StartDateEdit()->setDate(c.start);
        form->EndDateEdit()->setDate(c.end);
        form->btnSearchClick();
        EXPECT_EQ(messages.texts, QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(messages.captions, QStringList{"警告"});
    }
    // No statement in all three cases shows that the range is checked before any SQL is sent.
    EXPECT_EQ(statementsSent(), 0);
    EXPECT_TRUE(form->StartDateText().isEmpty()) << "a refused range is not kept";

    // The first day of the go-live month and today are accepted; the range
    // runs through months that have no bills without an error.
    form->StartDateEdit()->setDate(QDate(2005, 4, 1));
    form->EndDateEdit()->setDate(QDate(2005, 7, 6));
    messages.texts.clear();
    search(form);
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join('|').toStdString();
    // The whole four-month range goes out as a single statement.
    EXPECT_EQ(statementsSent(), 1);
    delete form.data();
}

TEST_F(QueryForms, OnlyTheHeadOfficeSearchesBillsButAnyUnitBrowses)
{
    // With dwlx set to '01', the bill search refuses the unit under 错误, while the browser opens
    // without a message.
    ASSERT_TRUE(execute({"update tbSysMsg set f_csz='01' where f_Csmc='dwlx'"}));
    QPointer<TFrmGBackSetBillSearch> search = openSearch();
    EXPECT_EQ(messages.texts, QStringList{"只有总部可以退货设置单！"});
    EXPECT_EQ(messages.captions, QStringList{"错误"});
    // The refused form is removed through a deferred delete, so posted DeferredDelete events are
    // delivered before the QPointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle();
    EXPECT_TRUE(search.isNull()) << "the form closes as soon as it is shown";

    messages.texts.clear();
    QPointer<TFrmGBackSetInfo> browser = openBrowser();
    ASSERT_FALSE(browser.isNull());
    EXPECT_TRUE(messages.texts.isEmpty());
    // The browser opens with focus on the KindNonReturnable button, and its search counts all of
    // tbddzx_nothsp with no date range.
    EXPECT_EQ(UiDriver::focused(), browser->KindButton(KindNonReturnable));
    // this-> is needed because the local QPointer named search hides the fixture's search().
    this->search(browser);
    EXPECT_EQ(footer(browser), QStringLiteral("合计:%1条").arg(count("select count(*) from tbddzx_nothsp")));
    delete browser.data();
}

TEST_F(QueryForms, TheLayoutIsKeptPerKindAndSharedByBothForms)
{
    QPointer<TFrmGBackSetBillSearch> form = openSearch();
    ASSERT_FALSE(form.isNull());
    // These are the default kind's columns, before any kind is clicked.
    EXPECT_EQ(fieldNames(form).join(','), "f_djh,f_zdrq,f_czlx,f_dcbm,f_dcmc,f_zdrbm,f_zdrmc,f_spbm,f_spmc");
    clickKind(form, KindReturnable);
    EXPECT_EQ(fieldNames(form).join(','), "f_djh,f_zdrq,f_czlx,f_dcbm,f_dcmc,f_zdrbm,f_zdrmc,f_bmlx,f_bmbm,f_bmmc,"
                                          "f_spbm,f_spmc,f_qsrq,f_jsrq,f_bz");
    EXPECT_EQ(form->Title(), "设置单(退货商品)明细查询");
    // Hides f_bmmc in the returnable layout only; the return-date layout opened next still shows
    // it.
    form->Grid()->ColumnByField(QStringLiteral("f_bmmc"))->SetVisible(false);

    // Pressing another kind keeps the layout of the kind left.
    clickKind(form, KindReturnDate);
    EXPECT_EQ(fieldNames(form).join(','),
              "f_djh,f_zdrq,f_czlx,f_dcbm,f_dcmc,f_zdrbm,f_zdrmc,f_bmlx,f_bmbm,f_bmmc,f_thrq");
    EXPECT_TRUE(form->Grid()->ColumnByField(QStringLiteral("f_bmmc"))->Visible());
    clickKind(form, KindReturnable);
    EXPECT_FALSE(form->Grid()->ColumnByField(QStringLiteral("f_bmmc"))->Visible());

    // A kind chosen with the keyboard rebuilds the columns as a click does.
    form->Grid()->ColumnByField(QStringLiteral("f_bz"))->SetVisible(false);
    // The Right arrow on the kind buttons selects the next kind. SelectedKind and AppliedKind must
    // both follow, and the columns are rebuilt for it.
    focusOn(form->KindButton(KindReturnable));
    press(Qt::Key_Right);
    EXPECT_EQ(form->SelectedKind(), KindReturnDate);
    EXPECT_EQ(form->AppliedKind(), KindReturnDate);
    EXPECT_EQ(fieldNames(form).last(), "f_thrq");

    // Closing keeps the layout of the selected kind; the browser reads the
    // same sections.
    ASSERT_NE(form->Grid()->ColumnByField(QStringLiteral("f_thrq")), nullptr);
    form->Grid()->ColumnByField(QStringLiteral("f_thrq"))->SetVisible(false);
    focusOn(form->Grid());
    // Escape on the grid closes the form, which stores the layouts of the selected kind. Its
    // deletion is deferred, hence sendPostedEvents before the null check.
    press(Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle();
    EXPECT_TRUE(form.isNull());

    // The browser reads the same saved layouts: f_bmmc and f_bz are hidden for the returnable
    // kind, f_thrq is hidden for the return-date kind, and the untouched f_spmc stays visible.
    QPointer<TFrmGBackSetInfo> browser = openBrowser();
    clickKind(browser, KindReturnable);
    EXPECT_FALSE(browser->Grid()->ColumnByField(QStringLiteral("f_bmmc"))->Visible());
    EXPECT_FALSE(browser->Grid()->ColumnByField(QStringLiteral("f_bz"))->Visible());
    EXPECT_TRUE(browser->Grid()->ColumnByField(QStringLiteral("f_spmc"))->Visible());
    clickKind(browser, KindReturnDate);
    EXPECT_FALSE(browser->Grid()->ColumnByField(QStringLiteral("f_thrq"))->Visible());
    delete browser.data();
}

TEST_F(QueryForms, BrowserSortsByTitleClicksAndFiltersTheLoadedRows)
{
    QPointer<TFrmGBackSetInfo> form = openBrowser();
    ASSERT_FALSE(form.isNull());
    clickKind(form, KindReturnable);
    search(form);
    // The browser reads the whole tbddzx_thsp table for this kind, with no date range.
    const qint64 all = count("select count(*) from tbddzx_thsp");
    ASSERT_GT(all, 0);
    EXPECT_EQ(footer(form), QStringLiteral("合计:%1条").arg(all));
    EXPECT_EQ(form->MemoCondition()->toPlainText(), QStringLiteral("查询条件:\n    退货类别:退货商品"));
    // The expected statement is built with the same helpers the form uses, with an empty
    // condition.
    EXPECT_TRUE(sqlLog().contains(BrowserFinal(WrapWithCondition(BrowserBase(1), QString()))));
    // F4 toggles the condition pane here too.
    focusOn(form->Grid());
    // The pane's starting state is not assumed; F4 only has to flip it and then flip it back.
    const bool paneShown = form->MemoCondition()->isVisible();
    press(Qt::Key_F4);
    EXPECT_NE(form->MemoCondition()->isVisible(), paneShown);
    press(Qt::Key_F4);
    EXPECT_EQ(form->MemoCondition()->isVisible(), paneShown);

    // A click on the goods code's title sorts the rows by it, descending.
    TAdvDBGridEh *grid = form->Grid();
    const int column = grid->ColumnByField(QStringLiteral("f_spbm"))->Index();
    QHeaderView *titles = grid->TitleBar();
    // The click point is the middle of the column's title section, 4 pixels above the bottom of
    // the header, so it lands inside that title.
    const QPoint title(titles->sectionViewportPosition(column) + titles->sectionSize(column) / 2, titles->height() - 4);
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, Qt::NoModifier, title);
    settle();
    QStringList codes = shown(form, QStringLiteral("f_spbm"));
    // One click sorts descending; std::greater checks that the codes never increase as strings.
    EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end(), std::greater<>())) << codes.mid(0, 5).join(',').toStdString();
    EXPECT_EQ(grid->Column(column)->TitleSortMarker(), SortMarker::Down);

    // A filter narrows the rows to those the database counts.
    fillBuilder({{QStringLiteral("部门|类型"), QStringLiteral("等于"), QStringLiteral("所有")}}, QString());
    form->findChild<QToolButton *>(QStringLiteral("ButFilter"))->click();
    settle();
    const qint64 allDepartments = count("select count(*) from tbddzx_thsp where f_bmlx='2'");
    EXPECT_EQ(footer(form), QStringLiteral("合计:%1条").arg(allDepartments));
    // Rows with f_bmlx '2' carry no department name, so joining every name gives an empty string.
    EXPECT_EQ(shown(form, QStringLiteral("f_bmmc")).join(QString()), QString()) << "no department name for 所有";
    EXPECT_TRUE(form->MemoCondition()->toPlainText().contains(QStringLiteral("过滤条件:")));

    // The filter stays for the next search; a kind without the field drops it.
    search(form);
    // The search after the filter keeps it: the footer count is unchanged.
    EXPECT_EQ(footer(form), QStringLiteral("合计:%1条").arg(allDepartments));
    fillBuilder({{QStringLiteral("备注"), QStringLiteral("部分等于"), QStringLiteral("临期")}},
                QStringLiteral("并且"));
    form->findChild<QToolButton *>(QStringLiteral("ButFilter"))->click();
    settle();
    EXPECT_EQ(grid->FilterConditions().size(), 3);
    // The return-date kind has no f_bz column, so the 备注 condition is dropped while 部门|类型 stays.
    clickKind(form, KindReturnDate);
    EXPECT_EQ(grid->FilterConditions().size(), 1) << "部门|类型 stays, 备注 goes";
    search(form);
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join('|').toStdString();
    // The kept filter reaches the new kind's statement: the count is of tbddzx_thrq rows with
    // f_bmlx '2'.
    EXPECT_EQ(footer(form),
              QStringLiteral("合计:%1条").arg(count("select count(*) from tbddzx_thrq where f_bmlx='2'")));
    delete form.data();
}

TEST_F(QueryForms, PreviewAndPrintKeepTheTitlesWhiteAndTheTotalsChoice)
{
    QPointer<TFrmGBackSetBillSearch> form = openSearch();
    ASSERT_FALSE(form.isNull());
    TAdvDBGridEh *grid = form->Grid();
    // The grid titles are white on screen before any report is made.
    EXPECT_EQ(grid->TitleFontColor(), QColor(Qt::white));
    clickKind(form, KindReturnable);
    search(form);

    // The preview is modal; the titles are black for the report only.
    QColor during;
    QString window;
    focusOn(grid);
    // The callback runs while the preview is open, so it samples the title colour during the
    // report and records the class name of the modal.
    whenModalShows([&](QWidget *w) {
        during = grid->TitleFontColor();
        window = w ? QString::fromLatin1(w->metaObject()->className()) : QString();
    });
    press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(window, "ReportPreviewDialog");
    EXPECT_EQ(during, QColor(Qt::black));
    EXPECT_EQ(grid->TitleFontColor(), QColor(Qt::white));

    // 只打合计 from the print menu asks at once and stays chosen for Ctrl+P;
    // Cancel prints nothing.
    messages.setAnswer([](const QMessageBox &) { return QMessageBox::Cancel; });
    messages.texts.clear();
    form->MenuDyfs()->findChild<QAction *>(QStringLiteral("Msum"))->trigger();
    settle();
    EXPECT_TRUE(form->TotalsOnly());
    focusOn(grid);
    press(Qt::Key_P, Qt::ControlModifier);
    // Two prompts are expected: one when Msum is triggered and one for Ctrl+P. Cancel leaves
    // TotalsOnly set.
    EXPECT_EQ(messages.texts, (QStringList{"请准备好打印机，进行打印!", "请准备好打印机，进行打印!"}));
    EXPECT_EQ(messages.captions.value(0), "提示");
    EXPECT_TRUE(form->TotalsOnly());
    // MAll turns totals-only off again, and the titles are still white afterwards.
    form->MenuDyfs()->findChild<QAction *>(QStringLiteral("MAll"))->trigger();
    settle();
    EXPECT_FALSE(form->TotalsOnly());
    EXPECT_EQ(grid->TitleFontColor(), QColor(Qt::white));
    delete form.data();
}

// What 页面设置 chooses in a preview is kept per form and kind: the next
// preview of that report shows it, other kinds and the other form keep theirs.
TEST_F(QueryForms, PageSetupIsKeptPerFormAndKind)
{
    QPointer<TFrmGBackSetBillSearch> form = openSearch();
    ASSERT_FALSE(form.isNull());
    // The page layout of the report a preview (Ctrl+V) shows; with
    // `landscape`, 页面设置 chooses landscape there first.
    const auto preview = [&](bool landscape) {
        // The outer callback receives the preview. With `landscape`, it registers a second
        // callback for the page-setup dialog that pageSetup() opens, which clicks landscape and
        // accepts. The layout is read afterwards, so it reflects that choice.
        QPageLayout shown;
        focusOn(form->Grid());
        whenModalShows([&](QWidget *w) {
            auto *dialog = qobject_cast<ReportPreviewDialog *>(w);
            ASSERT_NE(dialog, nullptr);
            if (landscape) {
                whenModalShows([](QWidget *setup) {
                    ASSERT_NE(setup, nullptr);
                    auto *choice = setup->findChild<QRadioButton *>(QStringLiteral("landscape"));
                    ASSERT_NE(choice, nullptr);
                    choice->click();
                    qobject_cast<QDialog *>(setup)->accept();
                });
                dialog->pageSetup();
            }
            shown = dialog->report().pageLayout();
        });
        press(Qt::Key_V, Qt::ControlModifier);
        return shown.orientation();
    };
    clickKind(form, KindReturnable);
    search(form);
    EXPECT_EQ(preview(false), QPageLayout::Portrait);
    EXPECT_EQ(preview(true), QPageLayout::Landscape);
    // No setup this time, so Landscape can only come from the layout kept from the previous
    // preview.
    EXPECT_EQ(preview(false), QPageLayout::Landscape) << "the next preview keeps the page setup";
    clickKind(form, KindReturnDate);
    search(form);
    // The return-date kind starts from its own Portrait layout, and the returnable kind gets
    // Landscape back afterwards.
    EXPECT_EQ(preview(false), QPageLayout::Portrait) << "another kind has its own";
    clickKind(form, KindReturnable);
    search(form);
    EXPECT_EQ(preview(false), QPageLayout::Landscape);
    delete form.data();

    QPointer<TFrmGBackSetInfo> browser = openBrowser();
    ASSERT_FALSE(browser.isNull());
    form = nullptr;
    clickKind(browser, KindReturnable);
    search(browser);
    focusOn(browser->Grid());
    // browsed starts as Landscape so the check fails if no preview shows at all.
    QPageLayout::Orientation browsed = QPageLayout::Landscape;
    whenModalShows([&](QWidget *w) {
        if (auto *dialog = qobject_cast<ReportPreviewDialog *>(w))
            browsed = dialog->report().pageLayout().orientation();
    });
    press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(browsed, QPageLayout::Portrait) << "the browser keeps its own";
    delete browser.data();
}

// The host shows a form as a child of its window, the focus where it was: the
// form's keys act at once, without a click or a Tab into the form first.
TEST_F(QueryForms, FormKeysActAsSoonAsTheFormShows)
{
    // Both forms go through the same checks. Focus must already be inside the form, so F4 and F2
    // act without a click first.
    for (const bool browser : {false, true}) {
        QPointer<SettingsQueryForm> form = browser ? QPointer<SettingsQueryForm>(openBrowser())
                                                   : QPointer<SettingsQueryForm>(openSearch());
        ASSERT_FALSE(form.isNull());
        ASSERT_NE(focused(), nullptr) << "browser: " << browser;
        EXPECT_TRUE(form->isAncestorOf(focused())) << "browser: " << browser;
        press(Qt::Key_F4);
        EXPECT_TRUE(form->MemoCondition()->isVisible()) << "F4 at once, browser: " << browser;
        // An empty builder answer is set before F2, so the search runs with no condition.
        fillBuilder({}, QString());
        press(Qt::Key_F2);
        settle();
        EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join('|').toStdString();
        EXPECT_TRUE(form->IsLoaded()) << "F2 at once, browser: " << browser;
        delete form.data();
    }
}

// Dates typed into the pickers as they are shown or as eight digits are the
// dates meant; a text that names no day is refused with the form's message
// and stays as typed, never read as another day.
TEST_F(QueryForms, TypedDatesAreTheDatesMeantOrRefused)
{
    QPointer<TFrmGBackSetBillSearch> form = openSearch();
    ASSERT_FALSE(form.isNull());
    // edtrzrq_b is the start picker that the cases type into.
    QDateEdit *start = form->findChild<QDateEdit *>(QStringLiteral("edtrzrq_b"));
    ASSERT_NE(start, nullptr);
    const struct {
        const char *typed;
        QDate meant; // invalid: refused
        const char *shownAfter;
    } cases[] = {
        {"2005-05-01", QDate(2005, 5, 1), "2005-05-01"},
        {"20050602", QDate(2005, 6, 2), "2005-06-02"},
        {"2005-4-3", QDate(2005, 4, 3), "2005-04-03"},
        {"2005-02-30", QDate(), "2005-02-30"},
        {"20051341", QDate(), "20051341"},
        {"2005-06-31", QDate(), "2005-06-31"},
    };
    for (const auto &c : cases) {
        messages.texts.clear();
        messages.captions.clear();
        // The count is taken per case, so each case checks only the statements it caused.
        const int sentBefore = statementsSent();
        focusOn(start);
        type(QString::fromLatin1(c.typed));
        focusOn(form->Grid());
        EXPECT_EQ(start->text(), QString::fromLatin1(c.shownAfter)) << c.typed;
        // A builder answer is prepared only for a valid text; a refused text must stop the search
        // before the builder.
        if (c.meant.isValid())
            fillBuilder({}, QString());
        press(Qt::Key_F2);
        settle();
        if (c.meant.isValid()) {
            EXPECT_TRUE(messages.texts.isEmpty()) << c.typed << ": " << messages.texts.join('|').toStdString();
            EXPECT_EQ(start->date(), c.meant) << c.typed;
            EXPECT_EQ(form->StartDateText(), c.meant.toString(QStringLiteral("yyyy-MM-dd"))) << c.typed;
            // The typed start date must reach the SQL as zb.f_zdrq>='yyyyMMdd'.
            EXPECT_TRUE(sqlLog().contains(QStringLiteral("zb.f_zdrq>='%1'").arg(c.meant.toString(QStringLiteral("yyyyMMdd")))))
                << c.typed;
            EXPECT_EQ(statementsSent(), sentBefore + 1) << c.typed;
        } else {
            EXPECT_EQ(messages.texts, QStringList{QStringLiteral("录入的数据有误!")}) << c.typed;
            EXPECT_EQ(messages.captions, QStringList{QStringLiteral("错误")}) << c.typed;
            // For a refused text, no statement is sent and the picker keeps the text exactly as
            // typed.
            EXPECT_EQ(statementsSent(), sentBefore) << c.typed << ": nothing searched";
            EXPECT_EQ(start->text(), QString::fromLatin1(c.shownAfter)) << c.typed << ": the text stays as typed";
        }
    }
    delete form.data();
}

// The statements both forms send, from a recording data service.
class SentStatements : public ::testing::Test {
protected:
    SentStatements()
    {
        const QList<FieldDef> fields = {{QStringLiteral("f_Csmc"), FieldType::Text, 40},
                                        {QStringLiteral("f_csz"), FieldType::Text, 255}};
        // Four queued answers give every form opened in a test the same qyny and dwlx values. dwlx
        // '00' lets the bill search open without the refusal seen with '01'.
        for (int i = 0; i < 4; ++i)
            service.queue(HalvaneMIS_TLB::DISPID_GetSystemParameters,
                          {true, DataPacket::make(fields, {{"qyny", "200401"}, {"dwlx", "00"}}), false});
        service.databaseType = QStringLiteral("SQLITE");
        host.resize(900, 600);
    }
    // releaseHostContext runs after each test, once the forms have been opened against the host.
    ~SentStatements() override { releaseHostContext(); }

    template <class Form>
    Form *open(const FormFactory &factory)
    {
        const QByteArray code = QByteArray(1, 3) + "001";
        return static_cast<Form *>(OpenModuleForm(factory, reinterpret_cast<std::intptr_t>(&host), &host,
                                                  reinterpret_cast<const unsigned char *>(code.constData()), &host,
                                                  &service));
    }

    // value() gives an empty string when nothing was sent, instead of indexing out of range.
    QString lastQuery() const { return service.queries().value(service.queries().size() - 1); }

    RecordingDataService service;
    QWidget host;
    ModalWatcher messages;
};

TEST_F(SentStatements, AreTheKindsStatementsWithTheCondition)
{
    const QList<BuilderExpression> example = {{QStringLiteral("商品|编码"), QStringLiteral("等于"), QStringLiteral("6901")},
                                              {QStringLiteral("商品|名称"), QStringLiteral("部分等于"), QStringLiteral("奶")}};
    // The two builder expressions must become exactly this text, with 部分等于 written as LIKE '%奶%'.
    const QString exampleCondition = QStringLiteral("( f_spbm = '6901' ) And ( f_spmc LIKE '%奶%' )");

    std::unique_ptr<TFrmGBackSetBillSearch> search(open<TFrmGBackSetBillSearch>(CreateBillSearchForm));
    search->StartDateEdit()->setDate(QDate(2004, 12, 20));
    search->EndDateEdit()->setDate(QDate(2005, 2, 3));
    std::unique_ptr<TFrmGBackSetInfo> browser(open<TFrmGBackSetInfo>(CreateInfoForm));
    ASSERT_TRUE(messages.texts.isEmpty()) << messages.texts.join('|').toStdString();
    // Each kind is tried on both forms. For KindReturnDate, `goods` is false, so the search
    // without a condition runs twice and the example condition is never tried.
    for (int kind = 0; kind < kKindCount; ++kind) {
        for (SettingsQueryForm *form : {static_cast<SettingsQueryForm *>(search.get()),
                                        static_cast<SettingsQueryForm *>(browser.get())}) {
            form->KindButton(kind)->setChecked(true);
            // Clears the conditions so a previous kind's condition does not carry into this one.
            form->Grid()->SetQueryConditions({});
            const bool goods = kind != KindReturnDate;
            for (const bool withCondition : {false, goods}) {
                fillBuilder(withCondition ? example : QList<BuilderExpression>{}, QStringLiteral("并且"));
                form->btnSearchClick();
                const QString condition = withCondition ? exampleCondition : QString();
                const QString expected = form == search.get()
                    ? BillSearchStatement(kind, "20041220", "20050203", condition, SearchShape::Indexed)
                    : BrowserFinal(WrapWithCondition(BrowserBase(kind), condition));
                EXPECT_EQ(lastQuery(), expected) << kind << withCondition;
            }
        }
    }
    // Three month copies for December to February, the condition in each.
    EXPECT_EQ(lastQuery().count(QStringLiteral(" Union All ")), 0) << "the browser has no months";
    const QStringList sent = service.queries();
    // The last statement naming tb200412 is found from the end of the log. December 2004 to
    // February 2005 gives three month copies, in month order.
    const QString lastSearch = *std::find_if(sent.rbegin(), sent.rend(),
                                             [](const QString &s) { return s.contains(QStringLiteral("tb200412")); });
    EXPECT_EQ(lastSearch.count(QStringLiteral(" Union All ")), 2);
    EXPECT_TRUE(lastSearch.indexOf(QStringLiteral("tb200412")) < lastSearch.indexOf(QStringLiteral("tb200501")));
    EXPECT_TRUE(lastSearch.indexOf(QStringLiteral("tb200501")) < lastSearch.indexOf(QStringLiteral("tb200502")));

    // A failing service shows its messages; the rows shown before remain.
    service.queueQueryError({QStringLiteral("no such table: tb200412_ddzx_thszdcb")});
    fillBuilder({}, QString());
    search->btnSearchClick();
    EXPECT_TRUE(messages.texts.value(0).contains(QStringLiteral("no such table: tb200412_ddzx_thszdcb")));
    EXPECT_EQ(messages.captions.value(0), QStringLiteral("错误"));
}

// 打印日期 and 打印时间 are read when the report is made, not when the form opened.
TEST_F(SentStatements, TheReportPrintsTheDateAndTimeOfItsMaking)
{
    service.date = QStringLiteral("20050706");
    service.dateTime = QStringLiteral("2005070609:15:00");
    std::unique_ptr<TFrmGBackSetInfo> browser(open<TFrmGBackSetInfo>(CreateInfoForm));
    ASSERT_TRUE(messages.texts.isEmpty()) << messages.texts.join('|').toStdString();
    fillBuilder({}, QString());
    browser->btnSearchClick();

    // Each preview re-reads date and dateTime from the service. The second pair crosses midnight
    // into a new date, so a value read when the form opened would fail.
    for (const auto &[date, dateTime] : {std::pair{"20050706", "2005070609:16:00"}, std::pair{"20050707", "2005070700:01:30"}}) {
        service.date = QString::fromLatin1(date);
        service.dateTime = QString::fromLatin1(dateTime);
        ReportVariables printed;
        whenModalShows([&](QWidget *w) {
            if (auto *preview = qobject_cast<ReportPreviewDialog *>(w))
                printed = preview->report().variables();
        });
        browser->btnPreviewClick();
        EXPECT_EQ(printed.date, service.date);
        // The time is taken from dateTime through TimeOfDateTime, the same rule tested in the
        // report tests.
        EXPECT_EQ(printed.time, TimeOfDateTime(service.dateTime));
    }
}

} // namespace
