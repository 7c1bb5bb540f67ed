#include "entry/BillSaver.h"

#include "common/SqlText.h"
#include "common/global.h"

#include <QRandomGenerator>
#include <QThread>

#include <algorithm>

namespace BillSaver {

namespace {

// The first record (1-based) with a text that no statement can carry; 0 when none.
int RecordWithUnsendableText(const ClientDataSet &rows)
{
    for (int rec = 1; rec <= rows.recordCount(); ++rec)
        for (const FieldDef &field : rows.fields())
            if (field.type == FieldType::Text && !SqlAcceptable(rows.asString(rec, field.name)))
                return rec;
    return 0;
}

// A random pause before try `attempt` + 1: up to 5, 10, 15, ... milliseconds,
// kMaxBackOffMs at most. Random, so that savers that lost to the same one do
// not all come back at the same moment; short, so that a saver that has lost
// often is not left behind those that have not.
void BackOff(int attempt)
{
    const int longest = std::min(kMaxBackOffMs, 5 * attempt);
    QThread::msleep(QRandomGenerator::global()->bounded(longest + 1));
}

} // namespace

std::optional<QString> NextBillNumber(const DataServiceClient &service, const QString &yearMonth)
{
    ClientDataSet result;
    if (!service.QueryData(BillStatements::MaxBillNumberQuery(yearMonth), result))
        return std::nullopt;
    const QString largest = result.asString(1, QStringLiteral("f_Djh"));
    if (largest.isEmpty())
        return QStringLiteral("0000000001");
    return ZeroPadNumber(10, true, result.asInteger(1, QStringLiteral("f_djh")) + 1);
}

PageOutcome SavePageRows(const DataServiceClient &service, const BillHeader &header, int page,
                         const ClientDataSet &rows, const QString &dc)
{
    if (rows.isEmpty())
        return {PageStatus::NothingToSave, {}, {}};
    if (dc.isEmpty())
        return {PageStatus::NoCentre, {}, {}};
    if (const int rec = RecordWithUnsendableText(rows))
        return {PageStatus::TextRefused, {}, Log::TextRefusedReason(rec)};
    std::optional<QString> number = NextBillNumber(service, header.yearMonth);
    for (int attempt = 1;; ++attempt) {
        if (!number)
            return {PageStatus::NumberUnavailable, {}, {}};
        QString reason;
        if (service.ExecuteBatch(BillStatements::PageBatch(header, *number, page, rows, dc), &reason))
            return {PageStatus::Saved, *number, {}};
        // Another save may have stored this number first: then the month's
        // next number has moved on and the batch is tried again with it.
        if (attempt < kNumberAttempts)
            BackOff(attempt);
        const std::optional<QString> next = NextBillNumber(service, header.yearMonth);
        if (attempt >= kNumberAttempts || !next || next->toLongLong() <= number->toLongLong())
            return {PageStatus::BatchFailed, {}, reason};
        number = next;
    }
}

namespace Log {

QString Begin()
{
    return QStringLiteral("保存操作开始...");
}

QString End()
{
    return QStringLiteral("保存操作结束...");
}

QString PageStart(int page)
{
    static const char *const lines[] = {"  保存非退货商品设置单...", "  保存退货商品设置单...", "  保存退货日期设置单..."};
    return page >= 0 && page < 3 ? QString::fromUtf8(lines[page]) : QString();
}

QString NothingToSave(int page)
{
    static const char *const lines[] = {"      非退货商品设置单没有需要保存的记录...",
                                        "      退货商品设置单没有需要保存的记录...",
                                        "      退货日期设置单没有需要保存的记录..."};
    return page >= 0 && page < 3 ? QString::fromUtf8(lines[page]) : QString();
}

QString Saved(const QString &billNumber)
{
    return QStringLiteral("      保存成功，单据号为:") + billNumber;
}

QString NoCentreReason()
{
    return QStringLiteral("配送中心不能为空!");
}

QString TextRefusedReason(int record)
{
    return QStringLiteral("第%1行含有NUL等不能保存的字符!").arg(record);
}

QString Failed(const QString &reason)
{
    // One service message a line.
    QString text = QStringLiteral("      保存失败，") + reason;
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

QString Outcome(int page, const PageOutcome &outcome)
{
    switch (outcome.status) {
    case PageStatus::NothingToSave: return NothingToSave(page);
    case PageStatus::Saved: return Saved(outcome.billNumber);
    case PageStatus::NumberUnavailable: return Failed(QString());
    case PageStatus::NoCentre: return Failed(NoCentreReason());
    case PageStatus::BatchFailed:
    case PageStatus::TextRefused: return Failed(outcome.reason);
    }
    return QString();
}

int GaugeAfter(int page, int maximum)
{
    return page >= 2 ? maximum : (page + 1) * (maximum / 3);
}

} // namespace Log

} // namespace BillSaver
