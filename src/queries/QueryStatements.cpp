#include "queries/QueryStatements.h"

#include "common/ReturnCodes.h"
#include "common/SqlText.h"
#include "common/global.h"
#include "queries/QueryKinds.h"

#include <QDate>

namespace SettingsQuery {

namespace {

// The head of the bill search, the bill's columns from `bill`; operation and
// bill kind are shown as captions.
QString searchHead(const QString &bill)
{
    return QStringLiteral(" select %1.f_djh,cb.f_dnxh,%1.f_zdrbm,%1.f_zdrmc,%1.f_zdrq,cb.f_dcbm,ps.f_bmmc f_dcmc, ")
               .arg(bill)
        + ReturnSchema::CaseExpression(QStringLiteral("cb.f_czlx"), ReturnSchema::kOperations)
        + QStringLiteral(" f_czlx, ")
        + ReturnSchema::CaseExpression(bill + QStringLiteral(".f_thlb"), ReturnSchema::kBillKinds,
                                       {ReturnSchema::kKindReturnable, ReturnSchema::kKindReturnDate,
                                        ReturnSchema::kKindNonReturnable})
        + QStringLiteral(" f_thlb,");
}
const QString kSearchHead = searchHead(QStringLiteral("zb"));
const QString kSearchFrom = QStringLiteral(" from %1 cb left join %2 zb on cb.f_djh=zb.f_djh ")
                                .arg(ReturnSchema::PlaceholderTable(ReturnSchema::kBillDetailSuffix),
                                     ReturnSchema::PlaceholderTable(ReturnSchema::kBillMasterSuffix));
const QString kSearchCentreJoin =
    QStringLiteral(" left join %1 ps on cb.f_dcbm=ps.f_bmbm ").arg(QLatin1String(ReturnSchema::kDepartmentTable));
const QString kSearchDepartmentJoin =
    QStringLiteral(" left join %1 bm on cb.f_bmbm=bm.f_bmbm ").arg(QLatin1String(ReturnSchema::kDepartmentTable));
const QString kSearchClassJoin = QStringLiteral(" left join %1 bm on cb.f_bmbm=bm.f_bmflbm ")
                                     .arg(QLatin1String(ReturnSchema::kDepartmentClassTable));
const QString kSearchGoodsJoin =
    QStringLiteral(" left join %1 sp on cb.f_spbm=sp.f_spbm ").arg(QLatin1String(ReturnSchema::kGoodsTable));
const QString kSearchDepartmentTypes = QStringLiteral("and (cb.f_bmlx='1' or cb.f_bmlx='2') ");
const QString kSearchClassType = QStringLiteral(" and cb.f_bmlx='0' ");

QString searchColumns(int kind)
{
    static const QString departmentType =
        ReturnSchema::DepartmentTypeCase(QStringLiteral("cb.f_bmlx")) + QStringLiteral(" f_bmlx,cb.f_bmbm,bm.f_bmmc ,");
    switch (kind) {
    case KindNonReturnable: return QStringLiteral(" cb.f_spbm,sp.f_spmc ");
    case KindReturnable: return departmentType + QStringLiteral("cb.f_spbm,sp.f_spmc,cb.f_qsrq,cb.f_jsrq,cb.f_bz");
    default: return departmentType + QStringLiteral("cb.f_thrq");
    }
}

const QString kBrowserDepartment =
    QStringLiteral(" ") + ReturnSchema::DepartmentTypeCase(QStringLiteral("thxx.f_bmlx"))
    + QStringLiteral(" f_bmlx,thxx.f_bmbm, case thxx.f_bmlx when '1' then bm.f_bmmc when '0' then bmfl.f_bmflmc else "
                     "'' end f_bmmc  ");

void requireKind(int kind)
{
    if (!IsKind(kind))
        throw StatementError("the kind of return setting must be 0, 1 or 2");
}

// The date as a quoted literal; only YYYYMMDD texts of real days pass.
QString dateLiteral(const QString &date)
{
    if (date.size() != 8 || !QDate::fromString(date, QStringLiteral("yyyyMMdd")).isValid())
        throw StatementError("a date must be written YYYYMMDD");
    return SqlQuote(date);
}

QString searchWhere(int kind, const QString &begin, const QString &end)
{
    return QStringLiteral(" where zb.f_zdrq>=") + dateLiteral(begin) + QStringLiteral(" and zb.f_zdrq<=")
        + dateLiteral(end) + QStringLiteral(" ") + QStringLiteral(" and zb.f_thlb=")
        + SqlQuote(QString::number(kind));
}

DateRangeProblem warning(const char *message)
{
    return {QString::fromUtf8(message), QStringLiteral("警告"), false};
}

} // namespace

std::optional<DateRangeProblem> CheckBillSearchRange(const QString &begin, const QString &end,
                                                     const QString &goLiveMonth, const QString &today)
{
    const auto isDate = [](const QString &d) {
        return d.size() == 8 && QDate::fromString(d, QStringLiteral("yyyyMMdd")).isValid();
    };
    if (!isDate(begin) || !isDate(end))
        return DateRangeProblem{QStringLiteral("录入的数据有误!"), QStringLiteral("错误"), true};
    if (begin.left(6) < goLiveMonth)
        return warning("起始的制单年月不能小于启用年月!");
    if (end > today)
        return warning("结束制单日期不能大于当前日期!");
    if (begin > end)
        return warning("起始制单日期不能大于结束制单日期!");
    return std::nullopt;
}

SearchShape SearchShapeFor(const QString &databaseType)
{
    return databaseType == QLatin1String("SQLITE") || databaseType == QLatin1String("POSTGRESQL")
        ? SearchShape::Indexed
        : SearchShape::Established;
}

QString BillSearchBase(int kind, const QString &begin, const QString &end)
{
    requireKind(kind);
    const QString where = searchWhere(kind, begin, end);
    const QString goodsJoin = kind != KindReturnDate ? kSearchGoodsJoin : QString();
    QString sql = kSearchHead + searchColumns(kind) + kSearchFrom + kSearchCentreJoin;
    if (kind != KindNonReturnable)
        sql += kSearchDepartmentJoin;
    sql += goodsJoin + where;
    if (kind == KindNonReturnable)
        return sql;
    // Department classes take their name from the class table.
    QString classColumns = searchColumns(kind);
    classColumns.replace(QStringLiteral("bm.f_bmmc"), QStringLiteral("bm.f_bmflmc f_bmmc"));
    return sql + kSearchDepartmentTypes + QStringLiteral("union ") + kSearchHead + classColumns + kSearchFrom
        + kSearchCentreJoin + kSearchClassJoin + goodsJoin + where + kSearchClassType;
}

QString BillSearchStatement(int kind, const QString &begin, const QString &end, const QString &condition,
                            SearchShape shape)
{
    if (shape == SearchShape::Established)
        return BillSearchFinal(WrapWithCondition(BillSearchBase(kind, begin, end), condition), begin, end);
    requireKind(kind);
    dateLiteral(begin);
    dateLiteral(end);
    // The lines of the range first, month by month, with the bill's columns
    // they need; the names are joined once, to all of them. The rows are
    // those of the established text: its two department arms are disjoint
    // (f_bmlx '1' or '2' against '0') and take the name from the department
    // or the class table, which the case below does for both at once; each
    // join meets at most one row (bill head by f_djh, department, class and
    // goods by their keys), so no row is lost or doubled, and none was
    // equal to another (each carries its line's key f_djh, f_dnxh), so the
    // duplicate removal of `union` removed nothing. The engine pushes the
    // user's conditions on the lines' columns into every month and uses the
    // detail tables' indexes, and plans the joins once instead of twice a
    // month. The order comes from the outer "order by", as before: a bill's
    // date lies in its month and its number is unique there, so that order
    // has no ties.
    QString lineColumns;
    switch (kind) {
    case KindNonReturnable: lineColumns = QStringLiteral("cb.f_spbm"); break;
    case KindReturnable: lineColumns = QStringLiteral("cb.f_bmlx,cb.f_bmbm,cb.f_spbm,cb.f_qsrq,cb.f_jsrq,cb.f_bz"); break;
    default: lineColumns = QStringLiteral("cb.f_bmlx,cb.f_bmbm,cb.f_thrq"); break;
    }
    QString monthLines = QStringLiteral(" select zb.f_djh,cb.f_dnxh,zb.f_zdrbm,zb.f_zdrmc,zb.f_zdrq,cb.f_dcbm,cb.f_czlx,"
                                        "zb.f_thlb,")
        + lineColumns + kSearchFrom + searchWhere(kind, begin, end);
    QString columns = searchColumns(kind);
    QString joins = kSearchCentreJoin;
    if (kind != KindNonReturnable) {
        monthLines += QStringLiteral(" and cb.f_bmlx in ('0','1','2') ");
        columns.replace(QStringLiteral("bm.f_bmmc"),
                        QStringLiteral("case cb.f_bmlx when '0' then bmfl.f_bmflmc else bm.f_bmmc end f_bmmc"));
        joins += kSearchDepartmentJoin + QStringLiteral(" left join %1 bmfl on cb.f_bmbm=bmfl.f_bmflbm ")
                                             .arg(QLatin1String(ReturnSchema::kDepartmentClassTable));
    }
    if (kind != KindReturnDate)
        joins += kSearchGoodsJoin;
    const QString lines = UnionOverMonths(monthLines, begin.left(6), end.left(6), false);
    const QString statement =
        searchHead(QStringLiteral("cb")) + columns + QStringLiteral(" from (") + lines + QStringLiteral(") cb ") + joins;
    return QStringLiteral("select * from (") + WrapWithCondition(statement, condition)
        + QStringLiteral(") stemp order by f_zdrq,f_djh,f_dnxh ");
}

QString BrowserBase(int kind)
{
    requireKind(kind);
    switch (kind) {
    case KindNonReturnable:
        return QStringLiteral("select '0' f_select,f_dcbm,ps.f_bmmc f_dcmc, thxx.f_spbm,sp.f_spmc  from %1 thxx left "
                              "join %2 ps on thxx.f_dcbm=ps.f_bmbm left join %3 sp on sp.f_spbm=thxx.f_spbm ")
            .arg(QLatin1String(ReturnSchema::kNonReturnableTable), QLatin1String(ReturnSchema::kDepartmentTable),
                 QLatin1String(ReturnSchema::kGoodsTable));
    case KindReturnable:
        return QStringLiteral("select '0' f_select, f_dcbm,ps.f_bmmc f_dcmc, ") + kBrowserDepartment
            + QStringLiteral(", thxx.f_spbm,sp.f_spmc ,f_qsrq,f_jsrq,f_bz  from %1 thxx  left join %2 ps on "
                             "thxx.f_dcbm=ps.f_bmbm  left join %2 bm on bm.f_bmbm=thxx.f_bmbm  left join %3 "
                             "bmfl on thxx.f_bmbm=bmfl.f_bmflbm  left join %4 sp on sp.f_spbm=thxx.f_spbm ")
                  .arg(QLatin1String(ReturnSchema::kReturnableTable), QLatin1String(ReturnSchema::kDepartmentTable),
                       QLatin1String(ReturnSchema::kDepartmentClassTable), QLatin1String(ReturnSchema::kGoodsTable));
    default:
        return QStringLiteral("select '0' f_select, f_dcbm,ps.f_bmmc f_dcmc, ") + kBrowserDepartment
            + QStringLiteral(",f_thrq  from %1 thxx left join %2 ps on thxx.f_dcbm=ps.f_bmbm left join "
                             "%3 bmfl on thxx.f_bmbm=bmfl.f_bmflbm left join %2 bm on bm.f_bmbm=thxx.f_bmbm ")
                  .arg(QLatin1String(ReturnSchema::kReturnDateTable), QLatin1String(ReturnSchema::kDepartmentTable),
                       QLatin1String(ReturnSchema::kDepartmentClassTable));
    }
}

QString WrapWithCondition(const QString &statement, const QString &condition)
{
    QString wrapped = QStringLiteral("select * from (") + statement + QStringLiteral(") thd  where '1'='1' ");
    if (!condition.trimmed().isEmpty())
        wrapped += QStringLiteral("and (") + condition + QStringLiteral(")");
    return wrapped;
}

QString BillSearchFinal(const QString &wrapped, const QString &begin, const QString &end)
{
    dateLiteral(begin);
    dateLiteral(end);
    return QStringLiteral("select * from (") + UnionOverMonths(wrapped, begin.left(6), end.left(6), false)
        + QStringLiteral(") stemp order by f_zdrq,f_djh,f_dnxh ");
}

QString BrowserFinal(const QString &wrapped)
{
    return QStringLiteral("select * from (") + wrapped + QStringLiteral(") stemp ");
}

} // namespace SettingsQuery
