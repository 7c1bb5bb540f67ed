// The two query forms at scale, the whole way from the statement leaving the
// form to the first rows painted in the grid, against the engine alone
// running the same statement:
//
// - the bill search of returnable goods over 24 months of bills holding
//   --lines detail lines of that kind in all;
// - the settings browser of returnable goods over --rows live settings.
//
// The way measured, stage by stage: QueryData into an in-memory table; the
// kind's fields selected from it and loaded into the grid's table; the query
// grid told of the load; the grid painted once. The engine: the sqlite3 shell
// writing the rows to /dev/null (when it is installed) and a bare
// sqlite3_step loop reading every column's text.
//
//   bench_search_load [--lines N] [--rows N] [--file PATH] [--today YYYYMMDD]
//                     [--repeat R] [--only search|browse] [--no-engine]
//
// The database is the demo (scale 1, 24 months up to --today) with the bills,
// settings and goods added directly; a file that already holds them is reused.
#include "BenchDatabase.h"
#include "BenchTiming.h"

#include "common/global.h"
#include "dataservice/ClientDataSet.h"
#include "dataservice/DataPacket.h"
#include "dataservice/DataServiceClient.h"
#include "queries/QueryKinds.h"
#include "queries/QueryStatements.h"
#include "service/DataServiceFactory.h"
#include "service/MonthRange.h"
#include "ui/AdvDBEh.h"
#include "ui/UiContext.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>

namespace {

constexpr int kMonthsBack = 23; // the go-live month and 23 more: 24 months
constexpr int kKind = SettingsQuery::KindReturnable;

struct Setup {
    QString file;
    QString today;
    int lines = 0;
    int rows = 0;
};

// The months of the demo: its go-live month to today's.
QStringList demoMonths(BenchSqlite &db, const QString &today)
{
    const QString first = db.column(QStringLiteral("select f_csz from tbSysMsg where f_Csmc='qyny'")).value(0);
    return MonthsFromTo(first, today.left(6));
}

void prepareDatabase(const Setup &setup)
{
    QString error;
    if (!QFile::exists(setup.file) && !BenchDatabase::CreateDemo(setup.file, kMonthsBack, setup.today, &error))
        throw std::runtime_error("cannot create the demo: " + error.toStdString());
    BenchSqlite db(setup.file);
    const QStringList months = demoMonths(db, setup.today);
    db.exec("begin");
    if (db.number(QStringLiteral("select count(*) from tbspda where f_spbm like '9%'")) < BenchDatabase::kGoods)
        BenchDatabase::AddGoods(db);
    const qint64 settings = db.number(QStringLiteral("select count(*) from tbddzx_thsp"));
    if (settings < setup.rows)
        BenchDatabase::AddReturnableSettings(db, int(setup.rows - settings));
    const qint64 lines = BenchDatabase::ReturnableBillLines(db, months);
    if (lines < setup.lines)
        BenchDatabase::AddReturnableBills(db, months, int(setup.lines - lines), setup.today);
    db.exec("commit");
}

// The engine alone: every row stepped through, every column read as text.
int stepAll(const QString &file, const QString &sql)
{
    BenchSqlite db(file, SQLITE_OPEN_READONLY);
    sqlite3_stmt *statement = db.prepare(sql);
    const int columns = sqlite3_column_count(statement);
    int rows = 0;
    std::size_t bytes = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            sqlite3_column_text(statement, c);
            bytes += std::size_t(sqlite3_column_bytes(statement, c));
        }
        ++rows;
    }
    sqlite3_finalize(statement);
    if (bytes == 0 && rows > 0)
        throw std::runtime_error("the rows read as empty");
    return rows;
}

// The stages of the way from the statement to the painted grid.
struct Stages {
    Timing query;  // QueryData into an in-memory table
    Timing select; // the kind's fields selected and loaded into the grid's table
    Timing bind;   // the grid told of the load
    Timing paint;  // the grid painted once
    Timing total() const
    {
        return {query.wall + select.wall + bind.wall + paint.wall, query.cpu + select.cpu + bind.cpu + paint.cpu};
    }
};

// A grid set up as the form sets it up for the kind's fields.
class FormGrid {
public:
    FormGrid(const UiContext &ui, SettingsQuery::Form form) : m_grid(ui), m_fields(SettingsQuery::Fields(form, kKind))
    {
        for (const SettingsQuery::ResultField &field : std::as_const(m_fields)) {
            if (!field.hasColumn)
                continue;
            TColumnEh *column = m_grid.AddColumn(field.def.name, field.label, 90);
            column->SetTitleButton(form == SettingsQuery::Form::Browser);
        }
        m_grid.SetAutoSorted(true);
        m_grid.SetShowSumCount(true);
        m_grid.SetDataSet(&m_shown);
        m_grid.resize(1280, 720);
        m_grid.show();
        QApplication::processEvents();
    }

    Stages load(const DataServiceClient &client, const QString &sql)
    {
        Stages stages;
        ClientDataSet result;
        stages.query = TimeOnce([&] {
            QVariant errors;
            if (!client.QueryData(sql, result, &errors))
                throw std::runtime_error(BuildErrorText(errors, QString()).toStdString());
        });
        stages.select = TimeOnce([&] {
            const ResultTablePtr selected = ResultTable::selectFields(result.table(), SettingsQuery::FieldDefs(m_fields));
            m_shown.loadPacket(DataPacket::fromTable(selected));
        });
        stages.bind = TimeOnce([&] { m_grid.DataSetChanged(); });
        stages.paint = TimeOnce([&] {
            QApplication::processEvents();
            m_picture = m_grid.grab();
        });
        if (m_picture.isNull())
            throw std::runtime_error("the grid painted nothing");
        return stages;
    }

    int rows() const { return m_shown.recordCount(); }
    QString footer() const { return m_grid.ColumnCount() ? m_grid.Column(0)->Footer().value : QString(); }

private:
    ClientDataSet m_shown;
    TAdvDBGridEh m_grid;
    QList<SettingsQuery::ResultField> m_fields;
    QPixmap m_picture;
};

double ratio(qint64 part, qint64 whole)
{
    return double(part) / double(std::max<qint64>(whole, 1));
}

void measure(const char *title, const Setup &setup, const DataServiceClient &client, const UiContext &ui,
             SettingsQuery::Form form, const QString &sql, int repeat, bool engine)
{
    std::printf("\n== %s (statement %lld characters)\n", title, static_cast<long long>(sql.size()));
    std::optional<Timing> shell;
    Timing step;
    if (engine) {
        shell = SqliteShellRun(setup.file, sql, repeat);
        if (shell)
            ReportTiming("(a) sqlite3 shell to /dev/null", *shell, QStringLiteral("(processor time of the shell)"));
        else
            std::printf("(a) sqlite3 shell: not installed\n");
        int rows = 0;
        step = BestOf(repeat, [&] { rows = stepAll(setup.file, sql); });
        ReportTiming("(b) sqlite3_step loop, every column as text", step, QStringLiteral("%1 rows").arg(rows));
    }

    FormGrid grid(ui, form);
    Stages best;
    for (int i = 0; i < repeat; ++i) {
        const Stages stages = grid.load(client, sql);
        if (best.query.cpu < 0 || stages.total().cpu < best.total().cpu)
            best = stages;
    }
    const Timing total = best.total();
    ReportTiming("(c) statement to painted grid", total, QStringLiteral("%1 rows, footer %2").arg(grid.rows()).arg(grid.footer()));
    const struct {
        const char *what;
        Timing t;
    } parts[] = {
        {"    QueryData into an in-memory table", best.query},
        {"    fields selected, loaded into the grid's", best.select},
        {"    grid told of the load", best.bind},
        {"    first rows painted", best.paint},
    };
    for (const auto &p : parts)
        ReportTiming(p.what, p.t, QStringLiteral("%1% of (c)").arg(100.0 * ratio(p.t.cpu, total.cpu), 0, 'f', 1));
    if (!engine)
        return;
    if (shell)
        std::printf("%-44s %6.2f cpu %6.2f wall\n", "    ratio c/a", ratio(total.cpu, shell->cpu), ratio(total.wall, shell->wall));
    std::printf("%-44s %6.2f cpu %6.2f wall\n", "    ratio c/b", ratio(total.cpu, step.cpu), ratio(total.wall, step.wall));
    std::printf("%-44s %6.2f cpu %6.2f wall\n", "    ratio QueryData/b", ratio(best.query.cpu, step.cpu),
                ratio(best.query.wall, step.wall));
}

int run(const Setup &setup, int repeat, const QString &only, bool engine)
{
    QElapsedTimer timer;
    timer.start();
    prepareDatabase(setup);
    QStringList months;
    {
        BenchSqlite db(setup.file, SQLITE_OPEN_READONLY);
        months = demoMonths(db, setup.today);
        std::printf("database %s ready in %lld ms: %d months %s..%s, %lld returnable-goods bill lines, %lld settings\n",
                    qPrintable(setup.file), static_cast<long long>(timer.elapsed()), int(months.size()),
                    qPrintable(months.value(0)), qPrintable(months.value(months.size() - 1)),
                    static_cast<long long>(BenchDatabase::ReturnableBillLines(db, months)),
                    static_cast<long long>(db.number(QStringLiteral("select count(*) from tbddzx_thsp"))));
    }

    const DataServiceClient client = BenchDatabase::OpenService(setup.file, setup.today);

    QTemporaryDir settings;
    const UiContext ui = UiContext::inFolder(nullptr, settings.path());
    using namespace SettingsQuery;
    if (only.isEmpty() || only == QLatin1String("search")) {
        const QString begin = months.value(0) + QStringLiteral("01");
        const QString sql = BillSearchFinal(WrapWithCondition(BillSearchBase(kKind, begin, setup.today), QString()), begin,
                                            setup.today);
        measure("bill search, returnable goods, every month", setup, client, ui, Form::BillSearch, sql, repeat, engine);
    }
    if (only.isEmpty() || only == QLatin1String("browse"))
        measure("settings browser, returnable goods", setup, client, ui, Form::Browser,
                BrowserFinal(WrapWithCondition(BrowserBase(kKind), QString())), repeat, engine);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"lines", "returnable-goods bill lines over the 24 months", "N", "1000000"});
    parser.addOption({"rows", "live returnable-goods settings", "N", "1000000"});
    parser.addOption({"file", "the database file (reused when it holds the rows)", "PATH"});
    parser.addOption({"today", "the service's date, the last day searched", "YYYYMMDD", "20250630"});
    parser.addOption({"repeat", "runs of each measurement; the best is shown", "R", "3"});
    parser.addOption({"only", "run only one form: search or browse", "FORM"});
    parser.addOption({"no-engine", "skip the engine-alone runs (for profiling the rest)"});
    parser.process(app);
    QTemporaryDir temp;
    Setup setup;
    setup.file = parser.isSet("file") ? parser.value("file") : temp.filePath("search.sqlite");
    setup.today = parser.value("today");
    setup.lines = parser.value("lines").toInt();
    setup.rows = parser.value("rows").toInt();
    if (!QDate::fromString(setup.today, QStringLiteral("yyyyMMdd")).isValid()) {
        std::fprintf(stderr, "--today takes a date YYYYMMDD\n");
        return 2;
    }
    try {
        return run(setup, std::max(1, parser.value("repeat").toInt()), parser.value("only"), !parser.isSet("no-engine"));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
}
