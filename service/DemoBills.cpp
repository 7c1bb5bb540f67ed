#include "service/DemoBills.h"

#include "common/global.h"
#include "service/DemoRandom.h"
#include "service/MonthRange.h"
#include "service/RowInserter.h"
#include "service/SchemaModel.h"

#include <QSet>

#include <algorithm>
#include <map>

namespace {

enum Kind { NonReturnable = 0, Returnable = 1, ReturnDate = 2 };

struct LiveRow {
    QString dc, bmlx, bmbm, spbm, qsrq, jsrq, bz, thrq;
};

// One bill line: the operation and the values its detail row carries.
struct BillLine {
    QString operation;
    LiveRow values;
};

using LiveTable = std::map<QString, LiveRow>; // ordered: the same rows in the same order every time

QString keyOf(const QStringList &parts)
{
    return parts.join(QChar(0x1f));
}

QString digits(const QDate &date)
{
    return date.toString(QStringLiteral("yyyyMMdd"));
}

class BillWriter {
public:
    BillWriter(const QSqlDatabase &db, DemoRandom &random, const DemoBillInput &input)
        : m_db(db), m_random(random), m_in(input)
    {
    }

    void run()
    {
        for (const QString &month : MonthsFromTo(m_in.firstMonth, YearMonthOf(m_in.today)))
            writeMonth(month);
        writeLiveTables();
    }

private:
    QList<QDate> billDays(const QString &month)
    {
        const QDate first = FirstDayOf(month);
        const bool current = month == YearMonthOf(m_in.today);
        const int lastDay = current ? m_in.today.day() : first.daysInMonth();
        // At least one bill of each kind, even early in the current month.
        const int count = std::max(3, 20 * m_in.scale * lastDay / first.daysInMonth());
        QList<QDate> days;
        for (int i = 0; i < count; ++i)
            days.append(first.addDays(m_random.between(0, lastDay - 1)));
        std::sort(days.begin(), days.end());
        return days;
    }

    void writeMonth(const QString &month)
    {
        RowInserter master(m_db, ReturnSchema::BillMasterTable(month),
                           ReturnSchema::Columns(ReturnSchema::kBillMasterColumns));
        RowInserter detail(m_db, ReturnSchema::BillDetailTable(month),
                           ReturnSchema::Columns(ReturnSchema::kBillDetailColumns));
        const QList<QDate> days = billDays(month);
        const QList<Kind> kinds = billKinds(int(days.size()));
        for (int i = 0; i < days.size(); ++i)
            writeBill(master, detail, ZeroPadNumber(10, true, i + 1), days.at(i), kinds.at(i));
    }

    // The kinds of a month's `count` bills (count >= 3): drawn at random, then
    // a kind the draw missed takes the place of a bill whose kind occurs
    // more than once, so that every month has bills of all three kinds.
    QList<Kind> billKinds(int count)
    {
        QList<Kind> kinds;
        for (int i = 0; i < count; ++i) {
            const int roll = m_random.below(100);
            kinds.append(roll < 30 ? NonReturnable : roll < 80 ? Returnable : ReturnDate);
        }
        for (const Kind wanted : {NonReturnable, Returnable, ReturnDate}) {
            if (kinds.contains(wanted))
                continue;
            const int start = m_random.below(count);
            for (int step = 0; step < count; ++step) {
                const int i = (start + step) % count;
                if (kinds.count(kinds.at(i)) > 1) {
                    kinds[i] = wanted;
                    break;
                }
            }
        }
        return kinds;
    }

    void writeBill(RowInserter &master, RowInserter &detail, const QString &number, const QDate &day, Kind kind)
    {
        const QString dc = m_random.pick(m_in.distributionCentres);
        const DemoPair &maker = m_random.pick(m_in.operators);
        master.insert({digits(day), number, maker.code, maker.name, QString::number(kind)});
        const int wanted = kind == ReturnDate ? m_random.between(1, 8) : m_random.between(1, 79);
        QSet<QString> keysInBill; // a bill never names one setting twice
        int lineNumber = 0;
        for (int i = 0; i < wanted; ++i) {
            BillLine line;
            if (!makeLine(kind, dc, day, keysInBill, &line))
                continue;
            const LiveRow &v = line.values;
            detail.insert({number, ++lineNumber, line.operation, dc, v.bmlx, v.bmbm, v.spbm, v.qsrq, v.jsrq, v.bz,
                           v.thrq});
        }
    }

    QStringList keyParts(Kind kind, const LiveRow &row) const
    {
        switch (kind) {
        case NonReturnable: return {row.dc, row.spbm};
        case Returnable: return {row.dc, row.bmlx, row.bmbm, row.spbm};
        case ReturnDate: break;
        }
        return {row.dc, row.bmlx, row.bmbm};
    }

    // A key for a line of `kind`: department type and code, goods.
    LiveRow randomKey(Kind kind, const QString &dc)
    {
        LiveRow row;
        row.dc = dc;
        if (kind != NonReturnable) {
            const int roll = m_random.below(100);
            if (roll < 60 || (kind == ReturnDate && roll < 75)) {
                row.bmlx = QStringLiteral("1");
                row.bmbm = m_random.pick(m_in.stores);
            } else if (roll < 85 || kind == ReturnDate) {
                row.bmlx = QStringLiteral("0");
                row.bmbm = m_random.pick(m_in.classes);
            } else {
                row.bmlx = QStringLiteral("2");
            }
        }
        if (kind != ReturnDate)
            row.spbm = m_random.pick(m_in.goods);
        return row;
    }

    void fillValues(Kind kind, const QDate &day, LiveRow *row)
    {
        if (kind == Returnable) {
            row->qsrq = digits(day);
            row->jsrq = digits(day.addDays(m_random.between(30, 365)));
            row->bz = m_random.pick(DemoRemarks());
        } else if (kind == ReturnDate) {
            row->thrq = digits(day.addDays(m_random.between(1, 28)));
        }
    }

    // Draws a setting and decides what the line does with it: add a new one,
    // change or delete one in force. False when the draw hit a setting the
    // bill already names.
    bool makeLine(Kind kind, const QString &dc, const QDate &day, QSet<QString> &keysInBill, BillLine *line)
    {
        LiveRow row = randomKey(kind, dc);
        const QString key = keyOf(keyParts(kind, row));
        if (keysInBill.contains(key))
            return false;
        keysInBill.insert(key);
        LiveTable &table = m_live[kind];
        const auto found = table.find(key);
        if (found == table.end()) {
            fillValues(kind, day, &row);
            table.emplace(key, row);
            *line = {QStringLiteral("0"), row};
        } else if (m_random.chance(kind == ReturnDate ? 80 : 55)) {
            fillValues(kind, day, &row);
            found->second = row;
            *line = {QStringLiteral("1"), row};
        } else {
            row.bz = found->second.bz; // a deletion carries the remark but no dates
            table.erase(found);
            *line = {QStringLiteral("2"), row};
        }
        return true;
    }

    void writeLiveTables()
    {
        using namespace ReturnSchema;
        RowInserter nothsp(m_db, QLatin1String(kNonReturnableTable), Columns(kNonReturnableColumns));
        for (const auto &[key, r] : m_live[NonReturnable])
            nothsp.insert({r.dc, r.spbm});
        RowInserter thsp(m_db, QLatin1String(kReturnableTable), Columns(kReturnableColumns));
        for (const auto &[key, r] : m_live[Returnable])
            thsp.insert({r.dc, r.bmlx, r.bmbm, r.spbm, r.qsrq, r.jsrq, r.bz});
        RowInserter thrq(m_db, QLatin1String(kReturnDateTable), Columns(kReturnDateColumns));
        for (const auto &[key, r] : m_live[ReturnDate])
            thrq.insert({r.dc, r.bmlx, r.bmbm, r.thrq});
    }

    QSqlDatabase m_db;
    DemoRandom &m_random;
    const DemoBillInput &m_in;
    LiveTable m_live[3];
};

} // namespace

void WriteDemoBills(const QSqlDatabase &db, DemoRandom &random, const DemoBillInput &input)
{
    BillWriter(db, random, input).run();
}
