// Databases for the benchmarks: the demo database with far more rows than
// the demo holds, added straight through sqlite3 (live returnable-goods
// settings, returnable-goods bills over months, the goods they name), and a
// small sqlite3 connection wrapper. The rows are deterministic, so that a
// file made once can be reused and gives the same figures.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

class DataServiceClient;

// A sqlite3 connection closed on every way out; failures throw
// std::runtime_error with the engine's message.
class BenchSqlite {
public:
    explicit BenchSqlite(const QString &file, int flags = SQLITE_OPEN_READWRITE);
    ~BenchSqlite();
    BenchSqlite(const BenchSqlite &) = delete;
    BenchSqlite &operator=(const BenchSqlite &) = delete;

    sqlite3 *db() const { return m_db; }
    void exec(const char *sql);
    sqlite3_stmt *prepare(const QString &sql);
    // The first column of every row, as text.
    QStringList column(const QString &sql);
    // The first column of the first row as a number (0 without a row).
    qint64 number(const QString &sql);
    // Runs a prepared insert once with its bound values and resets it.
    void stepOnce(sqlite3_stmt *statement);
    [[noreturn]] void fail(const char *what) const;

private:
    sqlite3 *m_db = nullptr;
};

void BindText(sqlite3_stmt *statement, int index, const QByteArray &text);

namespace BenchDatabase {

// The data service on the SQLite database `file`, its date pinned to
// `today` (YYYYMMDD; empty: the engine's clock). Throws std::runtime_error
// when the service cannot open it.
DataServiceClient OpenService(const QString &file, const QString &today = QString());

// Goods "9" + seven digits the added rows name.
inline constexpr int kGoods = 50000;

// Creates the demo database (scale 1) in `file` through the data service,
// its go-live month `monthsBack` months before `today` (YYYYMMDD; empty:
// the engine's clock). False with *error when it cannot.
bool CreateDemo(const QString &file, int monthsBack, const QString &today, QString *error);

// The kGoods goods with realistic names (brand, product, flavour, pack);
// goods already there are kept.
void AddGoods(BenchSqlite &db);

// `rows` returnable-goods settings: each goods item for a run of department
// keys (all departments, every department, every class) of the centres that
// have settings. Keys already there are kept.
void AddReturnableSettings(BenchSqlite &db, int rows);

// Returnable-goods bills of 50 lines over `months` (YYYYMM, their tables
// exist), `lines` lines in all spread evenly, numbered after each month's own
// bills, dated no later than `lastDay` (YYYYMMDD). The lines add, change and
// delete settings of every department type and name the bench goods.
void AddReturnableBills(BenchSqlite &db, const QStringList &months, int lines, const QString &lastDay);

// Lines of returnable-goods bills over `months`.
qint64 ReturnableBillLines(BenchSqlite &db, const QStringList &months);

} // namespace BenchDatabase
