/*
 * Checks a settings bill's three pages before saving, against each other and against the live
 * settings tables, and returns one Chinese line per contradiction or duplicate. Find builds a
 * Finder whose constructor collects each page's kept rows and the live identities that modified or
 * deleted rows replace. run() then reads today's date and the live rows for the pages' codes, but
 * only when some page has rows, and appends lines from three checks in a fixed order. Read
 * failures are recorded once and end the list with a warning line. FindDuplicates works on the
 * rows alone and reads nothing.
 */
#include "entry/BillConflicts.h"

#include "common/ReturnSchema.h"
#include "common/SqlText.h"
#include "common/global.h"
#include "dataservice/ClientDataSet.h"
#include "dataservice/DataServiceClient.h"
#include "entry/EntryPage.h"
#include "entry/LiveSettingKeys.h"
#include "entry/ReturnSettings.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <exception>
#include <vector>

using namespace ReturnSettings;

namespace BillConflicts {

namespace {

// A setting as the conflict rules see it, from a bill row or a live row.
struct Setting {
    // For a live row this comes from the statement's f_kind column through toInt, so the literal
    // kinds written in readLive's statements must equal these constants for the table each row
    // came from.
    int page = KindNonReturnable; // which kind of setting (the live table it lives in)
    int record = 0;       // the bill row (1-based); 0 for a live row
    QString centre, type, dept, goods, from, to, day;

    // The centre is not part of the key; liveIdentity adds it, and live rows are only ever read
    // for one page's centre.
    QString key() const { return LiveSettingKeys::Key(page, type, dept, goods); }
};

// Trimmed so that padded codes and dates compare equal to typed ones, and a blank-only value
// counts as empty.
QString field(const ClientDataSet &rows, int rec, const char *name)
{
    return rows.asString(rec, QLatin1String(name)).trimmed();
}

// "centre|page|key": the identity of a live row, for the rows a bill replaces.
QString liveIdentity(const QString &centre, int page, const QString &key)
{
    // The separator keeps the parts apart, so that page "1" with key "23" and page "12" with key
    // "3" give different identities, as long as no code contains that character.
    return centre + QChar(0x1e) + QString::number(page) + QChar(0x1e) + key;
}

QString rowLabel(int page, int record)
{
    // The page's kind text followed by the 1-based row number, as in "<kind>第5行".
    return QStringLiteral("%1第%2行").arg(BillKindText(page)).arg(record);
}

QString windowText(const Setting &s)
{
    // An open end is shown as 不限 instead of a blank.
    const auto end = [](const QString &date) { return date.isEmpty() ? QStringLiteral("不限") : date; };
    return QStringLiteral("%1至%2").arg(end(s.from), end(s.to));
}

QString departmentText(const Setting &s)
{
    // Returnable pages and return-day pages name their department types from different tables; the
    // department code is appended only when there is one.
    const QString typeText = s.page == KindReturnable ? ThspDeptTypeText(s.type) : ThrqDeptTypeText(s.type);
    return s.dept.isEmpty() ? typeText : typeText + QLatin1Char(' ') + s.dept;
}

// "具体 0101 有效期 20250101至20250131": a returnable setting of a known goods item.
QString returnableText(const Setting &s)
{
    return departmentText(s) + QStringLiteral(" 有效期 ") + windowText(s);
}

// Both ends count; an empty end leaves that side open. Dates are YYYYMMDD,
// so text order is date order.
bool windowsShareADay(const Setting &a, const Setting &b)
{
    // With window a ending on day D and window b starting on D with no end, the first call holds
    // because b's end is open and the second holds because D <= D, so they share D; if b began the
    // day after D, the second call would fail.
    const auto notAfter = [](const QString &from, const QString &to) {
        return from.isEmpty() || to.isEmpty() || from <= to;
    };
    return notAfter(a.from, b.to) && notAfter(b.from, a.to);
}

// A returnable window whose last day is before `today` grants nothing any
// more; the other settings have no window and stay in force.
bool endedBefore(const Setting &s, const QString &today)
{
    // Both sides are YYYYMMDD text, so `to < today` means the last day has already passed; a
    // window ending today is still in force.
    return s.page == KindReturnable && !s.to.isEmpty() && s.to < today;
}

// The setting row `rec` of a page stands for; its key is empty when the row
// has none yet (the save's checks refuse it).
Setting settingOf(int page, const QString &centre, const ClientDataSet &rows, int rec)
{
    Setting s;
    s.page = page;
    s.record = rec;
    s.centre = centre;
    // Only the fields a page has are read: the non-returnable page has goods only, the return-day
    // page has type, department and day, and the returnable page has all but the day. The other
    // fields stay empty, so key() and the texts see blanks.
    if (page != KindNonReturnable) {
        s.type = field(rows, rec, "f_bmlx");
        s.dept = field(rows, rec, "f_bmbm");
    }
    if (page != KindReturnDate)
        s.goods = field(rows, rec, "f_spbm");
    if (page == KindReturnable) {
        s.from = field(rows, rec, "f_qsrq");
        s.to = field(rows, rec, "f_jsrq");
    }
    if (page == KindReturnDate)
        s.day = field(rows, rec, "f_thrq");
    return s;
}

bool hasKey(const Setting &s)
{
    // Return-day rows need a type and goods rows need goods; a return-day row with a department
    // but no type is no setting.
    return !(s.page == KindReturnDate ? s.type : s.goods).isEmpty();
}

// What the two rows of a duplicate have in common, as the user reads it.
QString duplicateText(const Setting &s)
{
    switch (s.page) {
    case KindNonReturnable: return QStringLiteral("是同一商品 %1").arg(s.goods);
    case KindReturnable: return QStringLiteral("是同一设置（%1，商品 %2）").arg(departmentText(s), s.goods);
    default: break;
    }
    // Return-day settings, and any other page value, are described by their department alone.
    return QStringLiteral("是同一设置（%1）").arg(departmentText(s));
}

class Finder {
public:
    Finder(const DataServiceClient &service, const std::array<PageRecords, 3> &pages, const QString &today,
           QString *readError)
        : m_service(service), m_readError(readError), m_today(today.trimmed())
    {
        for (int page = 0; page < kKindCount; ++page)
            collect(page, pages[std::size_t(page)]);
    }

    QStringList run()
    {
        // Without bill rows nothing can clash, so neither the date nor live rows are read. Without
        // a date no live rows are read either, yet the checks below still compare the bill's rows
        // with each other.
        if (hasRowsToCheck() && knowToday())
            for (int page = 0; page < kKindCount; ++page)
                readLive(page);
        checkNonReturnable();
        checkReturnable();
        checkReturnDays();
        // The failure line goes last, after any contradictions found from what could be read.
        if (!m_failure.isEmpty())
            m_lines << QStringLiteral("无法读取在用的设置，未能检查本单与在用设置是否矛盾：") + m_failure;
        return m_lines;
    }

private:
    void collect(int page, const PageRecords &rows)
    {
        m_centre[std::size_t(page)] = rows.centre.trimmed();
        // A page without a centre is skipped entirely: it contributes no kept rows and no replaced
        // identities.
        if (m_centre[std::size_t(page)].isEmpty() || rows.rows == nullptr)
            return;
        for (int rec = 1; rec <= rows.rows->recordCount(); ++rec) {
            const Setting s = settingOf(page, m_centre[std::size_t(page)], *rows.rows, rec);
            // A row without its key is no setting yet: the save's checks refuse it.
            if (!hasKey(s))
                continue;
            const QString editType = field(*rows.rows, rec, "f_EditType");
            // Both modify and delete take the key's live row out of comparison; only delete also
            // drops the bill row itself.
            if (editType == kEditModify || editType == kEditDelete)
                m_replaced.insert(liveIdentity(s.centre, page, s.key()));
            if (editType != kEditDelete)
                m_bill[std::size_t(page)].push_back(s);
        }
    }

    bool hasRowsToCheck() const
    {
        return std::any_of(m_bill.begin(), m_bill.end(), [](const auto &rows) { return !rows.empty(); });
    }

    // Today as the caller's session holds it, else as the service gives it;
    // without it nothing can be judged in force.
    bool knowToday()
    {
        if (!m_today.isEmpty())
            return true;
        try {
            if (m_service.GetCurrentDate(&m_today) && !m_today.trimmed().isEmpty())
                return true;
        } catch (const std::exception &e) {
            fail(QString::fromUtf8(e.what()));
            return false;
        }
        fail(QStringLiteral("无法取得当前日期"));
        return false;
    }

    // One statement per page (per 300 codes) for the live rows the page's
    // rows may contradict.
    void readLive(int page)
    {
        const auto &rows = m_bill[std::size_t(page)];
        if (rows.empty())
            return;
        QStringList codes;
        for (const Setting &s : rows)
            codes << (page == KindReturnDate ? s.dept : s.goods);
        codes.removeDuplicates();
        // Deduplicated and sorted before chunking, so each code is sent once; for example, 650
        // distinct codes are read as 300, 300 and 50 in three statements.
        codes.sort();
        for (qsizetype first = 0; first < codes.size(); first += kMaxInListTerms)
            readLive(page, codes.mid(first, kMaxInListTerms));
    }

    void readLive(int page, const QStringList &codes)
    {
        const QString centre = m_centre[std::size_t(page)];
        QStringList quoted;
        for (const QString &code : codes)
            quoted << SqlQuote(code);
        const QString dc = SqlQuote(centre);
        const QString in = QLatin1String(" in (") + quoted.join(QLatin1Char(',')) + QLatin1Char(')');
        const QString thsp = QLatin1String(ReturnSchema::kReturnableTable);
        const QString returnable =
            QStringLiteral("select '1' as f_kind,f_bmlx,f_bmbm,f_spbm,f_qsrq,f_jsrq,'' as f_thrq from %1"
                           " where f_dcbm=%2 and f_spbm%3")
                .arg(thsp, dc, in);
        QString sql;
        // The non-returnable page only needs returnable live rows, to find goods that are also
        // returnable. The returnable page needs both tables, joined with union all, with f_kind
        // telling the rows apart. The return-day page reads its own table by department.
        switch (page) {
        case KindNonReturnable: sql = returnable; break;
        case KindReturnable:
            sql = QStringLiteral("select '0' as f_kind,'' as f_bmlx,'' as f_bmbm,f_spbm,'' as f_qsrq,'' as f_jsrq,"
                                 "'' as f_thrq from %1 where f_dcbm=%2 and f_spbm%3 union all ")
                      .arg(QLatin1String(ReturnSchema::kNonReturnableTable), dc, in)
                  + returnable;
            break;
        default:
            sql = QStringLiteral("select '2' as f_kind,f_bmlx,f_bmbm,'' as f_spbm,'' as f_qsrq,'' as f_jsrq,f_thrq"
                                 " from %1 where f_dcbm=%2 and f_bmbm%3")
                      .arg(QLatin1String(ReturnSchema::kReturnDateTable), dc, in);
        }
        ClientDataSet found;
        // query() has already recorded the failure; the remaining chunks and pages are still read.
        if (!query(sql, found))
            return;
        for (int rec = 1; rec <= found.recordCount(); ++rec) {
            Setting s;
            s.page = field(found, rec, "f_kind").toInt();
            s.centre = centre;
            s.type = field(found, rec, "f_bmlx");
            s.dept = field(found, rec, "f_bmbm");
            s.goods = field(found, rec, "f_spbm");
            s.from = field(found, rec, "f_qsrq");
            s.to = field(found, rec, "f_jsrq");
            s.day = field(found, rec, "f_thrq");
            // A live row the bill replaces or deletes is gone after the save;
            // a window that has ended is in force no more.
            if (!m_replaced.contains(liveIdentity(centre, s.page, s.key())) && !endedBefore(s, m_today))
                m_live[std::size_t(page)].push_back(s);
        }
    }

    bool query(const QString &sql, ClientDataSet &found)
    {
        QVariant errors;
        try {
            if (m_service.QueryData(sql, found, &errors))
                return true;
            // An empty error text is replaced by the generic 查询失败 in fail().
            fail(BuildErrorText(errors, QString()).trimmed());
        } catch (const std::exception &e) {
            fail(QString::fromUtf8(e.what()));
        }
        return false;
    }

    void fail(const QString &message)
    {
        const QString text = message.isEmpty() ? QStringLiteral("查询失败") : message;
        // Only the first failure is kept. readError is written only when the caller gave one and
        // it is still empty, so a message already there is not overwritten.
        if (m_failure.isEmpty())
            m_failure = text;
        if (m_readError && m_readError->isEmpty())
            *m_readError = text;
    }

    const std::vector<Setting> &bill(int page) const { return m_bill[std::size_t(page)]; }
    const std::vector<Setting> &live(int page) const { return m_live[std::size_t(page)]; }

    // Non-returnable rows against returnable settings in force; the pairs
    // within the bill are listed on the returnable row.
    void checkNonReturnable()
    {
        for (const Setting &row : bill(KindNonReturnable)) {
            QStringList contradicting;
            // Every live row of this page belongs to the page's centre, so no centre test is
            // needed; only returnable live rows can contradict.
            for (const Setting &other : live(KindNonReturnable))
                if (other.page == KindReturnable && other.goods == row.goods)
                    contradicting << returnableText(other);
            if (!contradicting.isEmpty())
                m_lines << QStringLiteral("%1：商品 %2 在配送中心 %3 设为不可退，但在用设置中它可退（%4）")
                               .arg(rowLabel(KindNonReturnable, row.record), row.goods, row.centre,
                                    contradicting.join(QStringLiteral("；")));
        }
    }

    void checkReturnable()
    {
        const auto &rows = bill(KindReturnable);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Setting &row = rows[i];
            const QString head = QStringLiteral("%1：商品 %2 在配送中心 %3 %4")
                                     .arg(rowLabel(KindReturnable, row.record), row.goods, row.centre, returnableText(row));
            // Pairs within the bill are reported here only, and checkNonReturnable never compares
            // bill rows with each other, so each pair is listed once.
            for (const Setting &other : bill(KindNonReturnable))
                if (other.centre == row.centre && other.goods == row.goods)
                    m_lines << head + QStringLiteral(" 设为可退，但本单%1设为不可退").arg(rowLabel(KindNonReturnable, other.record));
            // live(KindReturnable) holds rows from both tables; only the non-returnable ones count
            // here.
            if (std::any_of(live(KindReturnable).begin(), live(KindReturnable).end(), [&](const Setting &other) {
                    return other.page == KindNonReturnable && other.goods == row.goods;
                }))
                m_lines << head + QStringLiteral(" 设为可退，但在用设置中它不可退");
            // Comparing only with earlier rows reports each overlapping pair once, on the later
            // row.
            for (std::size_t j = 0; j < i; ++j)
                if (rows[j].key() == row.key() && windowsShareADay(rows[j], row))
                    m_lines << head + QStringLiteral("，有效期与本单%1的 %2 重叠")
                                          .arg(rowLabel(KindReturnable, rows[j].record), windowText(rows[j]));
            // The page test leaves out the non-returnable live rows read alongside, which have no
            // window.
            for (const Setting &other : live(KindReturnable))
                if (other.page == KindReturnable && other.key() == row.key() && windowsShareADay(other, row))
                    m_lines << head + QStringLiteral("，有效期与在用设置的 %1 重叠").arg(windowText(other));
        }
    }

    void checkReturnDays()
    {
        const auto &rows = bill(KindReturnDate);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Setting &row = rows[i];
            const QString head = QStringLiteral("%1：配送中心 %2 %3 退货日 %4")
                                     .arg(rowLabel(KindReturnDate, row.record), row.centre, departmentText(row), row.day);
            for (std::size_t j = 0; j < i; ++j)
                if (rows[j].key() == row.key() && rows[j].day != row.day)
                    m_lines << head + QStringLiteral("，但本单%1为 %2").arg(rowLabel(KindReturnDate, rows[j].record), rows[j].day);
            for (const Setting &other : live(KindReturnDate))
                if (other.key() == row.key() && other.day != row.day)
                    m_lines << head + QStringLiteral("，但在用设置为 %1").arg(other.day);
        }
    }

    const DataServiceClient &m_service;
    QString *m_readError;
    QString m_today; // YYYYMMDD
    // Each page's trimmed centre; readLive builds its statement with it and tags live rows with
    // it.
    std::array<QString, 3> m_centre;
    std::array<std::vector<Setting>, 3> m_bill; // the rows the save leaves (no deletions)
    std::array<std::vector<Setting>, 3> m_live; // live rows read for each page, still in force after the save
    QSet<QString> m_replaced;                   // live rows the bill replaces or deletes
    QStringList m_lines;
    QString m_failure;
};

} // namespace

QStringList Find(const DataServiceClient &service, const std::array<PageRecords, 3> &pages, const QString &today,
                 QString *readError)
{
    // A fresh Finder per call, so no state carries over between calls.
    return Finder(service, pages, today, readError).run();
}

QStringList FindDuplicates(const std::array<PageRecords, 3> &pages)
{
    QStringList lines;
    for (int page = 0; page < kKindCount; ++page) {
        const PageRecords &rows = pages[std::size_t(page)];
        if (rows.rows == nullptr)
            continue;
        // Reset for each page, so the same key on two pages is no duplicate.
        QHash<QString, int> firstRow; // key -> the first row that leaves it
        for (int rec = 1; rec <= rows.rows->recordCount(); ++rec) {
            const Setting s = settingOf(page, rows.centre.trimmed(), *rows.rows, rec);
            // Deleted rows leave no setting, and keyless rows are skipped as in collect. Unlike
            // collect, a page with an empty centre is still checked here.
            if (!hasKey(s) || field(*rows.rows, rec, "f_EditType") == kEditDelete)
                continue;
            const auto first = firstRow.constFind(s.key());
            if (first == firstRow.constEnd())
                firstRow.insert(s.key(), rec);
            else
                lines << QStringLiteral("%1与第%2行%3").arg(rowLabel(page, *first)).arg(rec).arg(duplicateText(s));
        }
    }
    return lines;
}

QStringList FindDuplicates(const std::array<const EntryPage *, 3> &pages)
{
    std::array<PageRecords, 3> rows;
    for (std::size_t p = 0; p < rows.size(); ++p)
        if (pages[p] != nullptr)
            rows[p] = PageRecords{pages[p]->dcCode, &pages[p]->records()};
    return FindDuplicates(rows);
}

QStringList Find(const DataServiceClient &service, const std::array<PageRecords, 3> &pages, QString *readError)
{
    // An empty today makes knowToday ask the service for the date.
    return Find(service, pages, QString(), readError);
}

QStringList Find(const DataServiceClient &service, const std::array<const EntryPage *, 3> &pages,
                 QString *readError)
{
    std::array<PageRecords, 3> rows;
    QString today;
    for (std::size_t p = 0; p < rows.size(); ++p)
        if (pages[p] != nullptr) {
            rows[p] = PageRecords{pages[p]->dcCode, &pages[p]->records()};
            // The first page with a non-empty date supplies it; a page with an empty date leaves a
            // later page to supply it, and if none does the service is asked.
            if (today.isEmpty())
                today = pages[p]->currentDate;
        }
    return Find(service, rows, today, readError);
}

} // namespace BillConflicts
