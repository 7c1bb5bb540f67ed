#include "entry/BillStatements.h"

#include "common/SqlText.h"
#include "entry/ReturnSettings.h"

using namespace ReturnSettings;

namespace {

QString q(const QString &text)
{
    return SqlQuote(text);
}

QString field(const ClientDataSet &rows, int rec, const char *name)
{
    return rows.asString(rec, QLatin1String(name));
}

QString editCode(const ClientDataSet &rows, int rec)
{
    return EditTypeCode(field(rows, rec, "f_EditType"));
}

} // namespace

namespace BillStatements {

QString FthspStatement(const ClientDataSet &rows, int rec, const QString &dc)
{
    const QString goods = q(field(rows, rec, "f_spbm"));
    const QString code = editCode(rows, rec);
    if (code == QLatin1String("1"))
        return " update tbddzx_nothsp    set f_dcbm=" + q(dc) + "      ,f_spbm=" + goods + " where f_spbm=" + goods
               + " and f_dcbm=" + q(dc);
    if (code == QLatin1String("2"))
        return " delete from tbddzx_nothsp  where f_spbm=" + goods + " and f_dcbm=" + q(dc);
    return " insert into tbddzx_nothsp  (f_dcbm,f_spbm) values(" + q(dc) + "," + goods + ")";
}

QString ThspStatement(const ClientDataSet &rows, int rec, const QString &dc)
{
    const QString code = editCode(rows, rec);
    const QString key = " where f_spbm=" + q(field(rows, rec, "f_spbm")) + "   and f_dcbm=" + q(dc)
                        + "   and f_bmlx=" + q(field(rows, rec, "f_bmlx")) + "   and f_bmbm="
                        + q(field(rows, rec, "f_bmbm"));
    if (code == QLatin1String("1"))
        return " update tbddzx_thsp    set f_qsrq=" + q(field(rows, rec, "f_qsrq")) + "      ,f_jsrq="
               + q(field(rows, rec, "f_jsrq")) + "      ,  f_bz=" + q(field(rows, rec, "f_bz")) + key;
    if (code == QLatin1String("2"))
        return " delete from tbddzx_thsp " + key;
    return " insert into tbddzx_thsp  (f_dcbm,f_bmlx,f_bmbm,f_spbm,f_qsrq,f_jsrq,f_bz) values(" + q(dc) + ","
           + q(field(rows, rec, "f_bmlx")) + "," + q(field(rows, rec, "f_bmbm")) + "," + q(field(rows, rec, "f_spbm"))
           + "," + q(field(rows, rec, "f_qsrq")) + "," + q(field(rows, rec, "f_jsrq")) + ","
           + q(field(rows, rec, "f_bz")) + ")";
}

QString ThrqStatement(const ClientDataSet &rows, int rec, const QString &dc)
{
    const QString code = editCode(rows, rec);
    const QString key = " where f_bmlx=" + q(field(rows, rec, "f_bmlx")) + " and f_bmbm=" + q(field(rows, rec, "f_bmbm"))
                        + " and f_dcbm=" + q(dc);
    if (code == QLatin1String("1"))
        return " update tbddzx_thrq  set f_thrq=" + q(field(rows, rec, "f_thrq")) + key;
    if (code == QLatin1String("2"))
        return " delete from tbddzx_thrq " + key;
    return " insert into tbddzx_thrq  (f_dcbm,f_bmlx,f_bmbm,f_thrq) values(" + q(dc) + "," + q(field(rows, rec, "f_bmlx"))
           + "," + q(field(rows, rec, "f_bmbm")) + "," + q(field(rows, rec, "f_thrq")) + ")";
}

QString LiveStatement(int page, const ClientDataSet &rows, int rec, const QString &dc)
{
    switch (page) {
    case PageThsp: return ThspStatement(rows, rec, dc);
    case PageThrq: return ThrqStatement(rows, rec, dc);
    default: return FthspStatement(rows, rec, dc);
    }
}

QString MasterInsert(const BillHeader &header, const QString &billNumber, int page)
{
    return " insert into " + BillMasterTable(header.yearMonth) + " " + " (f_zdrq,f_djh,f_zdrbm,f_zdrmc,f_thlb)"
           + " values(" + q(header.date) + "," + q(billNumber) + "," + q(header.operatorCode) + ","
           + q(header.operatorName) + "," + q(QString::number(page)) + ")";
}

QString DetailInsert(const BillHeader &header, const QString &billNumber, const ClientDataSet &rows, int rec,
                     const QString &dc)
{
    // A deletion carries its remark but no dates.
    const bool deleting = field(rows, rec, "f_EditType") == kEditDelete;
    const auto date = [&](const char *name) { return deleting ? QString() : field(rows, rec, name); };
    return " insert into " + BillDetailTable(header.yearMonth) + " "
           + " (f_djh,f_dnxh,f_czlx,f_dcbm,f_bmlx,f_bmbm,f_spbm,f_qsrq,f_jsrq,f_bz,f_thrq)" + " values(" + q(billNumber)
           + "," + QString::number(rec) + "," + q(editCode(rows, rec)) + "," + q(dc) + ","
           + q(field(rows, rec, "f_bmlx")) + "," + q(field(rows, rec, "f_bmbm")) + "," + q(field(rows, rec, "f_spbm"))
           + "," + q(date("f_qsrq")) + "," + q(date("f_jsrq")) + "," + q(field(rows, rec, "f_bz")) + ","
           + q(date("f_thrq")) + ")";
}

QStringList PageBatch(const BillHeader &header, const QString &billNumber, int page, const ClientDataSet &rows,
                      const QString &dc)
{
    QStringList batch{MasterInsert(header, billNumber, page)};
    for (int rec = 1; rec <= rows.recordCount(); ++rec) {
        batch.append(DetailInsert(header, billNumber, rows, rec, dc));
        batch.append(LiveStatement(page, rows, rec, dc));
    }
    return batch;
}

QString MaxBillNumberQuery(const QString &yearMonth)
{
    return "select Max(f_djh) f_Djh from " + BillMasterTable(yearMonth) + " ";
}

QString FthspEditTypeQuery(const QString &goods, const QString &dc)
{
    return "select 1 from tbddzx_nothsp where f_spbm=" + q(goods) + " and f_dcbm=" + q(dc);
}

QString ThspEditTypeQuery(const QString &deptType, const QString &dept, const QString &goods, const QString &dc)
{
    return "select 1 from tbddzx_thsp where  f_bmlx=" + q(deptType) + " and f_dcbm=" + q(dc) + " and f_bmbm=" + q(dept)
           + " and f_spbm=" + q(goods);
}

QString ThrqEditTypeQuery(const QString &deptType, const QString &dept, const QString &dc)
{
    return "select 1 from tbddzx_thrq where f_bmlx=" + q(deptType) + " and f_dcbm=" + q(dc) + " and f_bmbm=" + q(dept);
}

} // namespace BillStatements
