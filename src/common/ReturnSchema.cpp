/*
 * Builds table names from the constants of ReturnSchema.h by plain concatenation, with no check of
 * the month text: "YYYYMM" gives "tbYYYYMM_ddzx_thszdzb" for a bill master table. It also splits
 * the comma-separated column lists.
 */
#include "common/ReturnSchema.h"

namespace ReturnSchema {

QString MonthTableName(const QString &yearMonth, const QString &suffix)
{
    return QLatin1String(kMonthPrefix) + yearMonth + suffix;
}

QString PlaceholderTable(const char *suffix)
{
    return QLatin1String(kMonthPlaceholder) + QLatin1String(suffix);
}

QString BillMasterTable(const QString &yearMonth)
{
    return MonthTableName(yearMonth, QLatin1String(kBillMasterSuffix));
}

QString BillDetailTable(const QString &yearMonth)
{
    return MonthTableName(yearMonth, QLatin1String(kBillDetailSuffix));
}

QString LiveTable(int kind)
{
    // The numbers match SettingKind; any other gives an empty name.
    switch (kind) {
    case 0: return QLatin1String(kNonReturnableTable);
    case 1: return QLatin1String(kReturnableTable);
    case 2: return QLatin1String(kReturnDateTable);
    default: return QString();
    }
}

QStringList Columns(const char *list)
{
    // No trimming is done, so a list must not contain spaces; an empty list gives one empty name.
    return QString::fromLatin1(list).split(QLatin1Char(','));
}

} // namespace ReturnSchema
