/*
 * Builds and fills a SQLite database for benchmarks of the returns data service. BenchSqlite wraps
 * one raw connection and turns every failed open, exec, prepare or step into a std::runtime_error
 * carrying SQLite's message. CreateDemo has the data service create its demo database in the file.
 * AddGoods, AddReturnableSettings and AddReturnableBills then bulk-insert synthetic rows through
 * reused prepared statements, drawing keys from centres, departments and operators already in the
 * file. ReturnableBillLines counts the bill lines back, and OpenService opens the service over the
 * file for measuring.
 */
#include "BenchDatabase.h"

#include "dataservice/DataServiceClient.h"

#include "common/ReturnSchema.h"
#include "service/DataServiceFactory.h"

#include <QDate>
#include <QFile>
#include <QList>
#include <QPair>

#include <algorithm>
#include <stdexcept>
#include <string>

BenchSqlite::BenchSqlite(const QString &file, int flags)
{
    // A failed open throws from the constructor; fail reports SQLite's message when the open still
    // left a handle in m_db, otherwise "no connection".
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, flags, nullptr) != SQLITE_OK)
        fail("open");
}

BenchSqlite::~BenchSqlite()
{
    sqlite3_close_v2(m_db);
}

void BenchSqlite::exec(const char *sql)
{
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(sql);
}

sqlite3_stmt *BenchSqlite::prepare(const QString &sql)
{
    sqlite3_stmt *statement = nullptr;
    // A length of -1 reads the SQL up to its terminator; on failure the error names at most the
    // first 200 characters of the statement.
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
        fail(qPrintable(sql.left(200)));
    return statement;
}

QStringList BenchSqlite::column(const QString &sql)
{
    sqlite3_stmt *statement = prepare(sql);
    QStringList values;
    // Only the first column is read, and the loop ends quietly on the first result that is not a
    // row, so a failing query returns the rows gathered so far instead of throwing.
    while (sqlite3_step(statement) == SQLITE_ROW)
        values << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    return values;
}

qint64 BenchSqlite::number(const QString &sql)
{
    // No rows, or a non-numeric value, give 0, because value(0) of an empty list is an empty
    // string.
    return column(sql).value(0).toLongLong();
}

void BenchSqlite::stepOnce(sqlite3_stmt *statement)
{
    // Only for statements that return no rows; the reset lets the caller bind new values and run
    // the same statement again.
    if (sqlite3_step(statement) != SQLITE_DONE)
        fail("insert");
    sqlite3_reset(statement);
}

void BenchSqlite::fail(const char *what) const
{
    throw std::runtime_error(std::string(what) + ": " + (m_db ? sqlite3_errmsg(m_db) : "no connection"));
}

void BindText(sqlite3_stmt *statement, int index, const QByteArray &text)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since callers pass temporaries that die right
    // after this call.
    sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

namespace BenchDatabase {

namespace {

QByteArray goodsCode(int goods)
{
    // Codes wrap at kGoods and are padded to seven digits after a leading 9, e.g. goods 42 gives
    // "90000042".
    return QByteArray("9") + QByteArray::number(goods % kGoods).rightJustified(7, '0');
}

QByteArray digits(const QDate &date)
{
    // E.g. 5 March 2025 gives "20250305".
    return date.toString(QStringLiteral("yyyyMMdd")).toLatin1();
}

// Indexed by i % 10 and line % 10, so it must hold exactly ten entries.
const char *const kRemarks[] = {"", "", "季节性商品", "临期可退", "质量问题退货", "供应商同意退货", "促销结束退货",
                                "包装破损", "O'Brien 清退", "按合同退货"};

// Department keys a setting may name: all departments, every department,
// every department class.
QList<QPair<QByteArray, QByteArray>> departmentKeys(BenchSqlite &db)
{
    // Index 0 is always the all-departments key, followed by stores with f_mj=1, then department
    // classes.
    QList<QPair<QByteArray, QByteArray>> keys{{"2", ""}};
    for (const QString &store : db.column(QStringLiteral("select f_bmbm from tbbmda where f_mj=1 order by f_bmbm")))
        keys.append({"1", store.toUtf8()});
    for (const QString &cls : db.column(QStringLiteral("select f_bmflbm from tbbmflda order by f_bmflbm")))
        keys.append({"0", cls.toUtf8()});
    return keys;
}

QStringList centres(BenchSqlite &db)
{
    QStringList codes = db.column(QStringLiteral("select distinct f_dcbm from tbddzx_thsp order by f_dcbm"));
    // The fallback keeps the list non-empty, so callers can take indices modulo its size.
    if (codes.isEmpty())
        codes << QStringLiteral("0101");
    return codes;
}

} // namespace

bool CreateDemo(const QString &file, int monthsBack, const QString &today, QString *error)
{
    DataServiceOptions options;
    options.databaseUrl = QStringLiteral("sqlite:") + file;
    options.demo = true;
    options.demoMonthsBack = monthsBack;
    options.today = today;
    // Opening with demo set makes the service build the demo data; only the file is wanted, so the
    // service is released at once.
    HalvaneMIS_TLB::ICoorDisp *service = OpenDataService(options, error);
    if (!service)
        return false;
    service->Release();
    return true;
}

void AddGoods(BenchSqlite &db)
{
    static const char *const brands[] = {"光明", "蒙牛", "伊利", "农夫山泉", "康师傅", "统一", "娃哈哈", "旺旺", "达利园", "三只松鼠"};
    static const char *const products[] = {"纯牛奶", "酸奶", "矿泉水", "方便面", "绿茶", "饼干", "果汁", "咖啡", "薯片", "巧克力",
                                           "面包", "火腿肠", "奶茶", "豆浆", "牛肉干", "瓜子", "花生", "蛋糕", "可乐", "米饭"};
    static const char *const flavours[] = {"原味", "草莓", "香草", "麻辣", "五香", "柠檬", "蜂蜜", "海盐", "芒果", "红枣",
                                           "黑糖", "抹茶", "椰子", "番茄", "烧烤", "葱香", "奶油", "山楂", "蓝莓", "桂花",
                                           "红豆", "绿豆", "核桃", "杏仁", "香辣"};
    static const char *const packs[] = {"250ml", "500ml", "1L", "100g", "200g", "500g", "6连包", "12袋", "家庭装", "礼盒"};
    sqlite3_stmt *insert = db.prepare(QStringLiteral("insert or ignore into tbspda (f_spbm,f_spmc,f_jb,f_mj,f_xsdj) values(?,?,2,1,?)"));
    for (int i = 0; i < kGoods; ++i) {
        BindText(insert, 1, goodsCode(i));
        // Brand, product, flavour and pack change at steps of 1, 10, 200 and 5000, giving 50000
        // distinct names; e.g. i=12345 picks indices 5, 14, 11 and 2.
        BindText(insert, 2, QByteArray(brands[i % 10]) + products[i / 10 % 20] + flavours[i / 200 % 25] + packs[i / 5000 % 10]);
        // Prices run from 1.5 to 49.5 in steps of 0.5.
        sqlite3_bind_double(insert, 3, 1.5 + (i % 97) * 0.5);
        db.stepOnce(insert);
    }
    sqlite3_finalize(insert);
}

void AddReturnableSettings(BenchSqlite &db, int rows)
{
    const QStringList dcs = centres(db);
    const auto departments = departmentKeys(db);
    sqlite3_stmt *insert = db.prepare(QStringLiteral("insert or ignore into tbddzx_thsp (f_dcbm,f_bmlx,f_bmbm,f_spbm,f_qsrq,f_jsrq,f_bz) "
                                                     "values(?,?,?,?,?,?,?)"));
    for (int i = 0; i < rows; ++i) {
        // Each block of kGoods rows covers every goods code under one centre and department; slots
        // step through the centres first, e.g. with two centres slots 0, 1, 2 give (centre 0, key
        // 0), (centre 1, key 0), (centre 0, key 1).
        const int slot = i / kGoods;
        const auto &department = departments.at((slot / dcs.size()) % departments.size());
        BindText(insert, 1, dcs.at(slot % dcs.size()).toUtf8());
        BindText(insert, 2, department.first);
        BindText(insert, 3, department.second);
        BindText(insert, 4, goodsCode(i));
        const QByteArray month = QByteArray::number(1 + i % 12).rightJustified(2, '0');
        // Periods run from the 1st to the 28th, a day every month has, including February.
        BindText(insert, 5, "2025" + month + "01");
        BindText(insert, 6, "2025" + month + "28");
        BindText(insert, 7, kRemarks[i % 10]);
        db.stepOnce(insert);
    }
    sqlite3_finalize(insert);
}

void AddReturnableBills(BenchSqlite &db, const QStringList &months, int lines, const QString &lastDay)
{
    constexpr int kLinesPerBill = 50;
    const QStringList dcs = centres(db);
    const auto departments = departmentKeys(db);
    QList<QPair<QByteArray, QByteArray>> operators;
    for (const QString &row : db.column(QStringLiteral("select f_zybm||'|'||f_zymc from tbzyda order by f_zybm")))
        operators.append({row.section(QLatin1Char('|'), 0, 0).toUtf8(), row.section(QLatin1Char('|'), 1).toUtf8()});
    if (operators.isEmpty())
        operators.append(qMakePair(QByteArray("001"), QByteArray("管理员")));
    const QDate last = QDate::fromString(lastDay, QStringLiteral("yyyyMMdd"));
    int line = 0; // over every month, for the spread of keys and values
    for (int m = 0; m < months.size(); ++m) {
        const QString month = months.at(m);
        // The remainder goes to the first months: 250 lines over 3 months give 84, 83 and 83.
        const int monthLines = lines / int(months.size()) + (m < lines % months.size() ? 1 : 0);
        const QDate first(month.left(4).toInt(), month.mid(4).toInt(), 1);
        // A month running past lastDay only spreads bills up to it, e.g. 202503 with 20250310
        // gives 10 days; a lastDay before the month still gives 1.
        const int days = std::max(1, last.isValid() && first.addDays(first.daysInMonth() - 1) > last
                                         ? int(first.daysTo(last)) + 1
                                         : first.daysInMonth());
        // Numbering continues after the largest bill number already in that month's table, so a
        // second run appends.
        qint64 number = db.number(QStringLiteral("select ifnull(max(f_djh),0) from ") + ReturnSchema::BillMasterTable(month));
        sqlite3_stmt *master = db.prepare(QStringLiteral("insert into %1 (f_zdrq,f_djh,f_zdrbm,f_zdrmc,f_thlb) values(?,?,?,?,'1')")
                                              .arg(ReturnSchema::BillMasterTable(month)));
        sqlite3_stmt *detail = db.prepare(QStringLiteral("insert into %1 (f_djh,f_dnxh,f_czlx,f_dcbm,f_bmlx,f_bmbm,f_spbm,f_qsrq,"
                                                         "f_jsrq,f_bz,f_thrq) values(?,?,?,?,?,?,?,?,?,?,'')")
                                              .arg(ReturnSchema::BillDetailTable(month)));
        // Rounds up: 120 lines make 3 bills of 50, 50 and 20 lines.
        const int bills = (monthLines + kLinesPerBill - 1) / kLinesPerBill;
        for (int b = 0; b < bills; ++b) {
            const QByteArray billNumber = QByteArray::number(++number).rightJustified(10, '0');
            // Bills are spread evenly over the days, e.g. 3 bills over 31 days fall on days 0, 10
            // and 20; the qint64 keeps b * days from overflowing.
            const QDate day = first.addDays(qint64(b) * days / bills);
            const auto &maker = operators.at(b % operators.size());
            BindText(master, 1, digits(day));
            BindText(master, 2, billNumber);
            BindText(master, 3, maker.first);
            BindText(master, 4, maker.second);
            db.stepOnce(master);
            const QByteArray dc = dcs.at(b % dcs.size()).toUtf8();
            const int count = std::min(kLinesPerBill, monthLines - b * kLinesPerBill);
            for (int n = 1; n <= count; ++n, ++line) {
                const auto &department = departments.at(line / 7 % departments.size());
                // Line % 10 values 0–5 give operation 0, 6–8 give 1 and 9 gives 2, a 60/30/10 mix;
                // operation 2 lines get empty dates below.
                const int operation = line % 10 < 6 ? 0 : line % 10 < 9 ? 1 : 2;
                BindText(detail, 1, billNumber);
                sqlite3_bind_int(detail, 2, n);
                BindText(detail, 3, QByteArray::number(operation));
                BindText(detail, 4, dc);
                BindText(detail, 5, department.first);
                BindText(detail, 6, department.second);
                // The multiplier scatters consecutive lines over goods codes, and the qint64
                // product avoids int overflow for large line counts.
                BindText(detail, 7, goodsCode(int(qint64(line) * 7919 % kGoods)));
                BindText(detail, 8, operation == 2 ? QByteArray() : digits(day));
                // Periods end 30 to 329 days after the bill day.
                BindText(detail, 9, operation == 2 ? QByteArray() : digits(day.addDays(30 + line % 300)));
                BindText(detail, 10, kRemarks[line % 10]);
                db.stepOnce(detail);
            }
        }
        // Statements are per month because the table names differ by month.
        sqlite3_finalize(master);
        sqlite3_finalize(detail);
    }
}

qint64 ReturnableBillLines(BenchSqlite &db, const QStringList &months)
{
    qint64 lines = 0;
    for (const QString &month : months)
        lines += db.number(QStringLiteral("select count(*) from %1 cb join %2 zb on cb.f_djh=zb.f_djh where zb.f_thlb='1'")
                               .arg(ReturnSchema::BillDetailTable(month), ReturnSchema::BillMasterTable(month)));
    return lines;
}

} // namespace BenchDatabase

DataServiceClient BenchDatabase::OpenService(const QString &file, const QString &today)
{
    DataServiceOptions options;
    options.databaseUrl = QStringLiteral("sqlite:") + file;
    // Unlike CreateDemo, demo is left unset, so the existing file is opened as it is.
    options.today = today;
    QString error;
    HalvaneMIS_TLB::ICoorDisp *service = OpenDataService(options, &error);
    if (!service)
        throw std::runtime_error("cannot open the data service: " + error.toStdString());
    DataServiceClient client(service);
    service->Release(); // the client holds it now
    return client;
}
