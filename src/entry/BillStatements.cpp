/*
 * Builds the SQL text of a settings bill as plain strings. For each record of a page's
 * ClientDataSet it makes an update, delete or insert against the page's live table, chosen by the
 * record's edit-type code, and an insert into the month's detail table. PageBatch joins these
 * after a master insert into one ordered list. Every value passes through SqlQuote via q, and the
 * column lists come from ReturnSchema. The query builders read the highest bill number of a month,
 * whether a key already exists for a centre, and every key of a page for a centre.
 */
#include "entry/BillStatements.h"

#include "common/ReturnSchema.h"
#include "common/SqlText.h"
#include "entry/ReturnSettings.h"

using namespace ReturnSettings;

namespace {

// The shared names of tables and column lists, as statement pieces.
const QString kNothsp = QLatin1String(ReturnSchema::kNonReturnableTable);
const QString kThsp = QLatin1String(ReturnSchema::kReturnableTable);
const QString kThrq = QLatin1String(ReturnSchema::kReturnDateTable);

// Wraps a comma-separated column list in parentheses, so "a,b" becomes "(a,b)".
QString columns(const char *list)
{
    return QLatin1Char('(') + QLatin1String(list) + QLatin1Char(')');
}

QString q(const QString &text)
{
    return SqlQuote(text);
}

QString field(const ClientDataSet &rows, int rec, const char *name)
{
    return rows.asString(rec, QLatin1String(name));
}

// The builders below compare this code with "1" (update) and "2" (delete). Any other code,
// including one from an empty or unknown f_EditType, produces an insert.
QString editCode(const ClientDataSet &rows, int rec)
{
    return EditTypeCode(field(rows, rec, "f_EditType"));
}

} // namespace

namespace BillStatements {

// A non-returnable setting is keyed on goods code f_spbm and centre dc only. The insert values
// (dc, goods) must follow the column order of kNonReturnableColumns.
QString FthspStatement(const ClientDataSet &rows, int rec, const QString &dc)
{
    const QString goods = q(field(rows, rec, "f_spbm"));
    const QString code = editCode(rows, rec);
    if (code == QLatin1String("1"))
        return " update " + kNothsp + "    set f_dcbm=" + q(dc) + "      ,f_spbm=" + goods + " where f_spbm=" + goods
               + " and f_dcbm=" + q(dc);
    if (code == QLatin1String("2"))
        return " delete from " + kNothsp + "  where f_spbm=" + goods + " and f_dcbm=" + q(dc);
    return " insert into " + kNothsp + "  " + columns(ReturnSchema::kNonReturnableColumns) + " values(" + q(dc) + "," + goods + ")";
}

QString ThspStatement(const ClientDataSet &rows, int rec, const QString &dc)
{
    const QString code = editCode(rows, rec);
    // The update and the delete share this key of goods, centre, department type and department
    // code. A row therefore touches only the setting on which all four match.
    const QString key = " where f_spbm=" + q(field(rows, rec, "f_spbm")) + "   and f_dcbm=" + q(dc)
                        + "   and f_bmlx=" + q(field(rows, rec, "f_bmlx")) + "   and f_bmbm="
                        + q(field(rows, rec, "f_bmbm"));
    if (code == QLatin1String("1"))
        return " update " + kThsp + "    set f_qsrq=" + q(field(rows, rec, "f_qsrq")) + "      ,f_jsrq="
               + q(field(rows, rec, "f_jsrq")) + "      ,  f_bz=" + q(field(rows, rec, "f_bz")) + key;
    if (code == QLatin1String("2"))
        return " delete from " + kThsp + " " + key;
    // The values go in the order dc, f_bmlx, f_bmbm, f_spbm, f_qsrq, f_jsrq, f_bz, which must
    // match kReturnableColumns.
    return " insert into " + kThsp + "  " + columns(ReturnSchema::kReturnableColumns) + " values(" + q(dc) + ","
           + q(field(rows, rec, "f_bmlx")) + "," + q(field(rows, rec, "f_bmbm")) + "," + q(field(rows, rec, "f_spbm"))
           + "," + q(field(rows, rec, "f_qsrq")) + "," + q(field(rows, rec, "f_jsrq")) + ","
           + q(field(rows, rec, "f_bz")) + ")";
}

QString ThrqStatement(const ClientDataSet &rows, int rec, const QString &dc)
{
    const QString code = editCode(rows, rec);
    // A return date belongs to a department and a centre, with no goods in its key. The update
    // changes f_thrq alone.
    const QString key = " where f_bmlx=" + q(field(rows, rec, "f_bmlx")) + " and f_bmbm=" + q(field(rows, rec, "f_bmbm"))
                        + " and f_dcbm=" + q(dc);
    if (code == QLatin1String("1"))
        return " update " + kThrq + "  set f_thrq=" + q(field(rows, rec, "f_thrq")) + key;
    if (code == QLatin1String("2"))
        return " delete from " + kThrq + " " + key;
    return " insert into " + kThrq + "  " + columns(ReturnSchema::kReturnDateColumns) + " values(" + q(dc) + "," + q(field(rows, rec, "f_bmlx"))
           + "," + q(field(rows, rec, "f_bmbm")) + "," + q(field(rows, rec, "f_thrq")) + ")";
}

// Any page value other than returnable or return date, out-of-range ones included, gets the
// non-returnable statement.
QString LiveStatement(int page, const ClientDataSet &rows, int rec, const QString &dc)
{
    switch (page) {
    case KindReturnable: return ThspStatement(rows, rec, dc);
    case KindReturnDate: return ThrqStatement(rows, rec, dc);
    default: return FthspStatement(rows, rec, dc);
    }
}

// One header row per page bill goes into the master table of header.yearMonth. The page number is
// stored as quoted decimal text.
QString MasterInsert(const BillHeader &header, const QString &billNumber, int page)
{
    return " insert into " + BillMasterTable(header.yearMonth) + " " + " " + columns(ReturnSchema::kBillMasterColumns)
           + " values(" + q(header.date) + "," + q(billNumber) + "," + q(header.operatorCode) + ","
           + q(header.operatorName) + "," + q(QString::number(page)) + ")";
}

QString DetailInsert(const BillHeader &header, const QString &billNumber, const ClientDataSet &rows, int rec,
                     const QString &dc)
{
    // A deletion carries its remark but no dates.
    const bool deleting = field(rows, rec, "f_EditType") == kEditDelete;
    // For a deletion this yields an empty string, so f_qsrq, f_jsrq and f_thrq are written as
    // quoted empties.
    const auto date = [&](const char *name) { return deleting ? QString() : field(rows, rec, name); };
    // The detail line number is the 1-based record index, written unquoted. The third value is the
    // edit code, not the edit-type text.
    return " insert into " + BillDetailTable(header.yearMonth) + " "
           + " " + columns(ReturnSchema::kBillDetailColumns) + " values(" + q(billNumber)
           + "," + QString::number(rec) + "," + q(editCode(rows, rec)) + "," + q(dc) + ","
           + q(field(rows, rec, "f_bmlx")) + "," + q(field(rows, rec, "f_bmbm")) + "," + q(field(rows, rec, "f_spbm"))
           + "," + q(date("f_qsrq")) + "," + q(date("f_jsrq")) + "," + q(field(rows, rec, "f_bz")) + ","
           + q(date("f_thrq")) + ")";
}

QStringList PageBatch(const BillHeader &header, const QString &billNumber, int page, const ClientDataSet &rows,
                      const QString &dc)
{
    // The master insert heads the list, so with n records the batch holds 1 + 2n statements; 3
    // records give 7.
    QStringList batch{MasterInsert(header, billNumber, page)};
    // Records are 1-based up to recordCount inclusive. An empty data set yields the master insert
    // alone.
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

// Each edit-type query returns a row holding 1 when the key exists for the centre, and no row
// otherwise.
QString FthspEditTypeQuery(const QString &goods, const QString &dc)
{
    return "select 1 from " + kNothsp + " where f_spbm=" + q(goods) + " and f_dcbm=" + q(dc);
}

QString ThspEditTypeQuery(const QString &deptType, const QString &dept, const QString &goods, const QString &dc)
{
    return "select 1 from " + kThsp + " where  f_bmlx=" + q(deptType) + " and f_dcbm=" + q(dc) + " and f_bmbm=" + q(dept)
           + " and f_spbm=" + q(goods);
}

QString ThrqEditTypeQuery(const QString &deptType, const QString &dept, const QString &dc)
{
    return "select 1 from " + kThrq + " where f_bmlx=" + q(deptType) + " and f_dcbm=" + q(dc) + " and f_bmbm=" + q(dept);
}

// Every page value other than 0 and 1 reads the return-date keys.
QString LiveKeysQuery(int page, const QString &dc)
{
    switch (page) {
    case KindNonReturnable: return "select f_spbm from " + kNothsp + " where f_dcbm=" + q(dc);
    case KindReturnable: return "select f_bmlx,f_bmbm,f_spbm from " + kThsp + " where f_dcbm=" + q(dc);
    default: return "select f_bmlx,f_bmbm from " + kThrq + " where f_dcbm=" + q(dc);
    }
}

} // namespace BillStatements
