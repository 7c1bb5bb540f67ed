// A corpus of hostile texts (quotes, comments, statement ends, backslashes,
// wildcards, NUL and control characters, long texts, mixed scripts, bytes
// that are not UTF-8) through every entry point that puts typed or imported
// text into a statement: the lookups, the entry form's header edits, grid
// cells and remark, the load by supplier, the condition builder of the
// queries and the imported cells. On the run's engine (SQLite, or PostgreSQL
// when the run asks for it): no statement changes its shape, the engine
// reports no error, a search finds exactly the rows its text means, nothing
// in the database changes but what was saved, a saved text reads back as
// typed, and a text that cannot be stored is refused with a message before
// anything is sent. (test_HostileStatements.cpp checks the statements the
// builders make of the corpus without an engine, once per build.)
#include "EntryFakes.h"
#include "EntryFormDriver.h"
#include "HostileChecks.h"
#include "HostileCorpus.h"
#include "HostileSql.h"
#include "HostileTap.h"
#include "../ui/ModalHelper.h"

#include "common/GbkText.h"
#include "common/SqlText.h"
#include "common/global.h"
#include "entry/BillSaver.h"
#include "entry/BillStatements.h"
#include "entry/EntryBill.h"
#include "entry/EntryPage.h"
#include "entry/ImportReferences.h"
#include "entry/PageColumns.h"
#include "entry/ReturnSettings.h"
#include "entry/SupplierLoad.h"
#include "entry/WorkbookImport.h"
#include "lookup/LookupEngine.h"
#include "lookup/LookupLayout.h"
#include "lookup/UnitQuernClass.h"
#include "queries/QueryStatements.h"
#include "queries/UnitGBacksetInfo.h"
#include "support/RecordingDataService.h"
#include "ui/AdvDBEh.h"
#include "ui/QueryConditions.h"
#include "workbook/WorkbookSheet.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <memory>

using namespace HostileChecks;

namespace {

// ---------------------------------------------------------------------------
// The database as the test sees it, apart from the module

using Snapshot = QMap<QString, QStringList>;

// Every row of every table, as text, sorted per table.
Snapshot TakeSnapshot(const TestDatabase &database)
{
    // Reads the tables directly, apart from the module, so a change the module makes is seen
    // however it was made.
    Snapshot snapshot;
    const QSqlDatabase db = database.connection();
    for (const QString &table : database.tables()) {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        EXPECT_TRUE(query.exec(QStringLiteral("select * from ") + table)) << query.lastError().text().toStdString();
        QStringList rows;
        while (query.next()) {
            QStringList values;
            // Each value becomes text and a null becomes "<null>". The values are joined with
            // U+001F, so a null and the text "<null>" are the only values that could collide.
            for (int i = 0; i < query.record().count(); ++i)
                values << (query.value(i).isNull() ? QStringLiteral("<null>") : query.value(i).toString());
            rows << values.join(QChar(0x1f));
        }
        // Sorting each table's rows makes the snapshot independent of read order, and Changes'
        // merge below needs it.
        rows.sort();
        snapshot.insert(table, rows);
    }
    return snapshot;
}

// Rows added and removed per table between two snapshots, for the tables that changed.
QMap<QString, QPair<int, int>> Changes(const Snapshot &before, const Snapshot &after)
{
    // A merge walk over the two sorted lists that counts duplicate rows as separate rows. For
    // example, before [a,b,b] and after [b,c]: a is removed, b matches b, the second b is removed
    // and c is added, giving +1 -2.
    QMap<QString, QPair<int, int>> changes;
    // Tables found in only one snapshot are compared against an empty list, because value()
    // returns an empty list for a missing key.
    QStringList tables = before.keys() + after.keys();
    tables.removeDuplicates();
    for (const QString &table : tables) {
        const QStringList a = before.value(table), b = after.value(table);
        int added = 0, removed = 0;
        qsizetype i = 0, j = 0;
        while (i < a.size() || j < b.size()) {
            // A row that sorts lower in the old list, or is left over after the new list ends, is
            // counted as removed.
            if (j >= b.size() || (i < a.size() && a.at(i) < b.at(j))) {
                ++removed;
                ++i;
            } else if (i >= a.size() || b.at(j) < a.at(i)) {
                ++added;
                ++j;
            } else {
                ++i;
                ++j;
            }
        }
        // Only tables with a change are kept, so an empty result means the database did not
        // change.
        if (added || removed)
            changes.insert(table, {added, removed});
    }
    return changes;
}

std::string ChangesText(const QMap<QString, QPair<int, int>> &changes)
{
    QStringList lines;
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        lines << QStringLiteral("%1 +%2 -%3").arg(it.key()).arg(it.value().first).arg(it.value().second);
    return lines.join(QStringLiteral(", ")).toStdString();
}

// The rows of a query on the test's own connection, each as its values.
QList<QVariantList> Select(const TestDatabase &database, const QString &sql)
{
    // Runs on the test's own connection, not the module's service. A failing statement is
    // reported, and the rows read up to that point are returned.
    QSqlQuery query(database.connection());
    query.setForwardOnly(true);
    EXPECT_TRUE(query.exec(sql)) << sql.toStdString() << ": " << query.lastError().text().toStdString();
    QList<QVariantList> rows;
    while (query.next()) {
        QVariantList values;
        for (int i = 0; i < query.record().count(); ++i)
            values << query.value(i);
        rows << values;
    }
    return rows;
}

// Maps each row's first column to its second. When two rows share a key, the later row replaces
// the earlier.
QHash<QString, QString> SelectPairs(const TestDatabase &database, const QString &sql)
{
    QHash<QString, QString> pairs;
    for (const QVariantList &row : Select(database, sql))
        pairs.insert(row.value(0).toString(), row.value(1).toString());
    return pairs;
}

} // namespace

// ===========================================================================
// On the run's engine: the widget-free entry points over the data service

namespace {

// Texts stored beforehand, apart from the module, for the searches to find.
struct Markers {
    // TargetCount sizes the per-target arrays, and the Target order matches byTarget and the byte
    // limits in SetUpTestSuite.
    enum Target { Department, Class, Goods, TargetCount };
    QHash<QString, QString> byName[TargetCount]; // text -> the code of the row named by it
    QSet<QString> byCode[TargetCount];           // texts that are codes of a row
    QSet<QString> suppliers;                     // texts that are supplier codes (of goods 10010001)
    QStringList remarks;                         // remarks of centre 0102, live and in bill 0000000000
};

// A text is stored only when SqlAcceptable takes it and its GbkLength is within the column's
// bytes.
bool Fits(const QString &text, int bytes)
{
    return SqlAcceptable(text) && GbkLength(text) <= bytes;
}

// A code marker: a short, trimmed text not yet a code.
bool FitsAsCode(const QString &text, int bytes, const QSet<QString> &taken)
{
    // A code marker must be non-empty, have no blanks at either end, fit the column and not
    // already be a code, so that it is never a duplicate key.
    return !text.isEmpty() && text == text.trimmed() && Fits(text, bytes) && !taken.contains(text);
}

} // namespace

class HostileEngine : public ::testing::Test {
protected:
    // Runs once for the whole suite. Without an engine it returns early and leaves harness empty,
    // and SetUp then skips each test before asserting that harness exists.
    static void SetUpTestSuite()
    {
        if (!TestEngineUnavailable().isEmpty())
            return;
        harness = std::make_unique<DemoFormHarness>();
        const TestDatabase &database = harness->database;
        QSqlDatabase db = database.connection();
        // The demo's leaf goods (f_mj=1) in code order. The tests use them by index: markers from
        // 0, typed remarks from 600, imported remarks from 1200.
        for (const QVariantList &row : Select(database, QStringLiteral("select f_spbm from tbspda where f_mj=1 order by f_spbm")))
            goods << row.value(0).toString();
        // The codes already in use per target, so that no marker repeats one.
        QSet<QString> taken[Markers::TargetCount];
        for (const QVariantList &row : Select(database, QStringLiteral("select f_bmbm from tbbmda")))
            taken[Markers::Department] << row.value(0).toString();
        for (const QVariantList &row : Select(database, QStringLiteral("select f_bmflbm from tbbmflda")))
            taken[Markers::Class] << row.value(0).toString();
        for (const QVariantList &row : Select(database, QStringLiteral("select f_spbm from tbspda")))
            taken[Markers::Goods] << row.value(0).toString();
        QSet<QString> suppliers;
        for (const QVariantList &row : Select(database, QStringLiteral("select f_gysbm from tbgysdz")))
            suppliers << row.value(0).toString();

        // The goods lookup lists no stock column (one query per goods item
        // listed, with no typed text in it), and the centres the tests save
        // for start without settings, so that every row saved is an addition.
        QSqlQuery setup(db);
        // Stock lookup off, and no returnable or return-date settings for the centres the tests
        // save to. Each row saved later is then an addition, which the change counts rely on.
        for (const char *sql : {"update tbSysMsg set f_csz='0' where f_Csmc='lxckkc'",
                                "delete from tbddzx_thsp where f_dcbm in ('0101','0102')",
                                "delete from tbddzx_thrq where f_dcbm='0101'"})
            ASSERT_TRUE(setup.exec(QLatin1String(sql))) << setup.lastError().text().toStdString();

        // The markers, bound as parameters: the module's quoting plays no part in them.
        ASSERT_TRUE(db.transaction());
        // Every marker is inserted as a bound parameter, inside one transaction that is committed
        // at the end.
        QSqlQuery department(db), departmentClass(db), goodsRow(db), supplier(db), live(db), line(db), bill(db);
        // A department whose code or name is the marker, of type '01' at level 1.
        department.prepare(QStringLiteral("insert into tbbmda (f_bmbm,f_bmmc,f_bmlx,f_jb,f_mj,f_pszq,f_kzbz,f_bmflbm) "
                                          "values (?,?,'01',1,1,0,'0','')"));
        departmentClass.prepare(QStringLiteral("insert into tbbmflda (f_bmflbm,f_bmflmc,f_jb,f_mj) values (?,?,1,1)"));
        goodsRow.prepare(QStringLiteral("insert into tbspda (f_spbm,f_spmc,f_jb,f_mj) values (?,?,1,1)"));
        supplier.prepare(QStringLiteral("insert into tbgysdz (f_gysbm,f_spbm) values (?,'10010001')"));
        // A live setting of centre 0102 for one goods item, with the marker as its remark.
        live.prepare(QStringLiteral("insert into tbddzx_thsp (f_dcbm,f_bmlx,f_bmbm,f_spbm,f_qsrq,f_jsrq,f_bz) "
                                    "values ('0102','2','',?,'20050706','20050731',?)"));
        // A line of bill 0000000000 of centre 0102, with its line number, goods item and remark
        // bound.
        line.prepare(QStringLiteral("insert into tb200507_ddzx_thszdcb (f_djh,f_dnxh,f_czlx,f_dcbm,f_bmlx,f_bmbm,f_spbm,"
                                    "f_qsrq,f_jsrq,f_bz,f_thrq) values ('0000000000',?,'0','0102','2','',?,'20050706',"
                                    "'20050731',?,'')"));
        // Binds the values by position, then runs the statement. A failure is reported with the
        // first value made printable, and the remaining markers still go in.
        const auto run = [](QSqlQuery &query, const QVariantList &values) {
            for (int i = 0; i < values.size(); ++i)
                query.bindValue(i, values.at(i));
            EXPECT_TRUE(query.exec()) << query.lastError().text().toStdString() << " "
                                      << Printable(values.value(0).toString()).toStdString();
        };
        // The bill's master row, which the marker lines above belong to.
        ASSERT_TRUE(bill.exec(QStringLiteral("insert into tb200507_ddzx_thszdzb (f_zdrq,f_djh,f_zdrbm,f_zdrmc,f_thlb) "
                                             "values ('20050706','0000000000','001','标记','1')")));
        QSqlQuery *const byTarget[] = {&department, &departmentClass, &goodsRow};
        // Column sizes in bytes: names 40, 40 and 60, codes 12, 12 and 15, per target.
        const int nameBytes[] = {40, 40, 60};
        const int codeBytes[] = {12, 12, 15};
        int n = 0;
        for (const HostileText &t : DistinctCorpus()) {
            // A fresh code per text, padded to four digits: the twelfth text gets HN0012.
            const QString code = QStringLiteral("HN%1").arg(++n, 4, 10, QLatin1Char('0'));
            for (int target = 0; target < Markers::TargetCount; ++target) {
                // The text as a name under the HN code. An empty text gets no name marker.
                if (!t.text.isEmpty() && Fits(t.text, nameBytes[target])) {
                    run(*byTarget[target], {code, t.text});
                    markers.byName[target].insert(t.text, code);
                }
                // The text as the code itself, under a fixed name, when it fits as a code.
                if (FitsAsCode(t.text, codeBytes[target], taken[target])) {
                    run(*byTarget[target], {t.text, QStringLiteral("代码标记")});
                    markers.byCode[target].insert(t.text);
                }
            }
            // The supplier load treats ',' and '|' as separators, so a text holding either could
            // not name a single supplier. Such a text is not stored as a supplier code.
            if (FitsAsCode(t.text, 12, suppliers) && !t.text.contains(QLatin1Char(',')) && !t.text.contains(QLatin1Char('|'))) {
                run(supplier, {t.text});
                markers.suppliers.insert(t.text);
            }
            // Each remark marker gets the next leaf goods item, so the live key stays unique. Its
            // line number is the count of remarks after it is added, which starts at 1.
            if (Fits(t.text, 100)) {
                const QString goodsCode = goods.at(markers.remarks.size());
                markers.remarks << t.text;
                run(live, {goodsCode, t.text});
                run(line, {int(markers.remarks.size()), goodsCode, t.text});
            }
        }
        ASSERT_TRUE(db.commit());
    }
    // Frees the harness when the last test of the suite is done.
    static void TearDownTestSuite() { harness.reset(); }

    // Every test goes through a tap over the harness's service. The tap records what is sent and
    // what the engine refuses; Over sets tap.
    void SetUp() override
    {
        SKIP_WITHOUT_TEST_ENGINE();
        ASSERT_TRUE(harness);
        client = HostileTap::Over(harness->client.service(), &tap);
        databaseType = client.GetDatabaseType();
        // The service must report the engine the run was asked for, since the case folding and the
        // expected statement kinds depend on it.
        ASSERT_EQ(databaseType, OnPostgres() ? QStringLiteral("POSTGRESQL") : QStringLiteral("SQLITE"));
    }

    static const TestDatabase &database() { return harness->database; }
    // SQLite's LIKE ignores the case of ASCII letters, PostgreSQL's does not.
    static bool foldsCase() { return !OnPostgres(); }

    // Every statement sent since the tap was cleared: one closed statement,
    // and the service answered it.
    void checkSent(Findings &f, const QString &where, const QSet<QString> &kinds = {}) const
    {
        for (const QString &failure : tap->failures())
            f.add(where, QStringLiteral("the engine refused: ") + Printable(failure, 300));
        for (const QString &statement : tap->statements()) {
            if (const QString problem = Problem(statement); !problem.isEmpty())
                f.add(where, QStringLiteral("not one closed statement (%1): %2").arg(problem, Printable(statement, 300)));
            else if (!kinds.isEmpty() && !kinds.contains(Kind(statement)))
                f.add(where, QStringLiteral("a statement of no known kind: ") + Printable(statement, 300));
        }
    }

    // Shared by every test in the suite. Saves made by one test stay in the database for the next,
    // so each test takes its own snapshot before it starts.
    static inline std::unique_ptr<DemoFormHarness> harness;
    static inline QStringList goods; // the demo's goods items, in code order
    static inline Markers markers;

    HostileTap *tap = nullptr;
    DataServiceClient client;
    QString databaseType;
};

TEST_F(HostileEngine, BackslashesArePlainInLiteralsAndInSearches)
{
    // The module's quoting doubles single quotes only; PostgreSQL must read a
    // backslash in a literal as itself.
    ClientDataSet rows;
    // The literal holds a backslash before a quote. Doubling the quote alone must make it read
    // back unchanged on both engines.
    ASSERT_TRUE(client.QueryData(QStringLiteral("select ") + SqlQuote(QStringLiteral("\\'")) + QStringLiteral(" t"), rows));
    EXPECT_EQ(rows.asString(1, QStringLiteral("t")), QStringLiteral("\\'"));
    if (OnPostgres()) {
        // On PostgreSQL, this read-back holds only with standard_conforming_strings on.
        ASSERT_TRUE(client.QueryData(QStringLiteral("select current_setting('standard_conforming_strings') s"), rows));
        EXPECT_EQ(rows.asString(1, QStringLiteral("s")), QStringLiteral("on"));
    }
    // PostgreSQL's LIKE takes a backslash as an escape of its own unless the
    // statement names one: a bare pattern misses the text it was typed from
    // there, the searches' escaped pattern finds it on every engine.
    const auto matches = [&](const QString &value, const QString &pattern) {
        ClientDataSet m;
        EXPECT_TRUE(client.QueryData(QStringLiteral("select case when ") + SqlQuote(value) + QStringLiteral(" like ") + pattern
                                         + QStringLiteral(" then 1 else 0 end m"),
                                     m));
        return m.asInteger(1, QStringLiteral("m")) == 1;
    };
    for (const QString &typed : {QStringLiteral("a\\b"), QStringLiteral("a\\"), QStringLiteral("\\%"), QStringLiteral("\\\\")}) {
        SCOPED_TRACE(typed.toStdString());
        // Only texts with one backslash and no percent sign are tried. For "a\b", the pattern
        // '%a\b%' matches on SQLite but misses on PostgreSQL, which reads \b as b.
        if (!typed.contains(QLatin1Char('%')) && typed.count(QLatin1Char('\\')) == 1) {
            EXPECT_EQ(matches(typed, QStringLiteral("'%") + SqlEscape(typed) + QStringLiteral("%'")), !OnPostgres());
        }
        // The escaped pattern with its escape clause must match the text on every engine, whether
        // alone or between other characters.
        const QString escaped = QStringLiteral("'%") + SqlLikeEscape(typed) + QStringLiteral("%'") + SqlLikeEscapeClause(typed);
        EXPECT_TRUE(matches(typed, escaped));
        EXPECT_TRUE(matches(QStringLiteral("x") + typed + QStringLiteral("y"), escaped));
        // With the backslashes removed, "a\b" becomes "ab", which the pattern must not match: the
        // backslash is searched for as a character and not dropped.
        EXPECT_FALSE(matches(QString(typed).remove(QLatin1Char('\\')), escaped));
    }
}

TEST_F(HostileEngine, LookupsFindOnlyTheRowsTheirTextMeans)
{
    // The kinds of statement a lookup may send in this dialect; anything else is reported.
    const QSet<QString> kinds = LookupStatementKinds(DbDialect::fromName(databaseType));
    // Searches must leave the database unchanged, and the snapshot before and after shows it.
    const Snapshot before = TakeSnapshot(database());
    RecordingView view;
    LookupEngine engine(client, databaseType, view);
    // Kind 0 searches by code and kind 1 by name. The centre kinds 4 and 5 list another department
    // type, so the '01' markers are not looked for there.
    const struct {
        const char *name;
        int kind;
        Markers::Target target;
        bool byName;
        bool markersListed; // the markers are of a department type this kind lists
    } cases[] = {
        {"department by code", 0, Markers::Department, false, true},
        {"department by name", 1, Markers::Department, true, true},
        {"centre by code", 4, Markers::Department, false, false},
        {"centre by name", 5, Markers::Department, true, false},
        {"class by code", 0, Markers::Class, false, true},
        {"class by name", 1, Markers::Class, true, true},
        {"goods by code", 0, Markers::Goods, false, true},
        {"goods by name", 1, Markers::Goods, true, true},
    };
    Findings f;
    for (const HostileText &t : DistinctCorpus()) {
        for (const auto &c : cases) {
            const QString where = QLatin1String(c.name) + QLatin1Char(' ') + t.label;
            // View and tap are cleared per case, so each case is judged only on what it caused.
            view.clear();
            tap->sent.clear();
            LookupOutcome outcome = LookupOutcome::Failed;
            QStringList codes, names;
            // The records the lookup writes into, as long as it runs.
            DepartmentChoice department;
            DepartmentClassChoice departmentClass;
            GoodsChoice goodsChoice;
            if (c.target == Markers::Department) {
                outcome = engine.startDepartment(c.kind, department, t.text, QStringLiteral("0"));
                codes << department.bmbm;
                names << department.bmmc;
            } else if (c.target == Markers::Class) {
                outcome = engine.startDepartmentClass(c.kind, departmentClass, t.text);
                codes << departmentClass.bmflbm;
                names << departmentClass.bmflmc;
            } else {
                outcome = engine.startGoods(c.kind, goodsChoice, t.text);
                codes << goodsChoice.spbm;
                names << goodsChoice.spmc;
            }
            // Only a completed lookup's choice counts as found. A listing is read from the view's
            // rows instead, with column 0 as the code and column 1 as the name.
            if (outcome != LookupOutcome::Completed) {
                codes.clear();
                names.clear();
            }
            if (outcome == LookupOutcome::Listing)
                for (const QStringList &row : std::as_const(view.rows)) {
                    codes << row.value(0);
                    names << row.value(1);
                }
            // A text SqlAcceptable refuses must fail with exactly one kLookupRefusal and send
            // nothing.
            if (!SqlAcceptable(t.text)) {
                if (outcome != LookupOutcome::Failed || view.errors != QStringList{kLookupRefusal} || !tap->sent.isEmpty())
                    f.add(where, QStringLiteral("not refused before anything was sent"));
                continue;
            }
            if (!view.errors.isEmpty())
                f.add(where, QStringLiteral("a message: ") + view.errors.join(QLatin1Char('|')));
            checkSent(f, where, kinds);
            // A name search looks for the text anywhere, and a code search for codes that begin
            // with it. For "ab" that is "%ab%" against "ab%", matched with the engine's case
            // folding.
            const QString pattern = c.byName ? QLatin1Char('%') + t.text + QLatin1Char('%') : t.text + QLatin1Char('%');
            const QStringList &values = c.byName ? names : codes;
            for (const QString &value : values)
                if (!Like(value, pattern, foldsCase()))
                    f.add(where, QStringLiteral("found %1, which the text does not match").arg(Printable(value)));
            // The marker stored for this text, when there is one and this kind lists its type. A
            // name marker gives the HN code; a code marker gives the text itself.
            const QString marker = !c.markersListed ? QString()
                                   : c.byName       ? markers.byName[c.target].value(t.text)
                                   : markers.byCode[c.target].contains(t.text) ? t.text
                                                                                : QString();
            // The marker's absence counts only when fewer rows came back than kNameSearchRows,
            // because a full list may stop before it.
            if (!marker.isEmpty() && codes.size() < LookupStatements::kNameSearchRows && !codes.contains(marker))
                f.add(where, QStringLiteral("did not find the row it names (%1)").arg(Printable(marker)));
            // Taking the first row re-reads it by its code (a stored text now),
            // or lists its children.
            if (outcome == LookupOutcome::Listing && !view.rows.isEmpty()) {
                // Taking the first listed row sends its own statements, and these are checked
                // separately.
                tap->sent.clear();
                engine.enter(view.rows.first());
                if (!view.errors.isEmpty())
                    f.add(where, QStringLiteral("a message on taking a row: ") + view.errors.join(QLatin1Char('|')));
                checkSent(f, where + QStringLiteral(" (taking a row)"), kinds);
                // A list still open after the row was taken is closed, so the next case starts
                // with no list.
                if (view.isListShown())
                    engine.escape();
            }
        }
    }
    EXPECT_NO_FINDINGS(f);
    const auto changes = Changes(before, TakeSnapshot(database()));
    EXPECT_TRUE(changes.isEmpty()) << "searches changed the database: " << ChangesText(changes);
}

TEST_F(HostileEngine, SupplierListsLoadTheGoodsOfTheSuppliersTyped)
{
    const DbDialect dialect = DbDialect::fromName(databaseType);
    // Every supplier and goods pair, read directly, from which the expected load is worked out.
    const QList<QVariantList> supplierGoods = Select(database(), QStringLiteral("select f_gysbm,f_spbm from tbgysdz"));
    const Snapshot before = TakeSnapshot(database());
    // Apart from the supplier statement, the load may only send this query for the keys in force
    // of centre 0101.
    const QString liveKeys = BillStatements::LiveKeysQuery(KindNonReturnable, QStringLiteral("0101"));
    Findings f;
    for (const HostileText &t : DistinctCorpus()) {
        FakeFeedback feedback;
        const auto pageMade = MakeEntryPage(KindNonReturnable, feedback);
        EntryPage &page = *pageMade;
        PageGrid grid(page);
        // The grid has room for every supplier pair plus four rows.
        grid.setRowCount(2 + int(supplierGoods.size()) + 2);
        page.dcCode = QStringLiteral("0101");
        tap->sent.clear();
        const SupplierLoadResult result = LoadGoodsBySupplier(page, client, dialect, t.text);
        const QString typed = t.text.trimmed();
        // A blank list, a list that starts with a separator, or an unacceptable text gives no
        // condition. The load must not start and must send nothing.
        if (typed.isEmpty() || typed.startsWith(QLatin1Char(',')) || typed.startsWith(QLatin1Char('|')) || !SqlAcceptable(typed)) {
            if (result.outcome != SupplierLoadResult::Outcome::NotStarted || !tap->sent.isEmpty())
                f.add(t.label, QStringLiteral("a list that gives no condition was sent"));
            continue;
        }
        if (result.outcome != SupplierLoadResult::Outcome::Loaded)
            f.add(t.label, QStringLiteral("not loaded"));
        checkSent(f, t.label);
        // The one supplier statement the load may send, built from the trimmed text.
        const QString expected = SupplierGoodsStatement(*SupplierCondition(typed, QStringLiteral("f_gysbm"), dialect));
        for (const QString &statement : tap->statements())
            if (statement != expected && statement != liveKeys)
                f.add(t.label, QStringLiteral("an unexpected statement: ") + Printable(statement, 200));
        // A single code: the goods of every supplier whose code begins with it.
        if (!typed.contains(QLatin1Char(',')) && !typed.contains(QLatin1Char('|'))) {
            // The goods of every supplier whose code begins with the text, compared as sorted
            // lists with the goods loaded onto the page.
            QStringList wanted, loaded;
            for (const QVariantList &row : supplierGoods)
                if (row.value(0).toString().startsWith(typed))
                    wanted << row.value(1).toString();
            // Records are numbered from 1.
            for (int rec = 1; rec <= page.records().recordCount(); ++rec)
                loaded << page.records().asString(rec, "f_spbm");
            wanted.sort();
            loaded.sort();
            if (loaded != wanted)
                f.add(t.label, QStringLiteral("loaded %1 goods, the suppliers deliver %2").arg(loaded.size()).arg(wanted.size()));
            // A supplier marker must bring in goods 10010001, to which it was tied.
            if (markers.suppliers.contains(typed) && !loaded.contains(QStringLiteral("10010001")))
                f.add(t.label, QStringLiteral("missed the goods of the supplier it names"));
        }
    }
    EXPECT_NO_FINDINGS(f);
    const auto changes = Changes(before, TakeSnapshot(database()));
    EXPECT_TRUE(changes.isEmpty()) << "loading changed the database: " << ChangesText(changes);
}

TEST_F(HostileEngine, EditTypesFindOnlyTheSettingsInForce)
{
    // The keys in force, as the database holds them.
    QSet<QString> nothsp, thsp, thrq;
    // The keys are joined with U+001F, so parts cannot run together: ("ab","c") and ("a","bc")
    // give different keys.
    for (const QVariantList &r : Select(database(), QStringLiteral("select f_dcbm,f_spbm from tbddzx_nothsp")))
        nothsp << r.value(0).toString() + QChar(0x1f) + r.value(1).toString();
    for (const QVariantList &r : Select(database(), QStringLiteral("select f_dcbm,f_bmlx,f_bmbm,f_spbm from tbddzx_thsp")))
        thsp << QStringList{r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString()}.join(QChar(0x1f));
    for (const QVariantList &r : Select(database(), QStringLiteral("select f_dcbm,f_bmlx,f_bmbm from tbddzx_thrq")))
        thrq << QStringList{r.value(0).toString(), r.value(1).toString(), r.value(2).toString()}.join(QChar(0x1f));
    const auto key = [](const QStringList &parts) { return parts.join(QChar(0x1f)); };
    // A key in force makes the row a modification; otherwise the row is an addition.
    const auto editType = [](bool inForce) { return inForce ? kEditModify : kEditAdd; };
    Findings f;
    // Codes reach the edit types from a lookup or a checked import row, which a NUL never passes.
    for (const HostileText &t : DistinctCorpus()) {
        // Texts SqlAcceptable refuses are skipped.
        if (!SqlAcceptable(t.text))
            continue;
        FakeFeedback feedback;
        const auto pageMade = MakeEntryPage(KindReturnable, feedback);
        EntryPage &page = *pageMade;
        PageGrid grid(page);
        // With a service set, the edit-type lookups query the database.
        page.service = &client;
        tap->sent.clear();
        page.dcCode = QStringLiteral("0101");
        // The text serves as the goods item, as department and goods, and as the department. Then,
        // with the centre code switched to the text, a fixed goods item is looked up.
        const QString goodsType = page.FthspEditType(t.text);
        const QString deptGoodsType = page.ThspEditType(QStringLiteral("1"), t.text, t.text);
        const QString deptType = page.ThrqEditType(QStringLiteral("0"), t.text);
        page.dcCode = t.text;
        const QString centreType = page.FthspEditType(QStringLiteral("10010001"));
        checkSent(f, t.label);
        if (goodsType != editType(nothsp.contains(key({"0101", t.text}))))
            f.add(t.label, QStringLiteral("goods: ") + goodsType);
        // An empty text is not checked as department and goods.
        if (!t.text.isEmpty() && deptGoodsType != editType(thsp.contains(key({"0101", "1", t.text, t.text}))))
            f.add(t.label, QStringLiteral("department and goods: ") + deptGoodsType);
        if (deptType != editType(thrq.contains(key({"0101", "0", t.text}))))
            f.add(t.label, QStringLiteral("department: ") + deptType);
        if (centreType != editType(nothsp.contains(key({t.text, "10010001"}))))
            f.add(t.label, QStringLiteral("centre: ") + centreType);
    }
    EXPECT_NO_FINDINGS(f);
}

TEST_F(HostileEngine, RemarksTypedAreSavedAndReadBackAsTyped)
{
    const Snapshot before = TakeSnapshot(database());
    FakeFeedback feedback;
    const auto pageMade = MakeEntryPage(KindReturnable, feedback);
    EntryPage &page = *pageMade;
    PageGrid grid(page);
    // A thousand grid rows, more than the corpus needs.
    grid.setRowCount(1000);
    page.service = &client;
    page.dcCode = QStringLiteral("0101");
    page.currentDate = QStringLiteral("20050706");
    QHash<QString, QString> typed; // goods -> remark
    Findings f;
    int refused = 0;
    for (const HostileText &t : DistinctCorpus()) {
        // A row of type 所有 for a goods item of its own, the remark typed last.
        const int r = page.records().recordCount() + 1;
        // Committed and refused rows both advance the index, so each row gets a goods item no
        // earlier row used. After 3 committed rows and 1 refused, the next row takes goods 604.
        const QString goodsCode = goods.at(600 + typed.size() + refused);
        page.appendReplacedRow();
        page.setField(r, "f_bmlx", QStringLiteral("2"));
        page.setField(r, "f_spbm", goodsCode);
        page.setField(r, "f_EditType", kEditAdd);
        grid.type(PageColumns::Thsp::DeptType, r, kDeptAll);
        grid.type(PageColumns::Thsp::Goods, r, goodsCode);
        grid.type(PageColumns::Thsp::StartDate, r, QStringLiteral("20050706"));
        grid.type(PageColumns::Thsp::EndDate, r, QStringLiteral("20050731"));
        grid.type(PageColumns::Thsp::Remark, r, t.text);
        grid.row = r;
        feedback.errors.clear();
        // The message the commit must give, or an empty string when the remark can be stored.
        const QString problem = CheckRemarkMessage(t.text);
        const bool committed = page.commitRow(r);
        // The commit must succeed exactly when there is no message. A refusal must raise that one
        // message, and nothing else.
        if (committed != problem.isEmpty() || feedback.errors != (problem.isEmpty() ? QStringList() : QStringList{problem}))
            f.add(t.label, QStringLiteral("commit %1, messages %2").arg(committed).arg(feedback.errors.join(QLatin1Char('|'))));
        if (committed) {
            typed.insert(goodsCode, t.text);
        } else {
            // The user removes the row whose remark was refused.
            ++refused;
            // The refused record is removed, which keeps the record count equal to the committed
            // rows so the next row number stays count+1.
            page.records().deleteRecord(r);
            grid.clearRow(r);
        }
    }
    EXPECT_NO_FINDINGS(f);
    // At least ten texts are too long or hold a NUL. At least 150 must be saved, or the test
    // proves little.
    EXPECT_GE(refused, 10) << "long texts and texts with a NUL are refused";
    ASSERT_GE(typed.size(), 150);

    tap->sent.clear();
    // The whole page is saved in one call, and the tap is cleared first so the counts below cover
    // only the save.
    const BillSaver::PageOutcome outcome = BillSaver::SavePageRows(client, kHeader, KindReturnable, page.records(), page.dcCode);
    ASSERT_EQ(outcome.status, BillSaver::PageStatus::Saved) << outcome.reason.toStdString();
    EXPECT_TRUE(tap->failures().isEmpty()) << "the first try succeeds";
    // Two sends. The second must be exactly the batch PageBatch builds for the bill number the
    // save returned, and each of its statements must pass Problem.
    ASSERT_EQ(tap->sent.size(), 2);
    EXPECT_EQ(tap->sent.at(1).statements,
              BillStatements::PageBatch(kHeader, outcome.billNumber, KindReturnable, page.records(), page.dcCode));
    for (const QString &statement : tap->sent.at(1).statements)
        EXPECT_EQ(Problem(statement), QString()) << Printable(statement, 300).toStdString();

    // Read back apart from the module: the live settings and the bill's lines.
    const QHash<QString, QString> live = SelectPairs(database(), QStringLiteral("select f_spbm,f_bz from tbddzx_thsp where f_dcbm='0101'"));
    // The lines of the saved bill, read directly by its number.
    const QHash<QString, QString> lines = SelectPairs(
        database(), QStringLiteral("select f_spbm,f_bz from tb200507_ddzx_thszdcb where f_djh='%1'").arg(outcome.billNumber));
    // One line per committed remark, and both the live setting and the bill line read back exactly
    // as typed.
    EXPECT_EQ(lines.size(), typed.size());
    for (auto it = typed.cbegin(); it != typed.cend(); ++it) {
        EXPECT_EQ(live.value(it.key()), it.value()) << Printable(it.value()).toStdString();
        EXPECT_EQ(lines.value(it.key()), it.value()) << Printable(it.value()).toStdString();
    }
    const auto changes = Changes(before, TakeSnapshot(database()));
    // Exactly one master row, and one bill line and one live setting per committed row; no other
    // table may change.
    EXPECT_EQ(changes, (QMap<QString, QPair<int, int>>{{QStringLiteral("tb200507_ddzx_thszdzb"), {1, 0}},
                                                       {QStringLiteral("tb200507_ddzx_thszdcb"), {int(typed.size()), 0}},
                                                       {QStringLiteral("tbddzx_thsp"), {int(typed.size()), 0}}}))
        << ChangesText(changes);
}

TEST_F(HostileEngine, ImportedCellsAreCheckedAndSavedAsRead)
{
    const Snapshot before = TakeSnapshot(database());
    const QList<HostileText> corpus = DistinctCorpus();
    // A goods code may be found either as a demo leaf item or as a code marker, since the markers
    // were inserted as leaf items.
    QSet<QString> leafGoods(goods.cbegin(), goods.cend());
    leafGoods += markers.byCode[Markers::Goods];
    // The departments a return-date row may name, as the import's own query lists them.
    QSet<QString> departments; // the departments a return-date row may name: the stores' types
    for (const QVariantList &row : Select(database(), ImportReferences::DepartmentsQuery()))
        departments << row.value(0).toString();
    Findings f;

    // Goods codes: found when the database holds them, else refused by line.
    {
        FakeFeedback feedback;
        const auto pageMade = MakeEntryPage(KindNonReturnable, feedback);
        EntryPage &page = *pageMade;
        PageGrid grid(page);
        // The grid has room for every text plus four rows.
        grid.setRowCount(corpus.size() + 4);
        page.service = &client;
        page.dcCode = QStringLiteral("0101");
        // Each text fills both cells of a row.
        SheetText sheet{QString(), {SheetTitles(KindNonReturnable)}};
        for (const HostileText &t : corpus)
            sheet.rows << QStringList{t.text, t.text};
        LogProgress progress;
        WorkbookImport import(page, progress);
        tap->sent.clear();
        EXPECT_EQ(import.run(sheet, QString()), WorkbookImport::Outcome::Imported);
        checkSent(f, QStringLiteral("goods import"));
        QStringList wanted, imported;
        QSet<QString> seen;
        // The wanted codes are the trimmed, acceptable leaf codes, each taken the first time it
        // appears. " X" and "X" both trim to X, so the second is not imported again.
        for (const HostileText &t : corpus) {
            const QString code = t.text.trimmed();
            if (SqlAcceptable(code) && leafGoods.contains(code) && !seen.contains(code))
                wanted << code;
            seen << code;
        }
        for (int rec = 1; rec <= page.records().recordCount(); ++rec)
            imported << page.records().asString(rec, "f_spbm");
        EXPECT_EQ(imported, wanted);
        // Each other row gives one error line. None of them may be the "出错" line, which would mean
        // the goods lookup itself failed.
        EXPECT_EQ(import.errorLines().size(), corpus.size() - wanted.size());
        for (const QString &line : import.errorLines())
            EXPECT_FALSE(line.contains(QStringLiteral("出错"))) << line.toStdString();
    }

    // Remarks: imported as read (trimmed, as every cell) and saved, unless they cannot be stored.
    QHash<QString, QString> remarks; // goods -> remark
    {
        FakeFeedback feedback;
        const auto pageMade = MakeEntryPage(KindReturnable, feedback);
        EntryPage &page = *pageMade;
        PageGrid grid(page);
        grid.setRowCount(corpus.size() + 4);
        page.service = &client;
        page.dcCode = QStringLiteral("0101");
        page.currentDate = QStringLiteral("20050706");
        SheetText sheet{QString(), {SheetTitles(KindReturnable)}};
        QStringList expectedErrors;
        for (int i = 0; i < corpus.size(); ++i) {
            // Each row gets a leaf goods item of its own, from index 1200 on.
            const QString goodsCode = goods.at(1200 + i);
            // The import trims every cell, so a remark is expected trimmed and is checked as
            // trimmed.
            const QString remark = corpus.at(i).text.trimmed();
            // The raw text also fills the fifth cell, the one the sheet in
            // test_HostileStatements.cpp fills with "x". Only the remark is expected to be
            // refused.
            sheet.rows << QStringList{kDeptAll, QString(), QString(), goodsCode, corpus.at(i).text, QStringLiteral("20050706"),
                                      QStringLiteral("20050731"), corpus.at(i).text};
            // A refused remark is reported by its line number (the corpus index plus one), and the
            // row is left out.
            if (const QString problem = CheckRemarkMessage(remark); !problem.isEmpty())
                expectedErrors << QStringLiteral("      Excel中第%1行的").arg(i + 1) + problem;
            else
                remarks.insert(goodsCode, remark);
        }
        LogProgress progress;
        WorkbookImport import(page, progress);
        tap->sent.clear();
        EXPECT_EQ(import.run(sheet, QString()), WorkbookImport::Outcome::Imported);
        EXPECT_EQ(import.errorLines(), expectedErrors);
        // Every row whose remark passes is imported, and then saved and read back.
        EXPECT_EQ(import.importedRows(), remarks.size());
        const BillSaver::PageOutcome outcome = BillSaver::SavePageRows(client, kHeader, KindReturnable, page.records(), page.dcCode);
        EXPECT_EQ(outcome.status, BillSaver::PageStatus::Saved) << outcome.reason.toStdString();
        checkSent(f, QStringLiteral("remark import"));
        const QHash<QString, QString> live =
            SelectPairs(database(), QStringLiteral("select f_spbm,f_bz from tbddzx_thsp where f_dcbm='0101'"));
        for (auto it = remarks.cbegin(); it != remarks.cend(); ++it)
            EXPECT_EQ(live.value(it.key()), it.value()) << Printable(it.value()).toStdString();
    }

    // Departments of return dates: found by their code, which may be a stored hostile text.
    QStringList dated;
    {
        FakeFeedback feedback;
        const auto pageMade = MakeEntryPage(KindReturnDate, feedback);
        EntryPage &page = *pageMade;
        PageGrid grid(page);
        grid.setRowCount(corpus.size() + 4);
        page.service = &client;
        page.dcCode = QStringLiteral("0101");
        page.currentDate = QStringLiteral("20050706");
        SheetText sheet{QString(), {SheetTitles(KindReturnDate)}};
        QSet<QString> seen;
        for (const HostileText &t : corpus) {
            // A specific-department row with the text in both department cells and a return date
            // of 20050710.
            sheet.rows << QStringList{kDeptSpecific, t.text, t.text, QStringLiteral("20050710")};
            const QString code = t.text.trimmed();
            // The trimmed text counts only when it is a known department, and only the first time,
            // in corpus order.
            if (departments.contains(code) && !seen.contains(code))
                dated << code;
            seen << code;
        }
        LogProgress progress;
        WorkbookImport import(page, progress);
        tap->sent.clear();
        EXPECT_EQ(import.run(sheet, QString()), WorkbookImport::Outcome::Imported);
        QStringList imported;
        for (int rec = 1; rec <= page.records().recordCount(); ++rec)
            imported << page.records().asString(rec, "f_bmbm");
        EXPECT_EQ(imported, dated);
        // At least 20 of those departments are hostile texts stored as codes.
        EXPECT_GE(dated.size(), 20) << "hostile codes stored as departments are found";
        const BillSaver::PageOutcome outcome = BillSaver::SavePageRows(client, kHeader, KindReturnDate, page.records(), page.dcCode);
        EXPECT_EQ(outcome.status, BillSaver::PageStatus::Saved) << outcome.reason.toStdString();
        checkSent(f, QStringLiteral("return date import"));
        QStringList stored;
        for (const QVariantList &row : Select(database(), QStringLiteral("select f_bmbm from tbddzx_thrq where f_dcbm='0101'")))
            stored << row.value(0).toString();
        // Compared sorted, since the table's order is not the page's order.
        stored.sort();
        QStringList sortedDated = dated;
        sortedDated.sort();
        EXPECT_EQ(stored, sortedDated);
    }
    EXPECT_NO_FINDINGS(f);
    const auto changes = Changes(before, TakeSnapshot(database()));
    // Two masters, one each for the remark page and the return-date page. The lines are the two
    // pages' rows together, with one live row per remark and one return date per department.
    EXPECT_EQ(changes, (QMap<QString, QPair<int, int>>{{QStringLiteral("tb200507_ddzx_thszdzb"), {2, 0}},
                                                       {QStringLiteral("tb200507_ddzx_thszdcb"), {int(remarks.size() + dated.size()), 0}},
                                                       {QStringLiteral("tbddzx_thsp"), {int(remarks.size()), 0}},
                                                       {QStringLiteral("tbddzx_thrq"), {int(dated.size()), 0}}}))
        << ChangesText(changes);
}

TEST_F(HostileEngine, CsvFilesOfOtherEncodingsAreReadOrRefusedWhole)
{
    // A GBK file (not UTF-8) is read as GB18030; its remarks are saved as decoded.
    const Snapshot before = TakeSnapshot(database());
    FakeFeedback feedback;
    const auto pageMade = MakeEntryPage(KindReturnable, feedback);
    EntryPage &page = *pageMade;
    PageGrid grid(page);
    page.service = &client;
    page.dcCode = QStringLiteral("0101");
    page.currentDate = QStringLiteral("20050706");
    LogProgress progress;
    WorkbookImport import(page, progress);
    tap->sent.clear();
    // The GBK fixture must import with no error line, and three records must come out.
    ASSERT_EQ(import.run(HostileFixture(QStringLiteral("returnable_gbk.csv"))), WorkbookImport::Outcome::Imported)
        << progress.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(import.errorLines().isEmpty()) << import.errorLines().join(QLatin1Char('\n')).toStdString();
    // The three remarks as decoded, keyed by their goods item. They hold quotes, commas, comment
    // marks, a backslash and wildcards.
    const QHash<QString, QString> expected{{QStringLiteral("10010011"), QStringLiteral("退货'备注--;")},
                                           {QStringLiteral("10010012"), QStringLiteral("含\"引号\",逗号")},
                                           {QStringLiteral("10010013"), QStringLiteral("反斜杠\\退货%_/*注*/")}};
    ASSERT_EQ(page.records().recordCount(), 3);
    for (int rec = 1; rec <= 3; ++rec)
        EXPECT_EQ(page.records().asString(rec, "f_bz"), expected.value(page.records().asString(rec, "f_spbm")));
    const BillSaver::PageOutcome outcome = BillSaver::SavePageRows(client, kHeader, KindReturnable, page.records(), page.dcCode);
    ASSERT_EQ(outcome.status, BillSaver::PageStatus::Saved) << outcome.reason.toStdString();
    Findings f;
    checkSent(f, QStringLiteral("GBK file"));
    EXPECT_NO_FINDINGS(f);
    const QHash<QString, QString> live =
        SelectPairs(database(), QStringLiteral("select f_spbm,f_bz from tbddzx_thsp where f_dcbm='0101'"));
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(live.value(it.key()), it.value());

    // Bytes that neither UTF-8 nor GB18030 can read: the file is refused whole, nothing is sent.
    const auto otherMade = MakeEntryPage(KindReturnable, feedback);
    // A second page for the unreadable file, so the first page's records do not mask what this
    // import leaves.
    EntryPage &other = *otherMade;
    PageGrid otherGrid(other);
    other.service = &client;
    other.dcCode = QStringLiteral("0101");
    other.currentDate = QStringLiteral("20050706");
    LogProgress refusal;
    WorkbookImport refused(other, refusal);
    tap->sent.clear();
    // The whole file is refused as Unreadable, with the decoding message as its only error line.
    // Nothing is sent and no record is made.
    EXPECT_EQ(refused.run(HostileFixture(QStringLiteral("returnable_bad_bytes.csv"))), WorkbookImport::Outcome::Unreadable);
    EXPECT_EQ(refused.errorLines(),
              QStringList{QStringLiteral("      读取Excel文件时出错:无法读取工作簿 returnable_bad_bytes.csv：CSV 文件的字符编码无法识别（应为 UTF-8）")});
    EXPECT_TRUE(tap->sent.isEmpty());
    EXPECT_TRUE(other.records().isEmpty());
    const auto changes = Changes(before, TakeSnapshot(database()));
    // Only the first save shows in the changes: one master, and three lines and three live rows.
    EXPECT_EQ(changes, (QMap<QString, QPair<int, int>>{{QStringLiteral("tb200507_ddzx_thszdzb"), {1, 0}},
                                                       {QStringLiteral("tb200507_ddzx_thszdcb"), {3, 0}},
                                                       {QStringLiteral("tbddzx_thsp"), {3, 0}}}))
        << ChangesText(changes);
}

TEST_F(HostileEngine, ConditionsFindExactlyTheRowsTheirValueMeans)
{
    const ConditionFields fields{{QStringLiteral("f_bz"), QStringLiteral("备注"), true, 0, true}};
    const QString browserBase = SettingsQuery::BrowserBase(1);
    // The bill search runs over 20050706 alone, the date of the marker lines.
    const QString searchBase = SettingsQuery::BillSearchBase(1, "20050706", "20050706");
    const auto browser = [&](const QString &condition) {
        return SettingsQuery::BrowserFinal(SettingsQuery::WrapWithCondition(browserBase, condition));
    };
    const auto search = [&](const QString &condition) {
        return SettingsQuery::BillSearchFinal(SettingsQuery::WrapWithCondition(searchBase, condition), "20050706", "20050706");
    };
    // The remarks each form lists without a condition (a null stays null).
    const auto remarksOf = [&](const QString &statement) {
        ClientDataSet rows;
        EXPECT_TRUE(client.QueryData(statement, rows));
        QList<QVariant> remarks;
        for (int rec = 1; rec <= rows.recordCount(); ++rec)
            remarks << rows.value(rec, QStringLiteral("f_bz"));
        return remarks;
    };
    const QList<QVariant> browserRemarks = remarksOf(browser(QString()));
    const QList<QVariant> searchRemarks = remarksOf(search(QString()));
    // The search lists at least the marker remarks, since their lines are dated 20050706.
    ASSERT_GE(searchRemarks.size(), markers.remarks.size());
    const Snapshot before = TakeSnapshot(database());

    // The rows a condition should return, worked out from the unconditioned list. For example,
    // NotEqual "x" counts every non-null remark other than "x". Factors without a case count 0,
    // but their counts are never compared.
    const auto expectedCount = [&](const QList<QVariant> &remarks, ConditionFactor factor, const QString &value) {
        int n = 0;
        for (const QVariant &remark : remarks) {
            if (remark.isNull())
                continue; // no comparison holds for a null
            const QString r = remark.toString();
            switch (factor) {
            case ConditionFactor::Equal: n += r == value; break;
            case ConditionFactor::NotEqual: n += r != value; break;
            case ConditionFactor::Contains: n += Like(r, QLatin1Char('%') + value + QLatin1Char('%'), foldsCase()); break;
            case ConditionFactor::NotContains: n += !Like(r, QLatin1Char('%') + value + QLatin1Char('%'), foldsCase()); break;
            case ConditionFactor::StartsWith: n += Like(r, value + QLatin1Char('%'), foldsCase()); break;
            default: break;
            }
        }
        return n;
    };
    // Each factor, and whether the bill search is queried with it too.
    const struct {
        ConditionFactor factor;
        bool inSearch;
    } factors[] = {{ConditionFactor::Equal, true},       {ConditionFactor::NotEqual, false},
                   {ConditionFactor::Contains, true},    {ConditionFactor::NotContains, false},
                   {ConditionFactor::StartsWith, false}, {ConditionFactor::Greater, false}};
    Findings f;
    int found = 0;
    for (const HostileText &t : DistinctCorpus()) {
        // A value with ";" or "|" is a list of values; its rows are not counted here.
        const bool list = CountFields(t.text, QLatin1Char(';')) > 1 || CountFields(t.text, QLatin1Char('|')) > 1;
        for (const auto &factor : factors) {
            const QString where = FactorWord(factor.factor) + QLatin1Char(' ') + t.label;
            QString condition;
            try {
                // The hostile value on the remark field, as the only expression.
                condition = GenerateCondition({ConditionItem::expression(QStringLiteral("备注"), FactorWord(factor.factor), t.text)},
                                              ConditionMode::Query, fields, QString(), QString())
                                .text.trimmed();
            } catch (const ConditionError &e) {
                // A list may be malformed as a list; a single value is always taken.
                if (SqlAcceptable(t.text) && !list)
                    f.add(where, QStringLiteral("refused: ") + e.message());
                continue;
            }
            // A value SqlAcceptable refuses must be refused.
            if (!SqlAcceptable(t.text))
                f.add(where, QStringLiteral("a value with a NUL was taken"));
            for (const bool inSearch : {false, true}) {
                if (inSearch && !factor.inSearch)
                    continue;
                const QString statement = inSearch ? search(condition) : browser(condition);
                tap->sent.clear();
                ClientDataSet count;
                // The statement is wrapped as a subquery and counted, so a statement of any column
                // list gives one number.
                const bool ok = client.QueryData(QStringLiteral("select count(*) n from (") + statement
                                                     + QStringLiteral(") hostile_count"),
                                                 count);
                checkSent(f, where);
                // Failed queries, lists and Greater are only checked for what they sent. Their
                // counts are not compared.
                if (!ok || list || factor.factor == ConditionFactor::Greater)
                    continue;
                const int n = int(count.asInteger(1, QStringLiteral("n")));
                const int wanted = expectedCount(inSearch ? searchRemarks : browserRemarks, factor.factor, t.text);
                if (n != wanted)
                    f.add(where + (inSearch ? QStringLiteral(" (bill search)") : QStringLiteral(" (browser)")),
                          QStringLiteral("%1 rows, %2 meant").arg(n).arg(wanted));
                // Equal hits on stored marker remarks, one per form that finds any. A remark found
                // by both forms adds 2.
                if (factor.factor == ConditionFactor::Equal && markers.remarks.contains(t.text))
                    found += n > 0;
            }
        }
    }
    EXPECT_NO_FINDINGS(f);
    // The stored hostile remarks must be found at least 200 times across the two forms.
    EXPECT_GE(found, 2 * 100) << "the stored hostile remarks are found in both forms";
    const auto changes = Changes(before, TakeSnapshot(database()));
    EXPECT_TRUE(changes.isEmpty()) << "queries changed the database: " << ChangesText(changes);
}

// ===========================================================================
// Through the widgets: a few texts typed as a user would

namespace {

// Texts a user can type; they name nothing in the demo database.
const QStringList kTyped{QStringLiteral("O'Brien's 退货--"), QStringLiteral("'; drop table tbddzx_thsp; --"),
                         QStringLiteral("a\\b%_;/*"), QStringLiteral("混合'English\"Русский"), QStringLiteral("\\'")};

// Closes a lookup list that a text unexpectedly opened, so that a failure cannot hang the test.
void CloseListSoon(TFrmGBackSetInput *form)
{
    // The form is the timer's context, so the check does not run after the form is gone. It
    // presses Escape only when a list is actually showing.
    QTimer::singleShot(3000, form, [form] {
        if (form->Quern() && form->Quern()->IsListShowing() && form->Quern()->List())
            QTest::keyClick(form->Quern()->List(), Qt::Key_Escape);
    });
}

// A returnable-goods row of type 所有: goods by its code, dates, remark.
void AddAllStoresRow(EntryFormDriver &d, int row, const QString &goods, const QString &remark)
{
    // The row type is picked first. Return after the goods code lets the goods item be looked up
    // before the dates and remark are typed.
    d.pickType(KindReturnable, row, 2);
    d.typeCell(KindReturnable, PageColumns::Thsp::Goods, row, goods);
    d.press(Qt::Key_Return);
    d.typeCell(KindReturnable, PageColumns::Thsp::StartDate, row, QStringLiteral("20050706"));
    d.typeCell(KindReturnable, PageColumns::Thsp::EndDate, row, QStringLiteral("20050731"));
    d.typeCell(KindReturnable, PageColumns::Thsp::Remark, row, remark);
}

} // namespace

TEST(HostileForm, TypedTextsSearchSaveAndReadBackOnTheEntryForm)
{
    SKIP_WITHOUT_TEST_ENGINE();
    EntryFormDriver d;
    ASSERT_TRUE(d.form);
    // The form again, on a tap of the service.
    delete d.form.data();
    // The first form is deleted and reopened over the tap, so every statement the form sends is
    // recorded.
    HostileTap *tap = nullptr;
    d.client = HostileTap::Over(d.client.service(), &tap);
    d.form = d.open();
    ASSERT_TRUE(d.form);
    // No settings of centre 0101 remain, so each later save adds rows only.
    ASSERT_TRUE(d.execute({QStringLiteral("delete from tbddzx_thsp where f_dcbm='0101'")}));
    const Snapshot before = TakeSnapshot(d.database);
    tap->sent.clear();

    // The header's centre code and a goods cell: searches that find nothing.
    for (const QString &text : kTyped) {
        SCOPED_TRACE(text.toStdString());
        CloseListSoon(d.form);
        // The code edit is cleared before each attempt, because a failed search leaves its text in
        // the edit.
        d.form->CodeEdit(KindNonReturnable)->clear(); // what the last search left
        d.chooseCentre(KindNonReturnable, text);
        EXPECT_TRUE(d.messages.texts.isEmpty()) << d.messages.texts.join('|').toStdString();
        // A text that names no centre must raise no message and leave the page without a centre
        // code.
        EXPECT_TRUE(d.form->Page(KindNonReturnable).dcCode.isEmpty());
    }
    d.form->CodeEdit(KindNonReturnable)->clear();
    d.chooseCentre(KindNonReturnable, QStringLiteral("0101"));
    // A real centre is needed before any goods cell can be typed.
    ASSERT_EQ(d.form->Page(KindNonReturnable).dcCode, QStringLiteral("0101"));
    for (const QString &text : kTyped) {
        SCOPED_TRACE(text.toStdString());
        CloseListSoon(d.form);
        d.typeCell(KindNonReturnable, PageColumns::Fthsp::Goods, 1, text);
        d.press(Qt::Key_Return);
        EXPECT_TRUE(d.messages.texts.isEmpty()) << d.messages.texts.join('|').toStdString();
        // A goods text that names nothing adds no record.
        EXPECT_TRUE(d.form->Page(KindNonReturnable).records().isEmpty());
    }
    // The load by supplier, the list typed into its input box.
    for (const QString &text : kTyped) {
        // Fills the load's input box with the text and presses OK.
        d.messages.onOtherDialog = [text](QWidget *dialog) {
            auto *edit = dialog->findChild<QLineEdit *>();
            ASSERT_NE(edit, nullptr);
            edit->setText(text);
            dialog->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
        };
        d.form->findChild<QToolButton *>(QStringLiteral("btnload"))->click();
        d.settle();
        EXPECT_TRUE(d.messages.texts.isEmpty()) << d.messages.texts.join('|').toStdString();
        // Each load shows a total of zero goods in row 0 of the grid.
        EXPECT_EQ(d.grid(KindNonReturnable)->Cells(0, 1), QStringLiteral("合计:0条")) << text.toStdString();
    }
    d.messages.onOtherDialog = nullptr;
    // The total line the loads left is removed before the remarks are typed.
    d.form->Page(KindNonReturnable).beginReplace(); // the loads' total line goes
    // Nothing the form sent may have been refused by the engine, and every statement must pass
    // Problem.
    EXPECT_TRUE(tap->failures().isEmpty()) << tap->failures().join('\n').toStdString();
    for (const QString &statement : tap->statements())
        EXPECT_EQ(Problem(statement), QString()) << statement.toStdString();

    // Remarks typed on the returnable-goods page are saved as typed. (The
    // closed input boxes leave the host window inactive offscreen.)
    d.focusOn(d.form->CodeEdit(KindReturnable));
    // The returnable page needs its own centre before rows can be added.
    d.chooseCentre(KindReturnable, QStringLiteral("0101"));
    ASSERT_EQ(d.form->Page(KindReturnable).dcCode, QStringLiteral("0101"));
    const QStringList goodsCodes{QStringLiteral("10010001"), QStringLiteral("10010002"), QStringLiteral("10010003"),
                                 QStringLiteral("10010004"), QStringLiteral("10010005")};
    // One row per typed text, each with a goods item of its own.
    for (int i = 0; i < kTyped.size(); ++i)
        AddAllStoresRow(d, i + 1, goodsCodes.at(i), kTyped.at(i));
    ASSERT_TRUE(d.messages.texts.isEmpty()) << d.messages.texts.join('|').toStdString();
    ASSERT_EQ(d.form->Page(KindReturnable).records().recordCount(), kTyped.size());
    // The save must report success, and each remark must then read back as typed. confirmSave then
    // closes the result.
    d.save();
    EXPECT_TRUE(d.logText().contains(QStringLiteral("保存成功"))) << d.logText().toStdString();
    const QHash<QString, QString> live =
        SelectPairs(d.database, QStringLiteral("select f_spbm,f_bz from tbddzx_thsp where f_dcbm='0101'"));
    for (int i = 0; i < kTyped.size(); ++i)
        EXPECT_EQ(live.value(goodsCodes.at(i)), kTyped.at(i));
    d.confirmSave();
    auto changes = Changes(before, TakeSnapshot(d.database));
    // Exactly one master, and one line and one live setting per typed row.
    EXPECT_EQ(changes, (QMap<QString, QPair<int, int>>{{QStringLiteral("tb200507_ddzx_thszdzb"), {1, 0}},
                                                       {QStringLiteral("tb200507_ddzx_thszdcb"), {int(kTyped.size()), 0}},
                                                       {QStringLiteral("tbddzx_thsp"), {int(kTyped.size()), 0}}}))
        << ChangesText(changes);

    // What cannot be stored is refused with a message, and nothing is written.
    const Snapshot saved = TakeSnapshot(d.database);
    // From here on nothing may be written; each change is measured against the state just after
    // the save.
    d.chooseCentre(KindReturnable, QStringLiteral("0101"));
    // A 300-letter remark is over the limit, so the save gives kRemarkTooLong and logs a failure.
    AddAllStoresRow(d, 1, QStringLiteral("10010006"), QString(300, QLatin1Char('a')));
    d.save();
    EXPECT_EQ(d.messages.texts, QStringList{kRemarkTooLong});
    EXPECT_TRUE(d.logText().contains(QStringLiteral("保存失败"))) << d.logText().toStdString();
    d.confirmSave();
    d.messages.texts.clear();
    // The NUL is set directly into the cell, since it cannot be typed, and the grid gets focus
    // again before the save.
    d.grid(KindReturnable)->SetCells(PageColumns::Thsp::Remark, 1, QStringLiteral("a") + QChar(0) + QStringLiteral("b"));
    d.form->SetActivePage(KindReturnable);
    d.focusOn(d.grid(KindReturnable));
    d.save();
    EXPECT_EQ(d.messages.texts, QStringList{kRemarkWithNul});
    d.confirmSave();
    d.messages.texts.clear();
    // A NUL pasted into the header's code edit.
    d.form->SetActivePage(KindReturnDate);
    d.focusOn(d.form->CodeEdit(KindReturnDate));
    // A NUL in the return-date code edit is refused by the lookup with kLookupRefusal.
    d.form->CodeEdit(KindReturnDate)->setText(QStringLiteral("zz") + QChar(0));
    CloseListSoon(d.form);
    d.press(Qt::Key_Return);
    EXPECT_EQ(d.messages.texts, QStringList{kLookupRefusal});
    // Neither refusal wrote anything.
    changes = Changes(saved, TakeSnapshot(d.database));
    EXPECT_TRUE(changes.isEmpty()) << ChangesText(changes);
}

TEST(HostileForm, AGbkCsvImportedOnTheFormIsSavedAsRead)
{
    SKIP_WITHOUT_TEST_ENGINE();
    EntryFormDriver d;
    ASSERT_TRUE(d.form);
    // Centre 0101 starts without settings, so the three imported rows are additions.
    ASSERT_TRUE(d.execute({QStringLiteral("delete from tbddzx_thsp where f_dcbm='0101'")}));
    d.chooseCentre(KindReturnable, QStringLiteral("0101"));
    // The import button reads the GBK fixture instead of asking for a file.
    d.form->SetWorkbookChooser([](const QString &) { return HostileFixture(QStringLiteral("returnable_gbk.csv")); });
    d.form->findChild<QToolButton *>(QStringLiteral("btnImport"))->click();
    d.settle();
    EXPECT_TRUE(d.logText().contains(QStringLiteral("Excel导入操作结束"))) << d.logText().toStdString();
    EXPECT_FALSE(d.logText().contains(QStringLiteral("错误信息"))) << d.logText().toStdString();
    d.confirmSave();
    ASSERT_EQ(d.form->Page(KindReturnable).records().recordCount(), 3);
    // The remark shown in the grid is the decoded text.
    EXPECT_EQ(d.grid(KindReturnable)->Cells(PageColumns::Thsp::Remark, 1), QStringLiteral("退货'备注--;"));
    // The grid gets focus before the save, so the save acts on the returnable page.
    d.grid(KindReturnable)->setFocus();
    d.settle();
    d.save();
    EXPECT_TRUE(d.logText().contains(QStringLiteral("保存成功"))) << d.logText().toStdString();
    const QHash<QString, QString> live =
        SelectPairs(d.database, QStringLiteral("select f_spbm,f_bz from tbddzx_thsp where f_dcbm='0101'"));
    // After the save, the quotes, comma, backslash and comment marks read back as decoded.
    EXPECT_EQ(live.value(QStringLiteral("10010012")), QStringLiteral("含\"引号\",逗号"));
    EXPECT_EQ(live.value(QStringLiteral("10010013")), QStringLiteral("反斜杠\\退货%_/*注*/"));
    EXPECT_TRUE(d.messages.texts.isEmpty()) << d.messages.texts.join('|').toStdString();
}

TEST(HostileForm, TheBrowsersConditionBuilderFindsTheRemarksTyped)
{
    SKIP_WITHOUT_TEST_ENGINE();
    DemoFormHarness h;
    // Three remarks stored apart from the module.
    {
        QSqlQuery insert(h.database.connection());
        // Each typed text is inserted as a bound parameter, as the remark of centre 0102 for goods
        // 10020001 on.
        ASSERT_TRUE(insert.prepare(QStringLiteral("insert into tbddzx_thsp (f_dcbm,f_bmlx,f_bmbm,f_spbm,f_qsrq,f_jsrq,f_bz) "
                                                  "values ('0102','2','',?,'20050706','20050731',?)")));
        for (int i = 0; i < kTyped.size(); ++i) {
            insert.bindValue(0, QStringLiteral("1002000%1").arg(i + 1));
            insert.bindValue(1, kTyped.at(i));
            ASSERT_TRUE(insert.exec()) << insert.lastError().text().toStdString();
        }
    }
    QPointer<TFrmGBackSetInfo> browser = h.openForm<TFrmGBackSetInfo>(CreateInfoForm);
    ASSERT_TRUE(browser);
    // Kind button 1 is checked before the search.
    browser->KindButton(1)->setChecked(true);
    h.settle();
    for (const QString &text : kTyped) {
        for (const QString &factor : {FactorWord(ConditionFactor::Equal), FactorWord(ConditionFactor::Contains)}) {
            SCOPED_TRACE((factor + QLatin1Char(' ') + text).toStdString());
            // The conditions are cleared before each search, so each search applies only its own
            // expression.
            browser->Grid()->SetQueryConditions({});
            // One expression on the remark, joined by 并且.
            fillBuilder({{QStringLiteral("备注"), factor, text}}, QStringLiteral("并且"));
            browser->btnSearchClick();
            h.settle();
            EXPECT_TRUE(h.messages.texts.isEmpty()) << h.messages.texts.join('|').toStdString();
            QStringList remarks;
            for (int rec = 1; rec <= browser->CdsPass().recordCount(); ++rec)
                remarks << browser->CdsPass().asString(rec, QStringLiteral("f_bz"));
            // Each typed remark names only itself among the stored ones (";" makes a list: both parts are looked for).
            EXPECT_TRUE(remarks.contains(text) || text.contains(QLatin1Char(';'))) << remarks.join('|').toStdString();
            // With Equal, each row listed must hold exactly the text; with Contains, its remark
            // must contain the text, with case folded as the engine folds it. A text holding ';'
            // is a list, so these checks let it through.
            for (const QString &remark : remarks)
                EXPECT_TRUE(factor == FactorWord(ConditionFactor::Equal) ? remark == text || text.contains(QLatin1Char(';'))
                                                                         : Like(remark, "%" + text + "%", !OnPostgres())
                                                                               || text.contains(QLatin1Char(';')))
                    << remark.toStdString();
        }
    }
    // The browser is deleted before the harness goes, since it uses the harness's service.
    delete browser.data();
}
