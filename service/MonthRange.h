// Year-months (YYYYMM texts) as the month tables are named.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// True for six digits naming a real month (year 1900..9999).
bool IsYearMonth(const QString &text);
QString YearMonthOf(const QDate &date);
QDate FirstDayOf(const QString &yearMonth);
// The months from `first` to `last`, ascending, both included; empty when
// last < first or either is not a year-month. At most `limit` months, the
// latest ones kept.
QStringList MonthsFromTo(const QString &first, const QString &last, int limit = 1200);
