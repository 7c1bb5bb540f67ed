// Workstations saving three-page settings bills into one month at the same
// moment, on one database: the program starts N copies of itself as clients,
// each saving M bills page by page through BillSaver as the entry form does,
// then checks what the database holds against what each client was told.
//
//   bench_concurrent_saves [--engine sqlite|postgresql] [--server URL] [--file PATH]
//                          [--clients N] [--saves M] [--max-lines L] [--keep]
//
// The same program is the saving client and the checker of the crash bench:
//
//   bench_concurrent_saves --client K --database URL --today YYYYMMDD --saves M
//                          [--first S] [--seconds T] [--wait-go]
//   bench_concurrent_saves --check --database URL --today YYYYMMDD [--outcomes FILE] [--interrupted]
//
// A client prints one line per event ("ready", "begin", "batch", "page … saved|failed …",
// "end", "done"); the checker reads such lines back from --outcomes. Exits 1
// when the database holds a duplicate number, a half-written bill, or a bill
// other than the one a client was told, or when a client did not finish.
#include "common/global.h"
#include "dataservice/ClientDataSet.h"
#include "dataservice/DataServiceClient.h"
#include "entry/BillSaver.h"
#include "entry/ReturnSettings.h"
#include "service/DataServiceFactory.h"
#include "service/DatabaseUrl.h"
#include "BenchFreshDatabase.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>

#ifdef __linux__
#include <csignal>
#include <sys/prctl.h>
#endif

using namespace ReturnSettings;
using HalvaneMIS_TLB::DispArgs;
using HalvaneMIS_TLB::ICoorDisp;

namespace {

// Every line is saved under this centre; the checker counts a detail line with any other f_dcbm as
// stray.
const QString kCentre = QStringLiteral("01");
const QString kOperatorCode = QStringLiteral("bench");

// ---------------------------------------------------------------------------
// What a bill holds, derived from (client, save, page) alone, so that the
// checker can tell from the stored rows whether a bill is whole.

// The bill's own prefix of every line key: client (3 digits), save (5), page (1).
QString BillTag(int client, int save, int page)
{
    // Nine characters while the page is one digit, e.g. client 3, save 12, page 1 gives
    // "003000121"; main keeps clients at most 999 and saves below 100000 so the widths hold.
    return QStringLiteral("%1%2%3").arg(client, 3, 10, QLatin1Char('0')).arg(save, 5, 10, QLatin1Char('0')).arg(page);
}

// The key a line writes into its live table: the bill's tag and the line number.
QString LineKey(const QString &tag, int line)
{
    return tag + QStringLiteral("%1").arg(line, 2, 10, QLatin1Char('0'));
}

// Between 1 and maxLines lines, varying with the bill.
int LinesOf(int client, int save, int page, int maxLines)
{
    // The count follows from its arguments alone, so the checker can recompute it. For client 1,
    // save 1, maxLines 12: page 0 gives 112648 mod 12 = 4, so 5 lines; page 1 adds 31, 112679 mod
    // 12 = 11, so 12 lines. The products are taken in 64 bits so they cannot overflow.
    return 1 + int((quint64(client) * 7919 + quint64(save) * 104729 + quint64(page) * 31) % quint64(maxLines));
}

// lines holds, per page index, the number of lines that page of the save was written with.
struct BillIdentity {
    int client = 0;
    int save = 0;
    std::array<int, kKindCount> lines{};
};

// The operator name carries the bill's identity and the line count of each
// page, e.g. "c003s00012n050703" (at most 20 characters, as the column).
QString OperatorNameOf(const BillIdentity &id)
{
    // Each field has a fixed width (a line count up to 99 fits its two digits), so
    // ParseOperatorName can read it back with one anchored pattern.
    return QStringLiteral("c%1s%2n%3%4%5")
        .arg(id.client, 3, 10, QLatin1Char('0'))
        .arg(id.save, 5, 10, QLatin1Char('0'))
        .arg(id.lines[0], 2, 10, QLatin1Char('0'))
        .arg(id.lines[1], 2, 10, QLatin1Char('0'))
        .arg(id.lines[2], 2, 10, QLatin1Char('0'));
}

std::optional<BillIdentity> ParseOperatorName(const QString &name)
{
    // A name that does not match exactly, such as a bill the clients did not write, yields
    // nullopt, and the checker counts it as an unknown bill.
    static const QRegularExpression pattern(QStringLiteral("^c(\\d{3})s(\\d{5})n(\\d\\d)(\\d\\d)(\\d\\d)$"));
    const QRegularExpressionMatch m = pattern.match(name);
    if (!m.hasMatch())
        return std::nullopt;
    return BillIdentity{m.captured(1).toInt(), m.captured(2).toInt(),
                        {m.captured(3).toInt(), m.captured(4).toInt(), m.captured(5).toInt()}};
}

// The rows of one page as the entry form holds them: every row adds a
// setting of its own, so each save writes keys no other save writes.
ClientDataSet PageRows(int page, const QString &tag, int lines, const QString &today)
{
    // Every row is an addition. The non-returnable page sets only the goods key; the returnable
    // page sets department type "1", department "0101", the key as goods and a period from today
    // to 20991231; any other page puts the key in f_bmbm with today as its date, the column the
    // checker reads on the return-date page.
    ClientDataSet rows(RowFields());
    for (int line = 1; line <= lines; ++line) {
        const int rec = rows.appendRecord();
        const QString key = LineKey(tag, line);
        rows.setValue(rec, QStringLiteral("f_editType"), kEditAdd);
        switch (page) {
        case KindNonReturnable:
            rows.setValue(rec, QStringLiteral("f_spbm"), key);
            break;
        case KindReturnable:
            rows.setValue(rec, QStringLiteral("f_bmlx"), QStringLiteral("1"));
            rows.setValue(rec, QStringLiteral("f_bmbm"), QStringLiteral("0101"));
            rows.setValue(rec, QStringLiteral("f_spbm"), key);
            rows.setValue(rec, QStringLiteral("f_qsrq"), today);
            rows.setValue(rec, QStringLiteral("f_jsrq"), QStringLiteral("20991231"));
            rows.setValue(rec, QStringLiteral("f_bz"), QStringLiteral("load test"));
            break;
        default:
            rows.setValue(rec, QStringLiteral("f_bmlx"), QStringLiteral("1"));
            rows.setValue(rec, QStringLiteral("f_bmbm"), key);
            rows.setValue(rec, QStringLiteral("f_thrq"), today);
            break;
        }
    }
    return rows;
}

// Pins the service's date to `today` and its go-live month to the first six characters of it, so
// clients, checker and load run all see one month. On failure an unassigned client comes back;
// callers test isAssigned.
DataServiceClient OpenService(const QString &url, const QString &today, QString *error)
{
    DataServiceOptions options;
    options.databaseUrl = url;
    options.today = today;
    options.goLiveMonth = today.left(6);
    ICoorDisp *service = OpenDataService(options, error);
    if (!service)
        return DataServiceClient();
    DataServiceClient client(service);
    service->Release();
    return client;
}

// ---------------------------------------------------------------------------
// The saving client.

void Say(const QString &line)
{
    // Flushing after each line lets the driver read every event as it happens, and keeps the last
    // events of a killed client out of a lost buffer.
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Passes every call on and counts the batches, so that the retries of a
// save can be reported; "batch" is printed as each one goes out, so that a
// kill can be seen to have come while a batch was under way.
class BatchCountingService : public ICoorDisp {
public:
    explicit BatchCountingService(DataServiceClient inner) : m_inner(std::move(inner)) {}
    // The counter lives on RunClient's stack and is handed over as a plain pointer, so reference
    // counting does nothing here.
    std::uint32_t AddRef() override { return 1; }
    std::uint32_t Release() override { return 1; }
    QVariant Invoke(std::int32_t dispId, const DispArgs &args) override
    {
        // "batch" is printed before the call is passed on, so it appears even when the client dies
        // during the batch.
        if (dispId == HalvaneMIS_TLB::DISPID_ExecuteBatch) {
            ++m_batches;
            Say(QStringLiteral("batch"));
        }
        return m_inner.service()->Invoke(dispId, args);
    }
    // Reading resets the count, so each page reports only its own batches.
    int takeBatches() { return std::exchange(m_batches, 0); }

private:
    DataServiceClient m_inner;
    int m_batches = 0;
};

QString StatusName(BillSaver::PageStatus status)
{
    // The name becomes the status field of a failed page line, and ReasonKind groups failures by
    // it.
    switch (status) {
    case BillSaver::PageStatus::NothingToSave: return QStringLiteral("nothing");
    case BillSaver::PageStatus::Saved: return QStringLiteral("saved");
    case BillSaver::PageStatus::NumberUnavailable: return QStringLiteral("number-unavailable");
    case BillSaver::PageStatus::BatchFailed: return QStringLiteral("batch-failed");
    default: return QStringLiteral("refused-%1").arg(int(status)); // refused before anything was sent
    }
}

struct ClientOptions {
    int client = 0;
    QString url;
    QString today;
    // first is the number of the client's first save; seconds 0 sets no time limit.
    int first = 1;
    int saves = 0;
    int seconds = 0;
    int maxLines = 12;
    bool waitGo = false;
};

// Sets up the service, prints "ready", optionally waits for the start line, then saves each bill's
// three pages in order and prints one line per event. Setup failures print an "error" line and
// return 2; a failed page is reported and the next page and save still go ahead.
int RunClient(const ClientOptions &o)
{
#ifdef __linux__
    // A client whose driver is gone stops at once instead of saving on.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    QString error;
    const DataServiceClient service = OpenService(o.url, o.today, &error);
    if (!service.isAssigned()) {
        Say(QStringLiteral("error cannot open %1: %2").arg(o.url, error));
        return 2;
    }
    // The header's year-month and date come from the service, which --today pins; the page rows
    // reuse header.date, so the saved dates match the service's.
    BillHeader header;
    if (!service.GetCurrentYearMonth(&header.yearMonth) || !service.GetCurrentDate(&header.date)) {
        Say(QStringLiteral("error the service's date cannot be read"));
        return 2;
    }
    header.operatorCode = kOperatorCode;
    BatchCountingService counting(service);
    // saver holds a plain pointer to counting; being declared later, it is destroyed first, so the
    // pointer never outlives its target.
    const DataServiceClient saver(&counting);

    Say(QStringLiteral("ready"));
    // Blocks until the driver writes a line; the driver writes it only when every client has
    // printed "ready", so all start saving together.
    if (o.waitGo) {
        std::string go;
        std::getline(std::cin, go);
    }
    QElapsedTimer running;
    running.start();
    for (int save = o.first; save < o.first + o.saves; ++save) {
        // The limit is looked at only between saves, so a save under way always finishes its three
        // pages.
        if (o.seconds > 0 && running.elapsed() > qint64(o.seconds) * 1000)
            break;
        BillIdentity id{o.client, save, {}};
        for (int page = 0; page < kKindCount; ++page)
            id.lines[page] = LinesOf(o.client, save, page, o.maxLines);
        // All three pages of a save carry the same operator name; the checker tells the pages
        // apart by f_thlb.
        header.operatorName = OperatorNameOf(id);
        Say(QStringLiteral("begin %1 %2").arg(o.client).arg(save));
        QElapsedTimer whole;
        whole.start();
        for (int page = 0; page < kKindCount; ++page) {
            // The rows are built before the timer starts, so only the save itself is timed.
            const ClientDataSet rows = PageRows(page, BillTag(o.client, save, page), id.lines[page], header.date);
            QElapsedTimer timer;
            timer.start();
            BillSaver::PageOutcome outcome;
            try {
                outcome = BillSaver::SavePageRows(saver, header, page, rows, kCentre);
            } catch (const std::exception &e) {
                // An exception from the service becomes a BatchFailed outcome, so the client goes
                // on and the page is still reported.
                outcome = {BillSaver::PageStatus::BatchFailed, {}, QStringLiteral("service call raised: ") + e.what()};
            }
            const QString head = QStringLiteral("page %1 %2 %3 ").arg(o.client).arg(save).arg(page);
            // The batches this page needed and its milliseconds to two decimals, e.g. "1 12.34",
            // the seventh and eighth fields pageOf reads.
            const QString counts = QStringLiteral("%1 %2").arg(counting.takeBatches()).arg(timer.nsecsElapsed() / 1e6, 0, 'f', 2);
            // A saved line has exactly eight fields: page, client, save, page index, "saved",
            // number, batches, milliseconds. A failed line puts the status in the sixth and the
            // reason after the eighth, its line breaks turned into " | " so one event stays one
            // line and ReasonKind can split it again.
            if (outcome.status == BillSaver::PageStatus::Saved)
                Say(head + QStringLiteral("saved ") + outcome.billNumber + QLatin1Char(' ') + counts);
            else
                Say(head + QStringLiteral("failed ") + StatusName(outcome.status) + QLatin1Char(' ') + counts + QLatin1Char(' ')
                    + QString(outcome.reason).replace(QLatin1String("\r\n"), QLatin1String(" | ")).replace(QLatin1Char('\n'), QLatin1String(" | ")));
        }
        // The fourth field is the whole three-page save's milliseconds, which Reports collects
        // into saveMs.
        Say(QStringLiteral("end %1 %2 %3").arg(o.client).arg(save).arg(whole.nsecsElapsed() / 1e6, 0, 'f', 2));
    }
    Say(QStringLiteral("done"));
    return 0;
}

// ---------------------------------------------------------------------------
// What the clients said.

struct PageReport {
    // One parsed "page" line.
    int client = 0;
    int save = 0;
    int page = 0;
    bool saved = false;
    QString number; // saved
    QString status; // failed
    QString reason; // failed
    int batches = 0;
    double ms = 0;
};

struct Reports {
    QList<PageReport> pages;
    QList<double> saveMs; // whole three-page saves
    int begun = 0;
    int ready = 0;
    int done = 0;
    QStringList errors;

    // Splits on newlines; a last line without one is still read, and trimming drops a trailing
    // carriage return.
    void read(const QByteArray &text)
    {
        for (const QByteArray &raw : text.split('\n'))
            readLine(QString::fromUtf8(raw).trimmed());
    }

    void readLine(const QString &line)
    {
        if (line.isEmpty())
            return;
        // Fields are split on single spaces; lines too short for their kind ("end" under 4 fields,
        // "page" under 8) are dropped, and kinds not named, such as "batch", are not counted here
        // because their totals arrive on the page line.
        const QStringList f = line.split(QLatin1Char(' '));
        if (f[0] == QLatin1String("ready"))
            ++ready;
        else if (f[0] == QLatin1String("done"))
            ++done;
        else if (f[0] == QLatin1String("begin"))
            ++begun;
        else if (f[0] == QLatin1String("end") && f.size() >= 4)
            saveMs.append(f[3].toDouble());
        else if (f[0] == QLatin1String("page") && f.size() >= 8)
            pages.append(pageOf(f));
        else if (f[0] == QLatin1String("error"))
            errors.append(line.mid(6));
    }

    // The sixth field goes to number when saved and to status when failed; for failed pages
    // everything after the eighth field is joined back into the reason.
    static PageReport pageOf(const QStringList &f)
    {
        PageReport r;
        r.client = f[1].toInt();
        r.save = f[2].toInt();
        r.page = f[3].toInt();
        r.saved = f[4] == QLatin1String("saved");
        (r.saved ? r.number : r.status) = f[5];
        r.batches = f[6].toInt();
        r.ms = f[7].toDouble();
        if (!r.saved)
            r.reason = f.mid(8).join(QLatin1Char(' '));
        return r;
    }
};

// A failure's reason without the numbers and statements that differ from
// one save to the next, so that failures can be counted by kind.
QString ReasonKind(const PageReport &r)
{
    // Drops the parts that begin with "语句: ", replaces each run of digits with "#" and cuts the
    // text to 160 characters, so "batch-failed" with reason "key 42 | 语句: insert …" becomes
    // "batch-failed: key #".
    QStringList parts = r.reason.split(QStringLiteral(" | "));
    parts.erase(std::remove_if(parts.begin(), parts.end(), [](const QString &p) { return p.startsWith(QStringLiteral("语句: ")); }),
                parts.end());
    QString text = r.status + QStringLiteral(": ") + parts.join(QStringLiteral(" | "));
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    return text.replace(digits, QStringLiteral("#")).left(160);
}

// ---------------------------------------------------------------------------
// The checker.

struct Figures {
    qint64 bills = 0;
    qint64 lines = 0;
    qint64 duplicateNumbers = 0; // extra master rows sharing a number
    qint64 duplicateLines = 0;   // extra detail rows sharing (number, line)
    qint64 incompleteBills = 0;  // a master row without all its detail lines
    qint64 overfullBills = 0;    // a master row with more lines than it was saved with
    qint64 strayLines = 0;       // lines under a bill that are not that bill's own
    qint64 orphanLines = 0;      // detail lines without a master row
    qint64 missingLive = 0;      // a saved line whose live row is missing
    qint64 orphanLive = 0;       // live rows no saved line accounts for
    qint64 unknownBills = 0;     // master rows no client wrote
    qint64 lostConfirmed = 0;    // a number a client was told is not that client's bill
    qint64 storedTwice = 0;      // one page of one save stored as two bills
    qint64 failedButStored = 0;  // a page reported as failed whose bill is there
    qint64 unconfirmed = 0;      // bills stored without a saved report (a client killed after the commit)

    // The faults that mean a bill was stored in part or with lines not its own.
    qint64 partial() const
    {
        return incompleteBills + overfullBills + strayLines + orphanLines + missingLive + orphanLive;
    }
    // With interrupted, bills stored without a report are not faults, since a client killed
    // between its commit and its "saved" line leaves just that.
    qint64 faults(bool interrupted) const
    {
        return duplicateNumbers + duplicateLines + partial() + unknownBills + lostConfirmed + storedTwice
               + failedButStored + (interrupted ? 0 : unconfirmed);
    }
    // One line of key=value pairs, printed by RunCheck for a caller to read back.
    QString machineLine() const
    {
        return QStringLiteral("check bills=%1 lines=%2 duplicate_numbers=%3 duplicate_lines=%4 incomplete=%5 overfull=%6 "
                              "stray_lines=%7 orphan_lines=%8 missing_live=%9 orphan_live=%10 unknown_bills=%11 "
                              "lost_confirmed=%12 stored_twice=%13 failed_but_stored=%14 unconfirmed=%15 partial=%16")
            .arg(bills).arg(lines).arg(duplicateNumbers).arg(duplicateLines).arg(incompleteBills).arg(overfullBills)
            .arg(strayLines).arg(orphanLines).arg(missingLive).arg(orphanLive).arg(unknownBills).arg(lostConfirmed)
            .arg(storedTwice).arg(failedButStored).arg(unconfirmed).arg(partial());
    }
};

struct StoredBill {
    // f_thlb as text; the checker compares it with the reported page as text.
    QString page; // f_thlb
    QString operatorName;
};

struct StoredLine {
    QString number;
    int line = 0;
    QString czlx, dcbm, bmlx, bmbm, spbm;
};

// On failure the error text names the statement that failed.
bool Query(const DataServiceClient &service, const QString &sql, ClientDataSet &rows, QString *error)
{
    QVariant errors;
    if (service.QueryData(sql, rows, &errors))
        return true;
    *error = BuildErrorText(errors, sql);
    return false;
}

// The key of a line in the live table of its page.
QString LiveKeyOf(int page, const QString &dc, const QString &bmlx, const QString &bmbm, const QString &spbm)
{
    // The 0x1f separator keeps fields from running together: without it, "0" then "10" and "01"
    // then "0" would both give "010". Each page keys its live table by its own columns, and the
    // live queries fill absent columns with '' so both sides build keys alike.
    const QChar s(0x1f);
    switch (page) {
    case KindNonReturnable: return dc + s + spbm;
    case KindReturnable: return dc + s + bmlx + s + bmbm + s + spbm;
    default: return dc + s + bmlx + s + bmbm;
    }
}

// Reads the month's master and detail rows and the three live tables, then works out from each
// bill's operator name and page which lines it must hold and compares that with what is stored and
// with what the clients reported. Any failed query returns nullopt with *error set.
std::optional<Figures> CheckDatabase(const DataServiceClient &service, const QString &yearMonth, const Reports &reports,
                                     QString *error)
{
    Figures fig;
    ClientDataSet masters, details;
    if (!Query(service, QStringLiteral("select f_djh, f_thlb, f_zdrmc from ") + BillMasterTable(yearMonth), masters, error)
        || !Query(service, QStringLiteral("select f_djh, f_dnxh, f_czlx, f_dcbm, f_bmlx, f_bmbm, f_spbm from ")
                               + BillDetailTable(yearMonth), details, error))
        return std::nullopt;

    QHash<QString, StoredBill> bills;
    // Records count from 1. A second master row with the same number is counted, and the later row
    // replaces the earlier in the hash, so only one row per number is checked further.
    for (int rec = 1; rec <= masters.recordCount(); ++rec) {
        const QString number = masters.asString(rec, QStringLiteral("f_djh"));
        if (bills.contains(number))
            ++fig.duplicateNumbers;
        bills.insert(number, {masters.asString(rec, QStringLiteral("f_thlb")), masters.asString(rec, QStringLiteral("f_zdrmc"))});
    }
    // Counts every master row, duplicates included.
    fig.bills = masters.recordCount();
    fig.lines = details.recordCount();

    QHash<QString, QList<StoredLine>> linesOf;
    QSet<QString> lineKeys;
    for (int rec = 1; rec <= details.recordCount(); ++rec) {
        StoredLine l{details.asString(rec, QStringLiteral("f_djh")), int(details.asInteger(rec, QStringLiteral("f_dnxh"))),
                     details.asString(rec, QStringLiteral("f_czlx")), details.asString(rec, QStringLiteral("f_dcbm")),
                     details.asString(rec, QStringLiteral("f_bmlx")), details.asString(rec, QStringLiteral("f_bmbm")),
                     details.asString(rec, QStringLiteral("f_spbm"))};
        // A line is identified by number and line number joined with '/'; a second detail row with
        // the same pair is a duplicate.
        const QString key = l.number + QLatin1Char('/') + QString::number(l.line);
        if (lineKeys.contains(key))
            ++fig.duplicateLines;
        lineKeys.insert(key);
        // An orphan line is still grouped by its number, but no stored bill visits that group, so
        // it is counted only here.
        if (!bills.contains(l.number))
            ++fig.orphanLines;
        linesOf[l.number].append(l);
    }

    // The live rows of the three pages, each marked off by the line that wrote it.
    static const char *const liveQueries[kKindCount] = {
        "select f_dcbm, '' f_bmlx, '' f_bmbm, f_spbm from tbddzx_nothsp",
        "select f_dcbm, f_bmlx, f_bmbm, f_spbm from tbddzx_thsp",
        "select f_dcbm, f_bmlx, f_bmbm, '' f_spbm from tbddzx_thrq",
    };
    // One set of live keys per page, in the order of liveQueries.
    std::array<QSet<QString>, kKindCount> live;
    for (int page = 0; page < kKindCount; ++page) {
        ClientDataSet rows;
        if (!Query(service, QString::fromLatin1(liveQueries[page]), rows, error))
            return std::nullopt;
        for (int rec = 1; rec <= rows.recordCount(); ++rec)
            live[page].insert(LiveKeyOf(page, rows.asString(rec, QStringLiteral("f_dcbm")), rows.asString(rec, QStringLiteral("f_bmlx")),
                                        rows.asString(rec, QStringLiteral("f_bmbm")), rows.asString(rec, QStringLiteral("f_spbm"))));
    }
    // Keys of live rows that some stored line explains; every other live row counts as orphaned,
    // including any row that was there before the clients ran.
    std::array<QSet<QString>, kKindCount> accounted;

    // Which (client, save, page) each stored bill is.
    std::map<std::tuple<int, int, int>, int> storedPages;
    for (auto it = bills.cbegin(); it != bills.cend(); ++it) {
        const std::optional<BillIdentity> id = ParseOperatorName(it->operatorName);
        bool pageOk = false;
        const int page = it->page.toInt(&pageOk);
        // A bill whose name does not parse or whose f_thlb is not a page index counts as unknown,
        // and its lines are not checked.
        if (!id || !pageOk || page < 0 || page >= kKindCount) {
            ++fig.unknownBills;
            continue;
        }
        // More than one bill for the same (client, save, page) means one page was stored twice.
        ++storedPages[{id->client, id->save, page}];
        const QString tag = BillTag(id->client, id->save, page);
        const QList<StoredLine> lines = linesOf.value(it.key());
        const int expected = id->lines[page];
        // The count encoded in the name is the bill's own: name "…n050703" on page 1 expects 7
        // lines, so 6 stored lines make it incomplete and 8 overfull.
        if (lines.size() < expected)
            ++fig.incompleteBills;
        else if (lines.size() > expected)
            ++fig.overfullBills;
        for (const StoredLine &l : lines) {
            // The return-date page keeps the key in f_bmbm and the others in f_spbm, as PageRows
            // writes them.
            const QString key = page == KindReturnDate ? l.bmbm : l.spbm;
            // A line is stray when its number lies outside 1..expected, its key is not the bill's
            // tag plus that number, its operation type is not "0", or its centre is not kCentre.
            if (l.line < 1 || l.line > expected || key != LineKey(tag, l.line) || l.czlx != QLatin1String("0") || l.dcbm != kCentre)
                ++fig.strayLines;
            const QString liveKey = LiveKeyOf(page, l.dcbm, l.bmlx, l.bmbm, l.spbm);
            if (!live[page].contains(liveKey))
                ++fig.missingLive;
            // The key is marked whether or not the live row exists, so a missing row is counted
            // once, as missing live, not also as orphaned.
            accounted[page].insert(liveKey);
        }
    }
    for (int page = 0; page < kKindCount; ++page)
        for (const QString &key : std::as_const(live[page]))
            if (!accounted[page].contains(key))
                ++fig.orphanLive;
    // Only extra copies count: three bills for one page add 2.
    for (const auto &[page, count] : storedPages)
        if (count > 1)
            fig.storedTwice += count - 1;

    // What the clients were told against what is stored.
    std::map<std::tuple<int, int, int>, bool> told; // true: saved
    // A later report for the same page replaces an earlier one. A number reported as saved must
    // lead to a master row whose name and page are that client's, save and page; a number absent
    // from the table counts as lost too.
    for (const PageReport &r : reports.pages) {
        told[{r.client, r.save, r.page}] = r.saved;
        if (!r.saved)
            continue;
        const auto bill = bills.constFind(r.number);
        const std::optional<BillIdentity> id = bill == bills.cend() ? std::nullopt : ParseOperatorName(bill->operatorName);
        if (!id || id->client != r.client || id->save != r.save || bill->page != QString::number(r.page))
            ++fig.lostConfirmed;
    }
    // A stored page without any report is unconfirmed, and one reported as failed is
    // failedButStored. Reported pages with no stored bill are not counted here.
    for (const auto &[key, count] : storedPages) {
        const auto said = told.find(key);
        if (said == told.end())
            fig.unconfirmed += count;
        else if (!said->second)
            fig.failedButStored += count;
    }
    return fig;
}

// interrupted changes only the note on the last row.
void PrintFigures(const Figures &f, bool interrupted)
{
    const auto row = [](const char *what, qint64 value, const char *note = "") {
        std::printf("  %-50s %8lld  %s\n", what, static_cast<long long>(value), note);
    };
    row("bills stored", f.bills);
    row("detail lines stored", f.lines);
    row("bill numbers used twice (must be 0)", f.duplicateNumbers);
    row("detail lines used twice (must be 0)", f.duplicateLines);
    row("bills without all their lines (must be 0)", f.incompleteBills);
    row("bills with lines beyond their own (must be 0)", f.overfullBills);
    row("lines not belonging to their bill (must be 0)", f.strayLines);
    row("lines without a bill (must be 0)", f.orphanLines);
    row("saved lines without their live row (must be 0)", f.missingLive);
    row("live rows without a saved line (must be 0)", f.orphanLive);
    row("bills no client wrote (must be 0)", f.unknownBills);
    row("numbers shown that are not the bill (must be 0)", f.lostConfirmed);
    row("one page stored as two bills (must be 0)", f.storedTwice);
    row("saves reported failed yet stored (must be 0)", f.failedButStored);
    row("bills stored without a report", f.unconfirmed, interrupted ? "(a client killed after its commit)" : "(must be 0)");
    std::fflush(stdout);
}

// Exits 2 when the outcomes file, the database or a query cannot be read, 1 when the figures hold
// a fault, 0 otherwise. Without --outcomes there are no reports, so every well-named stored bill
// counts as unconfirmed, a fault unless --interrupted is given. The month checked is the first six
// characters of today.
int RunCheck(const QString &url, const QString &today, const QString &outcomesFile, bool interrupted)
{
    Reports reports;
    if (!outcomesFile.isEmpty()) {
        QFile file(outcomesFile);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(outcomesFile));
            return 2;
        }
        reports.read(file.readAll());
    }
    QString error;
    const DataServiceClient service = OpenService(url, today, &error);
    if (!service.isAssigned()) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(url), qPrintable(error));
        return 2;
    }
    const std::optional<Figures> fig = CheckDatabase(service, today.left(6), reports, &error);
    if (!fig) {
        std::fprintf(stderr, "the check failed: %s\n", qPrintable(error));
        return 2;
    }
    Say(fig->machineLine());
    return fig->faults(interrupted) == 0 ? 0 : 1;
}

// ---------------------------------------------------------------------------
// A new database for one run, removed afterwards unless kept.


// ---------------------------------------------------------------------------
// The load test.

struct LoadOptions {
    QString engine;
    QString server;
    QString file;
    int clients = 8;
    int saves = 200;
    int maxLines = 12;
    int timeoutSeconds = 1800;
    bool keep = false;
};

// One client process and what it printed.
struct ClientProcess {
    // QProcess cannot be copied or moved, hence the pointer.
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    QByteArray output;
    // Set once "ready" has been seen in this client's output.
    bool ready = false;
};

// Sorts a copy and takes the value at index p·(n−1) rounded, clamped to the last: with 20 values p
// 0.95 gives index 18, the 19th smallest; p 1.0 gives the largest; an empty list gives 0.
double Percentile(QList<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype at = std::min(values.size() - 1, qsizetype(p * double(values.size() - 1) + 0.5));
    return values[at];
}

// How many pages needed 1, 2, 3-5, 6-10, 11-20 and more batches.
QString BatchHistogram(const QList<PageReport> &pages)
{
    // The bounds are inclusive and the first bucket that fits is taken: 4 batches fall in "3-5",
    // and a page refused before anything was sent (0 batches) falls in "1".
    static const int upper[] = {1, 2, 5, 10, 20, INT_MAX};
    static const char *const names[] = {"1", "2", "3-5", "6-10", "11-20", ">20"};
    std::array<int, 6> counts{};
    for (const PageReport &r : pages)
        for (std::size_t i = 0; i < counts.size(); ++i)
            if (r.batches <= upper[i]) {
                ++counts[i];
                break;
            }
    QStringList parts;
    for (std::size_t i = 0; i < counts.size(); ++i)
        parts.append(QStringLiteral("%1: %2").arg(QLatin1String(names[i])).arg(counts[i]));
    return parts.join(QStringLiteral(", "));
}

// Creates the database, opens the service once so the schema exists, starts the clients as copies
// of this program in client mode, and writes the start line to all of them once every one is
// ready. An event loop waits until all have ended or the timeout has killed them; then their
// output is read, the database checked and the figures printed. Returns 0 only when there is no
// fault and every client finished.
int RunLoad(const LoadOptions &o)
{
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    // Declared before the service and the clients, so it is destroyed after them, once nothing
    // holds the database open.
    FreshDatabase database(QStringLiteral("goodsback_bench"));
    QString error;
    const bool postgres = o.engine == QLatin1String("postgresql");
    if (postgres ? !database.createPostgres(o.server, o.keep, &error) : !database.createSqlite(o.file, o.keep, &error)) {
        std::fprintf(stderr, "cannot create the database: %s\n", qPrintable(error));
        return 2;
    }
    // The schema is made once here, before the clients open the database.
    const DataServiceClient service = OpenService(database.url(), today, &error);
    if (!service.isAssigned()) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(database.url()), qPrintable(error));
        return 2;
    }

    // The vector is sized once and never resized, so the references the signal handlers keep to
    // its elements stay valid.
    std::vector<ClientProcess> clients(std::size_t(o.clients));
    QEventLoop loop;
    int readyCount = 0;
    int finished = 0;
    QElapsedTimer saving;
    qint64 savingMs = -1;
    // The saving timer starts just before the start line is written; whether it is valid tells
    // later code if saving ever began.
    const auto startSaving = [&] {
        saving.start();
        for (ClientProcess &c : clients)
            c.process->write("go\n");
    };
    for (int k = 0; k < o.clients; ++k) {
        ClientProcess &c = clients[std::size_t(k)];
        QProcess *p = c.process.get();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Output may arrive in pieces (e.g. "rea" then "dy\n"), so "ready" is looked for in the
        // whole buffer so far, either as its first line or as a complete line further on.
        QObject::connect(p, &QProcess::readyReadStandardOutput, [&c, p, &readyCount, &clients, &startSaving] {
            c.output += p->readAllStandardOutput();
            if (!c.ready && (c.output.startsWith("ready\n") || c.output.contains("\nready\n"))) {
                c.ready = true;
                if (++readyCount == int(clients.size()))
                    startSaving();
            }
        });
        // A client that ends (or never starts) before all are ready would keep
        // the others waiting for the start: then they are all stopped.
        const auto ended = [&] {
            // Clients killed before the start are waiting on stdin and would never end otherwise.
            // Each killed client ends too and is counted toward finished.
            if (!saving.isValid())
                for (ClientProcess &other : clients)
                    other.process->kill();
            // When the last client ends, the saving time is taken and the loop stops; it stays -1
            // if saving never began.
            if (++finished == o.clients) {
                savingMs = saving.isValid() ? saving.elapsed() : -1;
                loop.quit();
            }
        };
        QObject::connect(p, &QProcess::finished, ended);
        // A process that fails to start emits no finished signal, so it is counted as ended here.
        QObject::connect(p, &QProcess::errorOccurred, [ended](QProcess::ProcessError e) {
            if (e == QProcess::FailedToStart)
                ended();
        });
        // Client numbers start at 1, matching IntOption's minimum in client mode.
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--client"), QString::number(k + 1), QStringLiteral("--database"), database.url(),
                  QStringLiteral("--today"), today, QStringLiteral("--saves"), QString::number(o.saves),
                  QStringLiteral("--max-lines"), QString::number(o.maxLines), QStringLiteral("--wait-go")});
    }
    // The kills end every client, and their finished signals then stop the loop.
    QTimer::singleShot(qint64(o.timeoutSeconds) * 1000, &loop, [&] {
        std::fprintf(stderr, "the clients did not finish within %d s: stopped\n", o.timeoutSeconds);
        for (ClientProcess &c : clients)
            c.process->kill();
    });
    // If every client has already ended, the loop is not entered, because its quit came before
    // exec and would be lost.
    if (o.clients > 0 && finished < o.clients)
        loop.exec();

    Reports reports;
    int clientFailures = 0;
    for (ClientProcess &c : clients) {
        // Whatever the client printed after its last readyRead is collected here.
        c.output += c.process->readAllStandardOutput();
        const int doneBefore = reports.done;
        reports.read(c.output);
        // A client fails when its output holds no "done", or it crashed, or it exited with a
        // nonzero code.
        if (reports.done == doneBefore || c.process->exitStatus() != QProcess::NormalExit || c.process->exitCode() != 0)
            ++clientFailures;
    }
    const std::optional<Figures> fig = CheckDatabase(service, today.left(6), reports, &error);
    if (!fig) {
        std::fprintf(stderr, "the check failed: %s\n", qPrintable(error));
        return 2;
    }

    // The figures.
    int pagesSaved = 0, retried = 0, maxBatches = 0;
    qint64 batches = 0;
    QList<double> pageMs;
    std::map<QString, int> failures;
    for (const PageReport &r : std::as_const(reports.pages)) {
        batches += r.batches;
        maxBatches = std::max(maxBatches, r.batches);
        // A page that needed more than one batch is counted as retried.
        if (r.batches > 1)
            ++retried;
        pageMs.append(r.ms);
        if (r.saved)
            ++pagesSaved;
        else
            ++failures[ReasonKind(r)];
    }
    const int pagesWanted = o.clients * o.saves * kKindCount;
    // Zero when saving never began or took no measurable time; every rate then prints as 0.
    const double seconds = savingMs > 0 ? savingMs / 1000.0 : 0;
    const QString engineName = postgres ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
    std::printf("Concurrent saves on %s (%s)\n", qPrintable(engineName), qPrintable(database.url()));
    std::printf("  %-50s %8d x %d three-page saves, up to %d lines a page\n", "clients x saves", o.clients, o.saves, o.maxLines);
    std::printf("  %-50s %8d of %d\n", "pages saved", pagesSaved, pagesWanted);
    std::printf("  %-50s %8d\n", "pages failed", int(reports.pages.size()) - pagesSaved);
    for (const auto &[reason, count] : failures)
        std::printf("    %6d  %s\n", count, qPrintable(reason));
    // Pages wanted minus pages reported: those a client never reached.
    std::printf("  %-50s %8d\n", "pages not attempted (a client stopped)", pagesWanted - int(reports.pages.size()));
    std::printf("  %-50s %8d\n", "clients that did not finish", clientFailures);
    for (const QString &e : std::as_const(reports.errors))
        std::printf("    client error: %s\n", qPrintable(e));
    std::printf("  %-50s %8lld  (%d pages retried with a fresh number, at most %d batches for one page)\n",
                "batches sent", static_cast<long long>(batches), retried, maxBatches);
    std::printf("    batches a page needed: %s\n", qPrintable(BatchHistogram(reports.pages)));
    std::printf("  %-50s %8.1f s\n", "saving time (all clients)", seconds);
    std::printf("  %-50s %8.1f  (%.1f bills/s)\n", "three-page saves per second", seconds > 0 ? reports.saveMs.size() / seconds : 0.0,
                seconds > 0 ? pagesSaved / seconds : 0.0);
    std::printf("  %-50s %8.1f ms median, %.1f ms p95, %.1f ms max\n", "one page saved in", Percentile(pageMs, 0.5),
                Percentile(pageMs, 0.95), Percentile(pageMs, 1.0));
    std::printf("  %-50s %8.1f ms median, %.1f ms p95, %.1f ms max\n", "one three-page save in", Percentile(reports.saveMs, 0.5),
                Percentile(reports.saveMs, 0.95), Percentile(reports.saveMs, 1.0));
    PrintFigures(*fig, false);
    // Checked with interrupted false: here a bill with no report is a fault even when the timeout
    // killed the clients, and each client that did not finish adds one.
    const qint64 faults = fig->faults(false) + clientFailures;
    // The whole result as one line of key=value pairs for a script to read.
    std::printf("RESULT engine=%s clients=%d saves=%d pages=%d saved=%d failed=%d batches=%lld retried=%d seconds=%.2f "
                "saves_per_s=%.2f bills_per_s=%.2f page_ms_p50=%.1f page_ms_p95=%.1f page_ms_max=%.1f duplicates=%lld "
                "partial=%lld lost_confirmed=%lld failed_but_stored=%lld unconfirmed=%lld client_failures=%d faults=%lld\n",
                postgres ? "postgresql" : "sqlite", o.clients, o.saves, pagesWanted, pagesSaved,
                int(reports.pages.size()) - pagesSaved, static_cast<long long>(batches), retried, seconds,
                seconds > 0 ? reports.saveMs.size() / seconds : 0.0, seconds > 0 ? pagesSaved / seconds : 0.0,
                Percentile(pageMs, 0.5), Percentile(pageMs, 0.95), Percentile(pageMs, 1.0),
                static_cast<long long>(fig->duplicateNumbers + fig->duplicateLines), static_cast<long long>(fig->partial()),
                static_cast<long long>(fig->lostConfirmed), static_cast<long long>(fig->failedButStored),
                static_cast<long long>(fig->unconfirmed), clientFailures, static_cast<long long>(faults));
    std::fflush(stdout);
    return faults == 0 ? 0 : 1;
}

// A value that is not a whole number or lies below the minimum ends the program at once with code
// 2.
int IntOption(const QCommandLineParser &parser, const QCommandLineOption &option, int minimum)
{
    bool ok = false;
    const int value = parser.value(option).toInt(&ok);
    if (!ok || value < minimum) {
        std::fprintf(stderr, "--%s must be a whole number of at least %d\n", qPrintable(option.names().constFirst()), minimum);
        std::exit(2);
    }
    return value;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption engine(QStringLiteral("engine"), QStringLiteral("sqlite or postgresql."), QStringLiteral("name"), QStringLiteral("sqlite"));
    // The default comes from GOODSBACK_TEST_PG, so the option can be left out when that variable
    // is set.
    const QCommandLineOption server(QStringLiteral("server"), QStringLiteral("PostgreSQL server URL (default: $GOODSBACK_TEST_PG)."),
                                    QStringLiteral("url"), qEnvironmentVariable("GOODSBACK_TEST_PG"));
    const QCommandLineOption file(QStringLiteral("file"), QStringLiteral("New SQLite file (default: a temporary one)."), QStringLiteral("path"));
    const QCommandLineOption clients(QStringLiteral("clients"), QStringLiteral("Client processes."), QStringLiteral("n"), QStringLiteral("8"));
    const QCommandLineOption saves(QStringLiteral("saves"), QStringLiteral("Three-page saves per client."), QStringLiteral("m"), QStringLiteral("200"));
    const QCommandLineOption maxLines(QStringLiteral("max-lines"), QStringLiteral("Most lines on one page (1-99)."), QStringLiteral("l"), QStringLiteral("12"));
    const QCommandLineOption timeout(QStringLiteral("timeout"), QStringLiteral("Seconds before the clients are stopped."), QStringLiteral("s"), QStringLiteral("1800"));
    const QCommandLineOption keep(QStringLiteral("keep"), QStringLiteral("Keep the database afterwards."));
    const QCommandLineOption client(QStringLiteral("client"), QStringLiteral("Run as saving client K (1-999)."), QStringLiteral("k"));
    const QCommandLineOption check(QStringLiteral("check"), QStringLiteral("Check the database and print the figures."));
    const QCommandLineOption databaseUrl(QStringLiteral("database"), QStringLiteral("The database (client, check)."), QStringLiteral("url"));
    const QCommandLineOption today(QStringLiteral("today"), QStringLiteral("The service's date YYYYMMDD (client, check)."), QStringLiteral("date"));
    const QCommandLineOption first(QStringLiteral("first"), QStringLiteral("Number of the client's first save."), QStringLiteral("s"), QStringLiteral("1"));
    const QCommandLineOption seconds(QStringLiteral("seconds"), QStringLiteral("Stop saving after this long (0: never)."), QStringLiteral("t"), QStringLiteral("0"));
    const QCommandLineOption waitGo(QStringLiteral("wait-go"), QStringLiteral("Wait for a line on stdin before saving."));
    const QCommandLineOption outcomes(QStringLiteral("outcomes"), QStringLiteral("The clients' output to check against."), QStringLiteral("file"));
    const QCommandLineOption interrupted(QStringLiteral("interrupted"), QStringLiteral("The clients were killed: bills without a report are no fault."));
    parser.addOptions({engine, server, file, clients, saves, maxLines, timeout, keep, client, check, databaseUrl, today, first,
                       seconds, waitGo, outcomes, interrupted});
    parser.process(app);

    const bool asClient = parser.isSet(client);
    if (asClient || parser.isSet(check)) {
        // Client and checker both need the database and a valid date, because the date picks the
        // month whose tables are checked.
        if (!parser.isSet(databaseUrl) || !QDate::fromString(parser.value(today), QStringLiteral("yyyyMMdd")).isValid()) {
            std::fprintf(stderr, "--database and --today YYYYMMDD are needed\n");
            return 2;
        }
        if (!asClient)
            return RunCheck(parser.value(databaseUrl), parser.value(today), parser.value(outcomes), parser.isSet(interrupted));
        ClientOptions o;
        o.client = IntOption(parser, client, 1);
        o.url = parser.value(databaseUrl);
        o.today = parser.value(today);
        o.first = IntOption(parser, first, 1);
        o.saves = IntOption(parser, saves, 0);
        o.seconds = IntOption(parser, seconds, 0);
        o.maxLines = IntOption(parser, maxLines, 1);
        o.waitGo = parser.isSet(waitGo);
        // Limits that keep the operator name's fields in their widths: client in 3 digits, last
        // save number (first + saves − 1) in 5, line counts in 2. A client may be given 0 saves.
        if (o.client > 999 || o.first + o.saves > 100000 || o.maxLines > 99) {
            std::fprintf(stderr, "client at most 999, saves below 100000, lines at most 99\n");
            return 2;
        }
        return RunClient(o);
    }

    LoadOptions o;
    // Lowercased, so "SQLite" or "PostgreSQL" are accepted too.
    o.engine = parser.value(engine).toLower();
    o.server = parser.value(server);
    o.file = parser.value(file);
    o.clients = IntOption(parser, clients, 1);
    o.saves = IntOption(parser, saves, 1);
    o.maxLines = IntOption(parser, maxLines, 1);
    o.timeoutSeconds = IntOption(parser, timeout, 1);
    o.keep = parser.isSet(keep);
    if (o.engine != QLatin1String("sqlite") && o.engine != QLatin1String("postgresql")) {
        std::fprintf(stderr, "--engine is sqlite or postgresql\n");
        return 2;
    }
    if (o.engine == QLatin1String("postgresql") && o.server.isEmpty()) {
        std::fprintf(stderr, "PostgreSQL needs --server URL (or GOODSBACK_TEST_PG)\n");
        return 2;
    }
    // Clients start at save 1, so fewer than 100000 saves keeps every save number in five digits.
    if (o.clients > 999 || o.saves >= 100000 || o.maxLines > 99) {
        std::fprintf(stderr, "at most 999 clients, fewer than 100000 saves, at most 99 lines\n");
        return 2;
    }
    return RunLoad(o);
}
