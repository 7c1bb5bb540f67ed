// Loading a million settings rows into the browser: the engine alone against
// the whole way from the data service into the in-memory table, the memory
// the loaded table takes, and filtering and sorting the loaded rows.
//
//   bench_browser_load [--rows N] [--file PATH] [--repeat R]
//
// The engine's time is given three ways: (a) stepping through the rows and
// reading nothing, (t) stepping and fetching every column's text, the least
// a client that shows the rows must do, and (s) the sqlite3 shell writing the
// rows to /dev/null, when it is installed. The load is compared with each.
//
// The database is the demo (scale 1) with N returnable-goods settings (and
// the goods they name) added directly; an existing file that already holds
// them is reused.
#include "BenchDatabase.h"
#include "BenchTiming.h"

#include "common/global.h"
#include "dataservice/ClientDataSet.h"
#include "dataservice/DataServiceClient.h"
#include "service/DataServiceFactory.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

// The settings browser's kind-1 statement as the form sends it with no
// query condition.
const QString kBrowserStatement = QStringLiteral(
    "select * from (select * from (select '0' f_select, f_dcbm,ps.f_bmmc f_dcmc,  case thxx.f_bmlx when '1' then '具体' "
    "when '0' then '分类' when '2' then '所有' end f_bmlx,thxx.f_bmbm, case thxx.f_bmlx when '1' then bm.f_bmmc when "
    "'0' then bmfl.f_bmflmc else '' end f_bmmc  , thxx.f_spbm,sp.f_spmc ,f_qsrq,f_jsrq,f_bz  from tbddzx_thsp thxx  "
    "left join tbbmda ps on thxx.f_dcbm=ps.f_bmbm  left join tbbmda bm on bm.f_bmbm=thxx.f_bmbm  left join tbbmflda "
    "bmfl on thxx.f_bmbm=bmfl.f_bmflbm  left join tbspda sp on sp.f_spbm=thxx.f_spbm ) thd  where '1'='1' ) stemp ");

int settingsRows(const QString &file)
{
    BenchSqlite db(file, SQLITE_OPEN_READONLY);
    return int(db.number(QStringLiteral("select count(*) from tbddzx_thsp")));
}

// The demo with the goods and `rows` settings added; a file that already
// holds them is reused, one that holds fewer gets the rest.
bool prepareDatabase(const QString &file, int rows, QString *error)
{
    if (QFile::exists(file) && settingsRows(file) >= rows)
        return true;
    if (!QFile::exists(file) && !BenchDatabase::CreateDemo(file, 1, QString(), error))
        return false;
    BenchSqlite db(file);
    db.exec("begin");
    BenchDatabase::AddGoods(db);
    BenchDatabase::AddReturnableSettings(db, rows);
    db.exec("commit");
    return true;
}

// The engine alone: prepare and step through every row. With `readText`
// every column's text is fetched too, the least any client that shows the
// rows (the sqlite3 shell among them) must do.
int stepAll(const QString &file, const QString &sql, bool readText)
{
    BenchSqlite db(file, SQLITE_OPEN_READONLY);
    sqlite3_stmt *statement = db.prepare(sql);
    const int columns = sqlite3_column_count(statement);
    int rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; readText && c < columns; ++c) {
            sqlite3_column_text(statement, c);
            sqlite3_column_bytes(statement, c);
        }
    }
    sqlite3_finalize(statement);
    return rows;
}

qint64 procStatus(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

// Resets the process's peak resident size to its current size (Linux).
bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

qint64 utf8TextSize(const ResultTable &table)
{
    qint64 total = 0;
    for (int column = 0; column < table.columnCount(); ++column) {
        const TextColumn *text = table.textColumn(column);
        if (!text)
            continue;
        std::vector<qint64> bytes(std::size_t(text->distinctCount()));
        for (qsizetype id = 0; id < text->distinctCount(); ++id)
            bytes[std::size_t(id)] = text->distinctValue(quint32(id)).toUtf8().size();
        for (const quint32 id : text->ids())
            total += bytes[id];
    }
    return total;
}

double mib(qint64 bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

int run(const QString &file, int rowsWanted, int repeat)
{
    QElapsedTimer timer;
    timer.start();
    QString error;
    if (!prepareDatabase(file, rowsWanted, &error)) {
        std::fprintf(stderr, "cannot prepare %s: %s\n", qPrintable(file), qPrintable(error));
        return 1;
    }
    std::printf("database %s: %d settings rows (ready in %lld ms)\n\n", qPrintable(file), settingsRows(file),
                static_cast<long long>(timer.elapsed()));

    int engineRows = 0;
    const Timing engine = BestOf(repeat, [&] { engineRows = stepAll(file, kBrowserStatement, false); });
    const Timing engineText = BestOf(repeat, [&] { engineRows = stepAll(file, kBrowserStatement, true); });
    const std::optional<Timing> shell = SqliteShellRun(file, kBrowserStatement, repeat);

    DataServiceOptions options;
    options.databaseUrl = QStringLiteral("sqlite:") + file;
    HalvaneMIS_TLB::ICoorDisp *service = OpenDataService(options, &error);
    if (!service) {
        std::fprintf(stderr, "cannot open the data service: %s\n", qPrintable(error));
        return 1;
    }
    const DataServiceClient client(service);
    service->Release();

    ClientDataSet table;
    qint64 peak = 0;
    const Timing load = BestOf(repeat, [&] {
        table = ClientDataSet();
        const qint64 before = procStatus("VmRSS:");
        const bool peakKnown = resetPeak();
        QVariant errors;
        if (!client.QueryData(kBrowserStatement, table, &errors))
            throw std::runtime_error(BuildErrorText(errors, QString()).toStdString());
        peak = peakKnown ? procStatus("VmHWM:") - before : -1;
    });
    const ResultTablePtr loaded = table.table();
    const qint64 utf8 = utf8TextSize(*loaded);

    ReportTiming("(a) engine: sqlite3_step loop", engine, QStringLiteral("%1 rows").arg(engineRows));
    ReportTiming("(t) engine: step + every column's text", engineText, QString());
    if (shell)
        ReportTiming("(s) sqlite3 shell > /dev/null", *shell, QString());
    else
        std::printf("%-44s not installed\n", "(s) sqlite3 shell > /dev/null");
    ReportTiming("(b) QueryData into a ClientDataSet", load, QStringLiteral("%1 rows").arg(table.recordCount()));
    const auto ratio = [&load](const char *what, const Timing &base) {
        std::printf("%-44s %6.2f cpu %6.2f wall  (target <= 1.3)\n", what,
                    double(load.cpu) / double(std::max<qint64>(base.cpu, 1)),
                    double(load.wall) / double(std::max<qint64>(base.wall, 1)));
    };
    ratio("    ratio b/a", engine);
    ratio("    ratio b/t", engineText);
    if (shell)
        ratio("    ratio b/s", *shell);
    std::printf("%-44s %8.1f MiB\n", "UTF-8 size of the table's text", mib(utf8));
    std::printf("%-44s %8.1f MiB  %.2fx the text\n", "table held (columns)", mib(loaded->byteSize()),
                double(loaded->byteSize()) / double(utf8));
    std::printf("%-44s %8.1f MiB  %.2fx the text (target <= 2)\n", "peak growth of the process during the load", mib(peak),
                double(peak) / double(utf8));

    const struct {
        const char *what;
        const char *expression;
    } filters[] = {
        {"filter: two conditions", "( f_bmlx = '具体' ) and ( f_qsrq >= '20250701' )"},
        {"filter: LIKE", "f_spmc LIKE '%奶%'"},
        {"filter: partial mismatch", "( f_spmc<>'temp@temp@temp' ) and (f_spmc NOT LIKE '%奶%')"},
    };
    std::printf("\n");
    for (const auto &f : filters) {
        table.setFiltered(false);
        const Timing t = BestOf(repeat, [&] {
            table.setFilterText(QString::fromUtf8(f.expression));
            table.setFiltered(true);
        });
        ReportTiming(f.what, t, QStringLiteral("%1 rows  (target < 500 ms)").arg(table.recordCount()));
    }
    table.setFiltered(false);
    // Case-insensitive, as the query grid sorts on a title click.
    table.addIndex(QStringLiteral("bench"), QStringLiteral("f_bmbm;f_spbm"), QStringLiteral("f_spbm"), true);
    const Timing sort = BestOf(repeat, [&] {
        table.setIndexName(QString());
        table.setIndexName(QStringLiteral("bench"));
    });
    ReportTiming("sort: f_bmbm, f_spbm descending", sort,
                 QStringLiteral("first %1/%2  (target < 500 ms)").arg(table.asString(1, "f_bmbm"), table.asString(1, "f_spbm")));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"rows", "settings rows in tbddzx_thsp", "N", "1000000"});
    parser.addOption({"file", "the database file (reused when it holds the rows)", "PATH"});
    parser.addOption({"repeat", "runs of each measurement; the best is shown", "R", "3"});
    parser.process(app);
    QTemporaryDir temp;
    const QString file = parser.isSet("file") ? parser.value("file") : temp.filePath("browser.sqlite");
    try {
        return run(file, parser.value("rows").toInt(), std::max(1, parser.value("repeat").toInt()));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
}
