#include "queries/QueryStatements.h"

#include "common/SqlText.h"
#include "common/global.h"
#include "queries/QueryKinds.h"

#include <QDate>

namespace SettingsQuery {

namespace {

const QString kSearchHead = QStringLiteral(
    " select zb.f_djh,cb.f_dnxh,zb.f_zdrbm,zb.f_zdrmc,zb.f_zdrq,cb.f_dcbm,ps.f_bmmc f_dcmc, case cb.f_czlx when '0' "
    "then '增加' when '1' then '修改' when '2' then '删除' end f_czlx, case zb.f_thlb when '1' then '退货商品' when '2' "
    "then '退货日期' when '0' then '非退货商品' end f_thlb,");
const QString kSearchFrom =
    QStringLiteral(" from tb000000_ddzx_thszdcb cb left join tb000000_ddzx_thszdzb zb on cb.f_djh=zb.f_djh ");
const QString kSearchCentreJoin = QStringLiteral(" left join tbbmda ps on cb.f_dcbm=ps.f_bmbm ");
const QString kSearchDepartmentJoin = QStringLiteral(" left join tbbmda bm on cb.f_bmbm=bm.f_bmbm ");
const QString kSearchClassJoin = QStringLiteral(" left join tbbmflda bm on cb.f_bmbm=bm.f_bmflbm ");
const QString kSearchGoodsJoin = QStringLiteral(" left join tbspda sp on cb.f_spbm=sp.f_spbm ");
const QString kSearchDepartmentTypes = QStringLiteral("and (cb.f_bmlx='1' or cb.f_bmlx='2') ");
const QString kSearchClassType = QStringLiteral(" and cb.f_bmlx='0' ");

QString searchColumns(int kind)
{
    static const QString departmentType = QStringLiteral(
        "case cb.f_bmlx when '1' then '具体' when '0' then '分类' when '2' then '所有' end f_bmlx,cb.f_bmbm,bm.f_bmmc ,");
    switch (kind) {
    case KindNonReturnable: return QStringLiteral(" cb.f_spbm,sp.f_spmc ");
    case KindReturnable: return departmentType + QStringLiteral("cb.f_spbm,sp.f_spmc,cb.f_qsrq,cb.f_jsrq,cb.f_bz");
    default: return departmentType + QStringLiteral("cb.f_thrq");
    }
}

const QString kBrowserDepartment = QStringLiteral(
    " case thxx.f_bmlx when '1' then '具体' when '0' then '分类' when '2' then '所有' end f_bmlx,thxx.f_bmbm, case "
    "thxx.f_bmlx when '1' then bm.f_bmmc when '0' then bmfl.f_bmflmc else '' end f_bmmc  ");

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

QString BrowserBase(int kind)
{
    requireKind(kind);
    switch (kind) {
    case KindNonReturnable:
        return QStringLiteral("select '0' f_select,f_dcbm,ps.f_bmmc f_dcmc, thxx.f_spbm,sp.f_spmc  from tbddzx_nothsp "
                              "thxx left join tbbmda ps on thxx.f_dcbm=ps.f_bmbm left join tbspda sp on "
                              "sp.f_spbm=thxx.f_spbm ");
    case KindReturnable:
        return QStringLiteral("select '0' f_select, f_dcbm,ps.f_bmmc f_dcmc, ") + kBrowserDepartment
            + QStringLiteral(", thxx.f_spbm,sp.f_spmc ,f_qsrq,f_jsrq,f_bz  from tbddzx_thsp thxx  left join tbbmda ps on "
                             "thxx.f_dcbm=ps.f_bmbm  left join tbbmda bm on bm.f_bmbm=thxx.f_bmbm  left join tbbmflda "
                             "bmfl on thxx.f_bmbm=bmfl.f_bmflbm  left join tbspda sp on sp.f_spbm=thxx.f_spbm ");
    default:
        return QStringLiteral("select '0' f_select, f_dcbm,ps.f_bmmc f_dcmc, ") + kBrowserDepartment
            + QStringLiteral(",f_thrq  from tbddzx_thrq thxx left join tbbmda ps on thxx.f_dcbm=ps.f_bmbm left join "
                             "tbbmflda bmfl on thxx.f_bmbm=bmfl.f_bmflbm left join tbbmda bm on bm.f_bmbm=thxx.f_bmbm ");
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
