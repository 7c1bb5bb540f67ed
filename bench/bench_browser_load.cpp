// Loading a million settings rows into the browser: the engine alone against
// the whole way from the data service into the in-memory table, the memory
// the loaded table takes, and filtering and sorting the loaded rows.
//
//   bench_browser_load [--rows N] [--file PATH] [--repeat R]
//
// The database is the demo (scale 1) with N returnable-goods settings (and
// the goods they name) added directly; an existing file that already holds
// them is reused.
#include "common/global.h"
#include "dataservice/ClientDataSet.h"
#include "dataservice/DataServiceClient.h"
#include "service/DataServiceFactory.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <functional>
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

constexpr int kGoods = 50000;

// A sqlite3 connection closed on every way out.
class Sqlite {
public:
    explicit Sqlite(const QString &file, int flags = SQLITE_OPEN_READWRITE)
    {
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, flags, nullptr) != SQLITE_OK)
            fail("open");
    }
    ~Sqlite() { sqlite3_close_v2(m_db); }
    Sqlite(const Sqlite &) = delete;
    Sqlite &operator=(const Sqlite &) = delete;

    sqlite3 *db() const { return m_db; }
    void exec(const char *sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(sql);
    }
    sqlite3_stmt *prepare(const QString &sql)
    {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
            fail(qPrintable(sql));
        return statement;
    }
    QStringList column(const QString &sql)
    {
        sqlite3_stmt *statement = prepare(sql);
        QStringList values;
        while (sqlite3_step(statement) == SQLITE_ROW)
            values << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        return values;
    }
    [[noreturn]] void fail(const char *what) const
    {
        throw std::runtime_error(std::string(what) + ": " + (m_db ? sqlite3_errmsg(m_db) : "no connection"));
    }

private:
    sqlite3 *m_db = nullptr;
};

void bindText(sqlite3_stmt *statement, int index, const QByteArray &text)
{
    sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

void stepOnce(Sqlite &db, sqlite3_stmt *statement)
{
    if (sqlite3_step(statement) != SQLITE_DONE)
        db.fail("insert");
    sqlite3_reset(statement);
}

// Goods with realistic names: brand, product, flavour and pack.
void addGoods(Sqlite &db)
{
    static const char *const brands[] = {"光明", "蒙牛", "伊利", "农夫山泉", "康师傅", "统一", "娃哈哈", "旺旺", "达利园", "三只松鼠"};
    static const char *const products[] = {"纯牛奶", "酸奶", "矿泉水", "方便面", "绿茶", "饼干", "果汁", "咖啡", "薯片", "巧克力",
                                           "面包", "火腿肠", "奶茶", "豆浆", "牛肉干", "瓜子", "花生", "蛋糕", "可乐", "米饭"};
    static const char *const flavours[] = {"原味", "草莓", "香草", "麻辣", "五香", "柠檬", "蜂蜜", "海盐", "芒果", "红枣",
                                           "黑糖", "抹茶", "椰子", "番茄", "烧烤", "葱香", "奶油", "山楂", "蓝莓", "桂花",
                                           "红豆", "绿豆", "核桃", "杏仁", "香辣"};
    static const char *const packs[] = {"250ml", "500ml", "1L", "100g", "200g", "500g", "6连包", "12袋", "家庭装", "礼盒"};
    sqlite3_stmt *insert = db.prepare(
        "insert or ignore into tbspda (f_spbm,f_spmc,f_jb,f_mj,f_xsdj) values(?,?,2,1,?)");
    for (int i = 0; i < kGoods; ++i) {
        bindText(insert, 1, QByteArray("9") + QByteArray::number(i).rightJustified(7, '0'));
        bindText(insert, 2, QByteArray(brands[i % 10]) + products[i / 10 % 20] + flavours[i / 200 % 25] + packs[i / 5000 % 10]);
        sqlite3_bind_double(insert, 3, 1.5 + (i % 97) * 0.5);
        stepOnce(db, insert);
    }
    sqlite3_finalize(insert);
}

// `rows` returnable-goods settings: each goods item for a run of department
// keys (all departments, specific stores, store classes) of the demo's centres.
void addSettings(Sqlite &db, int rows)
{
    QStringList centres = db.column("select distinct f_dcbm from tbddzx_thsp");
    if (centres.isEmpty())
        centres << QStringLiteral("0101");
    QList<QPair<QByteArray, QByteArray>> departments{{"2", ""}};
    for (const QString &store : db.column("select f_bmbm from tbbmda where f_mj=1 order by f_bmbm"))
        departments.append({"1", store.toUtf8()});
    for (const QString &cls : db.column("select f_bmflbm from tbbmflda order by f_bmflbm"))
        departments.append({"0", cls.toUtf8()});
    static const char *const remarks[] = {"", "", "季节性商品", "临期可退", "质量问题退货", "供应商同意退货", "促销结束退货",
                                          "包装破损", "O'Brien 清退", "按合同退货"};
    sqlite3_stmt *insert = db.prepare("insert or ignore into tbddzx_thsp (f_dcbm,f_bmlx,f_bmbm,f_spbm,f_qsrq,f_jsrq,f_bz) "
                                      "values(?,?,?,?,?,?,?)");
    for (int i = 0; i < rows; ++i) {
        const int goods = i % kGoods;
        const int slot = i / kGoods;
        const auto &department = departments.at((slot / centres.size()) % departments.size());
        bindText(insert, 1, centres.at(slot % centres.size()).toUtf8());
        bindText(insert, 2, department.first);
        bindText(insert, 3, department.second);
        bindText(insert, 4, QByteArray("9") + QByteArray::number(goods).rightJustified(7, '0'));
        const int month = 1 + i % 12;
        bindText(insert, 5, QByteArray("2025") + QByteArray::number(month).rightJustified(2, '0') + "01");
        bindText(insert, 6, QByteArray("2025") + QByteArray::number(month).rightJustified(2, '0') + "28");
        bindText(insert, 7, remarks[i % 10]);
        stepOnce(db, insert);
    }
    sqlite3_finalize(insert);
}

int settingsRows(const QString &file)
{
    Sqlite db(file, SQLITE_OPEN_READONLY);
    const QStringList count = db.column("select count(*) from tbddzx_thsp");
    return count.value(0).toInt();
}

bool prepareDatabase(const QString &file, int rows, QString *error)
{
    if (QFile::exists(file) && settingsRows(file) >= rows)
        return true;
    DataServiceOptions options;
    options.databaseUrl = QStringLiteral("sqlite:") + file;
    options.demo = true;
    options.demoMonthsBack = 1;
    HalvaneMIS_TLB::ICoorDisp *service = OpenDataService(options, error);
    if (!service)
        return false;
    service->Release();
    Sqlite db(file);
    db.exec("begin");
    addGoods(db);
    addSettings(db, rows);
    db.exec("commit");
    return true;
}

// The engine alone: prepare and step through every row, reading nothing.
int stepAll(const QString &file, const QString &sql)
{
    Sqlite db(file, SQLITE_OPEN_READONLY);
    sqlite3_stmt *statement = db.prepare(sql);
    int rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW)
        ++rows;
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

// Wall and processor time of a step, in milliseconds.
struct Timing {
    qint64 wall = -1;
    qint64 cpu = -1;
};

qint64 cpuNow()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// The best of `repeat` runs (the machine may be shared: processor time is
// the steadier figure).
Timing bestOf(int repeat, const std::function<void()> &step)
{
    Timing best;
    for (int i = 0; i < repeat; ++i) {
        QElapsedTimer timer;
        timer.start();
        const qint64 cpu = cpuNow();
        step();
        const Timing t{timer.elapsed(), cpuNow() - cpu};
        if (best.wall < 0 || t.cpu < best.cpu)
            best = t;
    }
    return best;
}

void report(const char *what, const Timing &t, const QString &detail)
{
    std::printf("%-40s %6lld ms cpu %6lld ms wall  %s\n", what, static_cast<long long>(t.cpu),
                static_cast<long long>(t.wall), qPrintable(detail));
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
    const Timing engine = bestOf(repeat, [&] { engineRows = stepAll(file, kBrowserStatement); });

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
    const Timing load = bestOf(repeat, [&] {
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

    report("(a) engine alone (sqlite3_step loop)", engine, QStringLiteral("%1 rows").arg(engineRows));
    report("(b) QueryData into a ClientDataSet", load, QStringLiteral("%1 rows").arg(table.recordCount()));
    std::printf("%-40s %6.2f cpu %6.2f wall  (target <= 1.3)\n", "    ratio b/a",
                double(load.cpu) / double(std::max<qint64>(engine.cpu, 1)),
                double(load.wall) / double(std::max<qint64>(engine.wall, 1)));
    std::printf("%-40s %8.1f MiB\n", "UTF-8 size of the table's text", mib(utf8));
    std::printf("%-40s %8.1f MiB  %.2fx the text\n", "table held (columns)", mib(loaded->byteSize()),
                double(loaded->byteSize()) / double(utf8));
    std::printf("%-40s %8.1f MiB  %.2fx the text (target <= 2)\n", "peak growth of the process during the load", mib(peak),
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
        const Timing t = bestOf(repeat, [&] {
            table.setFilterText(QString::fromUtf8(f.expression));
            table.setFiltered(true);
        });
        report(f.what, t, QStringLiteral("%1 rows  (target < 500 ms)").arg(table.recordCount()));
    }
    table.setFiltered(false);
    table.addIndex(QStringLiteral("bench"), QStringLiteral("f_bmbm;f_spbm"), QStringLiteral("f_spbm"));
    const Timing sort = bestOf(repeat, [&] {
        table.setIndexName(QString());
        table.setIndexName(QStringLiteral("bench"));
    });
    report("sort: f_bmbm, f_spbm descending", sort,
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
