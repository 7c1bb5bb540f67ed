// Loading the goods of one supplier prefix into the non-returnable page:
// from the typed list to the filled page (statement, query through the data
// service, the keys in force, rows and cells) over a plain in-memory grid.
//
//   bench_supplier_load [--rows N] [--file PATH] [--repeat R]
//
// The database is the demo (scale 1) with the bench goods and N supplier-goods
// rows of supplier 8801 added directly, every tenth of them non-returnable at
// the first centre; an existing file that already holds them is reused.
#include "BenchDatabase.h"
#include "BenchTiming.h"

#include "common/global.h"
#include "dataservice/ClientDataSet.h"
#include "dataservice/DataServiceClient.h"
#include "entry/EntryPage.h"
#include "entry/LiveSettingKeys.h"
#include "entry/ReturnSettings.h"
#include "entry/SupplierLoad.h"
#include "service/DataServiceFactory.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

// The one supplier code used everywhere: the rows seeded into the database, the condition of the
// timed query and the code handed to the load all use it, so changing it here changes them
// together.
const QString kSupplier = QStringLiteral("8801");

// Drops every error and warning, so that messages printed by the page do not mix with the timings
// and cost no console output in the measured load.
class SilentFeedback : public EntryFeedback {
public:
    void error(const QString &) override {}
    void warning(const QString &) override {}
};

// Opens its own read-only connection each time it is called, so it can run both before the data
// service opens the file and again for the report line.
qint64 supplierRows(const QString &file)
{
    BenchSqlite db(file, SQLITE_OPEN_READONLY);
    return db.number(QStringLiteral("select count(*) from tbgysdz where f_gysbm='%1'").arg(kSupplier));
}

// An existing file holding at least `rows` goods of the supplier is used as it is. A missing file
// is first created as the demo. An existing file with fewer rows gets the rows added in place, and
// "insert or ignore" keeps rows that are already there from being doubled.
bool prepareDatabase(const QString &file, int rows, QString *error)
{
    if (QFile::exists(file) && supplierRows(file) >= rows)
        return true;
    if (!QFile::exists(file) && !BenchDatabase::CreateDemo(file, 1, QString(), error))
        return false;
    BenchSqlite db(file);
    db.exec("begin");
    BenchDatabase::AddGoods(db);
    // Marks goods at the lowest centre code that already has a non-returnable row; `value(0,
    // "01")` takes "01" when the column gives back no first element.
    const QString centre = db.column(QStringLiteral("select min(f_dcbm) from tbddzx_nothsp")).value(0, QStringLiteral("01"));
    sqlite3_stmt *goods = db.prepare(QStringLiteral("insert or ignore into tbgysdz (f_gysbm,f_spbm) values(?,?)"));
    sqlite3_stmt *live = db.prepare(QStringLiteral("insert or ignore into tbddzx_nothsp (f_dcbm,f_spbm) values(?,?)"));
    // Example: i = 42 gives the code "90000042". Only i = 0, 10, 20, … are also written into
    // tbddzx_nothsp, so the default 20000 rows give 2000 non-returnable goods at that centre.
    for (int i = 0; i < rows; ++i) {
        // The bench goods ("9" + seven digits), more than kGoods named without a record.
        const QByteArray code = QStringLiteral("9%1").arg(i, 7, 10, QLatin1Char('0')).toUtf8();
        BindText(goods, 1, kSupplier.toUtf8());
        BindText(goods, 2, code);
        db.stepOnce(goods);
        if (i % 10 == 0) {
            BindText(live, 1, centre.toUtf8());
            BindText(live, 2, code);
            db.stepOnce(live);
        }
    }
    // Both statements are finalized before the commit, so no prepared statement is still open on
    // the connection when the transaction ends.
    sqlite3_finalize(goods);
    sqlite3_finalize(live);
    db.exec("commit");
    return true;
}

// The timer covers only building or reusing the database. The three measurements below are timed
// by BestOf, and any exception thrown inside them ends up in main's catch.
int run(const QString &file, int rowsWanted, int repeat)
{
    QElapsedTimer timer;
    timer.start();
    QString error;
    if (!prepareDatabase(file, rowsWanted, &error)) {
        std::fprintf(stderr, "cannot prepare %s: %s\n", qPrintable(file), qPrintable(error));
        return 1;
    }
    std::printf("database %s: %lld goods of supplier %s (ready in %lld ms)\n\n", qPrintable(file),
                static_cast<long long>(supplierRows(file)), qPrintable(kSupplier),
                static_cast<long long>(timer.elapsed()));

    DataServiceOptions options;
    options.databaseUrl = QStringLiteral("sqlite:") + file;
    HalvaneMIS_TLB::ICoorDisp *service = OpenDataService(options, &error);
    if (!service) {
        std::fprintf(stderr, "cannot open the data service: %s\n", qPrintable(error));
        return 1;
    }
    const DataServiceClient client(service);
    service->Release();
    const DbDialect dialect = DbDialect::fromName(client.GetDatabaseType());
    ClientDataSet centres;
    // Reads the centre again through the data service, with the same min() that prepareDatabase
    // used, so the keys and the load look at the centre whose rows were marked. asString takes the
    // first record as row 1.
    client.QueryData(QStringLiteral("select min(f_dcbm) as dc from tbddzx_nothsp"), centres);
    const QString centre = centres.asString(1, QStringLiteral("dc"));

    // The statement is built once, outside the timed run, so the query timing covers QueryData
    // alone.
    const QString statement = SupplierGoodsStatement(*SupplierCondition(kSupplier, QStringLiteral("f_gysbm"), dialect));
    int found = 0;
    const Timing query = BestOf(repeat, [&] {
        ClientDataSet rows;
        QVariant errors;
        if (!client.QueryData(statement, rows, &errors))
            throw std::runtime_error(BuildErrorText(errors, QString()).toStdString());
        found = rows.recordCount();
    });
    const Timing keys = BestOf(repeat, [&] {
        LiveSettingKeys live;
        if (!live.read(client, ReturnSettings::KindNonReturnable, centre))
            throw std::runtime_error("the keys in force could not be read");
    });

    int loaded = 0;
    int modified = 0;
    QString total;
    // Each run builds a new page, so every repetition loads into an empty page and the best run is
    // not helped by rows left over from an earlier one.
    const Timing load = BestOf(repeat, [&] {
        SilentFeedback feedback;
        const std::unique_ptr<EntryPage> page = MakeEntryPage(ReturnSettings::KindNonReturnable, feedback);
        page->rows().setDataRows(30); // as many rows as the form shows
        page->dcCode = centre;
        const PageRows &grid = page->rows();
        const SupplierLoadResult result = LoadGoodsBySupplier(*page, client, dialect, kSupplier);
        if (result.outcome != SupplierLoadResult::Outcome::Loaded)
            throw std::runtime_error("the load failed: " + result.statement.toStdString());
        loaded = result.rows;
        modified = 0;
        // Grid rows are counted from 1. Column 2 holds the edit state, and each row equal to
        // kEditModify adds one; the footer is read from column 0 of the row just after the last
        // loaded row.
        for (int r = 1; r <= loaded; ++r)
            modified += grid.cell(2, r) == ReturnSettings::kEditModify;
        total = grid.cell(0, loaded + 1);
    });

    ReportTiming("query: QueryData of the supplier's goods", query, QStringLiteral("%1 rows").arg(found));
    ReportTiming("keys in force: one read for the centre", keys, QStringLiteral("centre %1").arg(centre));
    ReportTiming("load: typed list to filled page", load,
                 QStringLiteral("%1 rows, %2 修改, footer %3").arg(loaded).arg(modified).arg(total));
    // `load.cpu` is scaled by 1000 to give microseconds per row; for example, 250 cpu units over
    // 20000 rows give 12.5. max(loaded, 1) keeps an empty load from dividing by zero.
    std::printf("%-44s %6.1f us cpu per row\n", "    load per row",
                1000.0 * double(load.cpu) / double(std::max(loaded, 1)));
    return 0;
}

} // namespace

// The temporary folder lives until main returns, so without --file the database is rebuilt on
// every run. A --repeat of 0, or one that is not a number, becomes 1; --rows falls back to 20000.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"rows", "supplier-goods rows of the supplier", "N", "20000"});
    parser.addOption({"file", "the database file (reused when it holds the rows)", "PATH"});
    parser.addOption({"repeat", "runs of each measurement; the best is shown", "R", "5"});
    parser.process(app);
    QTemporaryDir temp;
    const QString file = parser.isSet("file") ? parser.value("file") : temp.filePath("supplier.sqlite");
    try {
        return run(file, parser.value("rows").toInt(), std::max(1, parser.value("repeat").toInt()));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
}
