#include "workbook/WorkbookCells.h"

#include <algorithm>

#include <QLocale>
#include <QXmlStreamReader>

#include <cmath>

namespace {

// The entry for `key` in a vector sorted by key: found, or where it belongs.
template <typename Vector>
auto LowerBound(Vector &items, qint64 key)
{
    if (!items.empty() && items.back().first < key)
        return items.end();
    return std::lower_bound(items.begin(), items.end(), key,
                            [](const auto &item, qint64 k) { return item.first < k; });
}

} // namespace

WorkbookLimits &ActiveWorkbookLimits()
{
    static WorkbookLimits limits;
    return limits;
}

QString TooManyCellsMessage()
{
    return QStringLiteral("工作表的单元格超过 %1 个的上限，无法读取；请把数据分成几个文件导入")
        .arg(ActiveWorkbookLimits().maxCells);
}

QString PartTooLargeMessage(const QString &part)
{
    const qint64 limit = ActiveWorkbookLimits().maxPartBytes;
    const QString size = limit % (1024 * 1024) == 0 ? QStringLiteral("%1 MB ").arg(limit / (1024 * 1024))
                                                    : QStringLiteral("%1 字节").arg(limit);
    return QStringLiteral("部件 %1 解压后超过 %2的上限，无法读取").arg(part, size);
}

bool SheetCells::set(qint64 row, qint64 column, const QString &text, QString *error)
{
    if (text.isEmpty() && (row >= MaxRows || column >= MaxColumns)) return true;
    if (row >= MaxRows) {
        SetError(error, QStringLiteral("工作表超过 %1 行的上限（第 %2 行有数据），无法读取").arg(MaxRows).arg(row + 1));
        return false;
    }
    if (column >= MaxColumns) {
        SetError(error, QStringLiteral("工作表超过 %1 列的上限（第 %2 行第 %3 列有数据），无法读取")
                            .arg(MaxColumns).arg(row + 1).arg(column + 1));
        return false;
    }
    auto r = LowerBound(m_rows, row);
    if (r == m_rows.end() || r->first != row) {
        if (text.isEmpty()) return true;
        r = m_rows.insert(r, {row, Row()});
    }
    Row &cells = r->second;
    // A new row will most likely hold as many cells as the row before it.
    if (cells.empty() && r != m_rows.begin())
        cells.reserve(std::prev(r)->second.size());
    auto c = LowerBound(cells, column);
    const bool present = c != cells.end() && c->first == column;
    if (text.isEmpty()) {
        if (present) {
            cells.erase(c);
            --m_count;
        }
        return true;
    }
    if (present) {
        c->second = text;
        return true;
    }
    if (m_count >= ActiveWorkbookLimits().maxCells) {
        SetError(error, TooManyCellsMessage());
        return false;
    }
    cells.insert(c, {column, text});
    ++m_count;
    if (m_firstColumn < 0 || column < m_firstColumn) m_firstColumn = column;
    if (column > m_lastColumn) m_lastColumn = column;
    return true;
}

std::optional<QList<QStringList>> SheetCells::rectangle(QString *error) const
{
    // Rows whose cells were all overwritten with empty texts do not count.
    qint64 first = -1, last = -1, firstColumn = -1, lastColumn = -1;
    for (const auto &[row, cells] : m_rows) {
        if (cells.empty()) continue;
        if (first < 0) first = row;
        last = row;
        if (firstColumn < 0 || cells.front().first < firstColumn) firstColumn = cells.front().first;
        lastColumn = std::max(lastColumn, cells.back().first);
    }
    QList<QStringList> rows;
    if (first < 0) return rows;
    const qint64 height = last - first + 1, width = lastColumn - firstColumn + 1;
    if (height * width > ActiveWorkbookLimits().maxCells) {
        SetError(error, QStringLiteral("工作表的数据区域过大（%1 行 × %2 列，超过 %3 个单元格的上限），无法读取")
                            .arg(height).arg(width).arg(ActiveWorkbookLimits().maxCells));
        return std::nullopt;
    }
    rows.reserve(height);
    const QStringList blank(width, QString());
    auto r = m_rows.cbegin();
    for (qint64 i = first; i <= last; ++i) {
        QStringList row = blank;
        while (r != m_rows.cend() && r->first < i) ++r;
        if (r != m_rows.cend() && r->first == i)
            for (const auto &[column, text] : r->second) row[column - firstColumn] = text;
        rows.append(std::move(row));
    }
    return rows;
}

QString NumberText(double value)
{
    if (!std::isfinite(value)) return QString();
    if (value == 0) return QStringLiteral("0");  // no "-0"
    if (std::fabs(value) < 9007199254740992.0 && value == std::trunc(value))
        return QString::number(static_cast<qint64>(value));
    // 15 significant digits, as a spreadsheet shows the value, then the
    // shortest fixed-point text of that.
    const double rounded = QString::number(value, 'g', 15).toDouble();
    return QString::number(rounded, 'f', QLocale::FloatingPointShortest);
}

QString DateText(const QDate &date)
{
    // Written digit by digit: a sheet may hold tens of thousands of dates,
    // and the locale-aware formatter costs more than the rest of a cell.
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return date.toString(QStringLiteral("yyyyMMdd"));
    const int value = date.year() * 10000 + date.month() * 100 + date.day();
    QString text(8, Qt::Uninitialized);
    QChar *digit = text.data() + 8;
    for (int rest = value; digit != text.data(); rest /= 10)
        *--digit = QChar(u'0' + rest % 10);
    return text;
}

QDate SerialDate(double serial, bool date1904)
{
    if (!std::isfinite(serial) || serial < 0 || serial > 2958465.0) return QDate();  // up to 9999-12-31
    const qint64 days = static_cast<qint64>(std::floor(serial));
    if (date1904) return QDate(1904, 1, 1).addDays(days);
    // Serial 60 is the 29 February 1900 that never was; days before it count
    // from 31 December 1899.
    if (days < 60) return days < 1 ? QDate() : QDate(1899, 12, 31).addDays(days);
    return QDate(1899, 12, 30).addDays(days);
}

QString IsoDateText(QStringView iso)
{
    const QDate date = QDate::fromString(iso.left(10).toString(), Qt::ISODate);
    if (!date.isValid() || (iso.size() > 10 && iso[10] != u'T' && iso[10] != u' ')) return QString();
    return DateText(date);
}

QString EncryptedWorkbookMessage()
{
    return QStringLiteral("工作簿已加密，请先在表格程序中取消密码后再导入。");
}

bool CheckXml(const QXmlStreamReader &xml, const QString &part, QString *error)
{
    if (!xml.hasError()) return true;
    SetError(error, QStringLiteral("部件 %1 已损坏（第 %2 行：%3）").arg(part).arg(xml.lineNumber()).arg(xml.errorString()));
    return false;
}
