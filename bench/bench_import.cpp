// Importing a returnable-goods workbook of --rows rows (.xlsx, written by
// openpyxl) into the entry form's page grid with every check, against a
// peer: a short Python script with openpyxl and sqlite3 that reads the same
// file and makes the same checks against the same database
// (bench/import_peer.py). Both must agree on the rows imported and the
// rows refused.
//
//   bench_import [--rows N] [--file PATH] [--repeat R] [--no-peer]
//
// Stages measured: reading the active sheet as text; the import into a
// page over a shown column grid (the reference reads, the goods read for
// all rows, the settings in force, every row's checks, the grid's cells).
#include "BenchDatabase.h"
#include "BenchTiming.h"

#include "common/global.h"
#include "dataservice/DataServiceClient.h"
#include "entry/EntryBill.h"
#include "entry/EntryPage.h"
#include "entry/PageColumns.h"
#include "entry/ReturnSettings.h"
#include "entry/WorkbookImport.h"
#include "service/DataServiceFactory.h"
#include "ui/AdvCGrid.h"
#include "workbook/WorkbookReader.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <stdexcept>

namespace {

// The day passed as today to the demo database, to the workbook maker and to the peer's check, and
// set as each page's current date, so both sides judge the settings' date ranges against the same
// day.
const QString kToday = QStringLiteral("20261201");
// The centre code set on every page and passed to the peer; it matches the '0101' written into the
// settings table when the database is made.
const QString kCentre = QStringLiteral("0101");

// Drops every error and warning the page reports, so the runs print none of the page's messages.
class QuietFeedback : public EntryFeedback {
public:
    void error(const QString &) override {}
    void warning(const QString &) override {}
};

// Counts the lines passed to logLine; progress and errors are dropped.
class CountingProgress : public SaveProgress {
public:
    void logLine(const QString &) override { ++lines; }
    void progress(int) override {}
    void error(const QString &) override {}
    int lines = 0;
};

QString peerScript()
{
    // The peer script is looked for beside this source file's path as compiled in, resolved
    // against the current directory when that path is relative.
    return QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/import_peer.py");
}

// Runs python3 from a fixed path with the peer script first, waits with no time limit, and throws
// with the script's stderr when the wait fails or the exit code is not 0; otherwise returns stdout
// trimmed.
QString runPython(const QStringList &arguments)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), QStringList{peerScript()} + arguments);
    if (!python.waitForFinished(-1) || python.exitCode() != 0)
        throw std::runtime_error("python3 failed: " + python.readAllStandardError().toStdString());
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}

void prepare(const QString &database, const QString &workbook, int rows)
{
    // The database is made only when the file is absent, so a reused --file folder keeps the
    // earlier database, whatever row count was asked for then.
    if (!QFileInfo::exists(database)) {
        QString error;
        if (!BenchDatabase::CreateDemo(database, 1, kToday, &error))
            throw std::runtime_error(error.toStdString());
        // The insert takes goods whose code starts with 9 and whose remaining digits, read as a
        // number, leave 1 when divided by 30; for example 931 gives 31, and 31 % 30 = 1.
        BenchSqlite db(database);
        BenchDatabase::AddGoods(db);
        // Some of the sheet's settings are in force already: they read 修改.
        db.exec("insert into tbddzx_thsp (f_dcbm,f_bmlx,f_bmbm,f_spbm,f_qsrq,f_jsrq,f_bz) "
                "select '0101','1','0201',f_spbm,'20261201','20261231','' from tbspda "
                "where f_spbm like '9%' and cast(substr(f_spbm,2) as integer) % 30 = 1");
    }
    // The workbook is named by its row count, so a new --rows value makes a new file through the
    // script's make command, while the database is shared.
    if (!QFileInfo::exists(workbook))
        runPython({QStringLiteral("make"), workbook, QString::number(rows), kToday});
}

int run(const QString &folder, int rows, int repeat, bool withPeer)
{
    const QString database = folder + QStringLiteral("/import.sqlite");
    const QString workbook = folder + QStringLiteral("/returnable-%1.xlsx").arg(rows);
    prepare(database, workbook, rows);

    const DataServiceClient client = BenchDatabase::OpenService(database, kToday);
    QString error;

    std::printf("workbook: %s (%lld bytes), %d rows\n", qPrintable(workbook),
                static_cast<long long>(QFileInfo(workbook).size()), rows);
    std::optional<SheetText> sheet;
    // The sheet is read once per repeat and the best time is kept; the detail gives the first
    // row's column count, which is 0 when the sheet has no rows, or the read's error text when the
    // read failed.
    ReportTiming("read the active sheet", BestOf(repeat, [&] { sheet = ReadWorkbook(workbook, &error); }),
                 sheet ? QStringLiteral("%1 rows x %2 columns").arg(sheet->rows.size()).arg(sheet->rows.value(0).size())
                       : error);
    if (!sheet)
        return 1;

    {
        // The first measurement: a page whose rows no grid shows, with 30 data rows like the
        // grid-backed page below, given the already read sheet so file reading is not timed.
        QuietFeedback quiet;
        const std::unique_ptr<EntryPage> made = MakeEntryPage(ReturnSettings::KindReturnable, quiet);
        EntryPage &plain = *made;
        plain.rows().setDataRows(30);
        plain.service = &client;
        plain.currentDate = kToday;
        plain.dcCode = kCentre;
        CountingProgress none;
        ReportTiming("import into a page without widgets", BestOf(repeat, [&] {
                         WorkbookImport(plain, none).run(sheet, QString());
                     }));
    }

    // The shown grid gets the page's columns with their headers and widths.
    TAdvColumnGrid grid;
    for (const PageColumns::Column &column : PageColumns::OfPage(ReturnSettings::KindReturnable)) {
        TGridColumnItem *item = grid.Columns().Add();
        item->SetHeader(column.header);
        item->SetWidth(column.width);
    }
    // 32 grid rows; the page gets RowCount() - 2 = 30 data rows.
    grid.SetRowCount(32);
    grid.resize(900, 600);
    grid.show();
    QuietFeedback feedback;
    const std::unique_ptr<EntryPage> pageMade = MakeEntryPage(ReturnSettings::KindReturnable, feedback);
    EntryPage &page = *pageMade;
    // The grid shows the page's rows, as in the entry form.
    page.rows().setDataRows(grid.RowCount() - 2);
    grid.SetRowsModel(&page.rows());
    page.service = &client;
    page.currentDate = kToday;
    page.dcCode = kCentre;
    int imported = 0;
    int refused = 0;
    CountingProgress progress;
    // Each run keeps the imported and refused counts of its import, and the last run's counts are
    // the ones compared with the peer; processEvents lets the grid paint inside the timed span.
    const auto importOnce = [&] {
        WorkbookImport import(page, progress);
        import.run(sheet, QString());
        imported = import.importedRows();
        refused = int(import.errorLines().size());
        QApplication::processEvents(); // the grid paints what it got
    };
    const Timing importing = BestOf(repeat, importOnce);
    ReportTiming("import into the page (checks and grid)", importing,
                 QStringLiteral("%1 imported, %2 refused, grid rows %3").arg(imported).arg(refused).arg(grid.RowCount()));
    // What a user waits for: the file imported into an empty page.
    Timing whole;
    // A fresh grid and page are built for each run, so every timed import starts from an empty
    // page; the setup and the first processEvents stay outside the timing, and the timed part
    // reads the file itself and paints. The run with the least CPU time is kept.
    for (int i = 0; i < repeat; ++i) {
        TAdvColumnGrid fresh;
        for (const PageColumns::Column &column : PageColumns::OfPage(ReturnSettings::KindReturnable))
            fresh.Columns().Add()->SetHeader(column.header);
        fresh.SetRowCount(32);
        fresh.resize(900, 600);
        fresh.show();
        const std::unique_ptr<EntryPage> freshMade = MakeEntryPage(ReturnSettings::KindReturnable, feedback);
        EntryPage &freshPage = *freshMade;
        freshPage.rows().setDataRows(fresh.RowCount() - 2);
        fresh.SetRowsModel(&freshPage.rows());
        freshPage.service = &client;
        freshPage.currentDate = kToday;
        freshPage.dcCode = kCentre;
        QApplication::processEvents();
        const Timing t = TimeOnce([&] {
            WorkbookImport(freshPage, progress).run(workbook);
            QApplication::processEvents();
        });
        if (whole.wall < 0 || t.cpu < whole.cpu)
            whole = t;
    }
    ReportTiming("file to filled page (empty page)", whole);

    // With --no-peer, only this program's own measurements are reported.
    if (!withPeer)
        return 0;
    Timing peer;
    QStringList answer;
    // The script answers with three fields split by single spaces: its own time in seconds, rows
    // imported, rows refused. The time is turned into milliseconds, for example 1.234 becomes
    // 1234, and is stored as both the wall and the CPU time of the best run, so Python's start-up
    // is not counted.
    for (int i = 0; i < repeat; ++i) {
        QElapsedTimer timer;
        timer.start();
        answer = runPython({QStringLiteral("check"), workbook, database, kToday, kCentre}).split(QLatin1Char(' '));
        const qint64 seconds = qint64(answer.value(0).toDouble() * 1000);
        if (peer.wall < 0 || seconds < peer.wall)
            peer = {seconds, seconds};
    }
    ReportTiming("peer: openpyxl + sqlite3 (inside the script)", peer,
                 QStringLiteral("%1 imported, %2 refused").arg(answer.value(1), answer.value(2)));
    // A different imported or refused count from the peer fails the benchmark with exit code 1.
    if (answer.value(1).toInt() != imported || answer.value(2).toInt() != refused) {
        std::fprintf(stderr, "the peer and the import disagree\n");
        return 1;
    }
    // The denominator is held at 1 or more, so a zero wall time does not divide by zero.
    std::printf("ratio peer / ours (file to filled page, wall): %.1f\n", double(peer.wall) / double(std::max<qint64>(1, whole.wall)));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    // Defaults: 50 000 rows and 3 repeats; a repeat count below 1 becomes 1.
    parser.addOption({"rows", "rows of the sheet", "N", "50000"});
    parser.addOption({"file", "folder for the database and the workbook (reused when present)", "DIR"});
    parser.addOption({"repeat", "runs of each measurement; the best is shown", "R", "3"});
    parser.addOption({"no-peer", "skip the Python peer"});
    parser.process(app);
    // Without --file, the database and workbook go into a temporary folder that is removed when
    // main returns.
    QTemporaryDir temp;
    const QString folder = parser.isSet("file") ? parser.value("file") : temp.path();
    // Failures from preparing the files or from the Python script arrive as exceptions and end the
    // program with exit code 1.
    try {
        return run(folder, parser.value("rows").toInt(), std::max(1, parser.value("repeat").toInt()),
                   !parser.isSet("no-peer"));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
}
