/*
 * Parses, builds and lists YYYYMM month texts, working through QDate on the first day of each
 * month.
 */
#include "service/MonthRange.h"

bool IsYearMonth(const QString &text)
{
    if (text.size() != 6)
        return false;
    for (QChar c : text)
        if (!c.isDigit())
            return false;
    const int year = text.left(4).toInt();
    const int month = text.mid(4).toInt();
    return year >= 1900 && month >= 1 && month <= 12;
}

QString YearMonthOf(const QDate &date)
{
    return date.toString(QStringLiteral("yyyyMM"));
}

QDate FirstDayOf(const QString &yearMonth)
{
    if (!IsYearMonth(yearMonth))
        return QDate();
    return QDate(yearMonth.left(4).toInt(), yearMonth.mid(4).toInt(), 1);
}

QStringList MonthsFromTo(const QString &first, const QString &last, int limit)
{
    QStringList months;
    const QDate end = FirstDayOf(last);
    QDate day = FirstDayOf(first);
    if (!day.isValid() || !end.isValid() || day > end)
        return months;
    // A limit of zero or below keeps every month. Example: 202001 to 202012 with limit 3 starts at
    // 202010, giving 202010, 202011 and 202012.
    if (limit > 0)
        day = std::max(day, end.addMonths(1 - limit));
    for (; day <= end; day = day.addMonths(1))
        months.append(YearMonthOf(day));
    return months;
}
