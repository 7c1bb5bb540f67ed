/*
 * Builds the SQL text of every lookup: for departments, department classes and goods, a search by
 * name, the smallest level among codes that start with the search text, the rows of one level and
 * a re-read of one chosen entry, plus parameter and stock queries. Search text always passes
 * through SqlLikeEscape together with its SqlLikeEscapeClause, codes through SqlQuote and the
 * control flag through SqlEscape. Texts that cap rows or replace nulls branch on m_dialect: SQL
 * Server uses Top and isnull, DB2 uses fetch first, and any other dialect uses DbDialect's
 * limitClause, nullReplace and nonEmptyText. The engine sends the min-level statement before the
 * level statement, because the level it lists comes from that result.
 */
#include "lookup/LookupStatements.h"

#include "common/ReturnSchema.h"
#include "common/SqlText.h"

#include <QRegularExpression>

namespace {

// The clause on the control flag: a single blank when no flag is wanted.
QString flagClause(const QString &controlFlag)
{
    // A blank or whitespace-only flag adds no condition; the single space keeps the text spaced as
    // it would be with a flag. With flag 1 the clause is " And f_kzbz ='1' ", which also ends in a
    // space, so a following "order by" stays separated.
    if (controlFlag.trimmed().isEmpty())
        return QStringLiteral(" ");
    return QStringLiteral(" And f_kzbz ='") + SqlEscape(controlFlag) + QStringLiteral("' ");
}

// The fixed blank the department statements carry before the flag clause.
const QString kBlank = QStringLiteral(" ");

// The goods columns both re-reads take from tbspda, for the dialects that
// write their own statements.
const QString kGoodsColumns = QStringLiteral(
    "da.f_spbm,da.f_spmc,da.f_sphh,da.f_spcd,da.f_phhs,da.f_zmqy,da.f_ggxh,da.f_sl,da.f_xxsl,da.f_jldw,"
    "da.f_sccsbm,da.f_bzq,da.f_xsdj,da.f_hyj,da.f_zhjj,da.f_zdsj,da.f_zgkc,da.f_zdkc,da.f_jdrq,da.f_xskz,da.f_spfl,");

// "expr" with its null replaced, under `alias`.
QString orDefault(const DbDialect &d, const char *expr, const char *fallback, const char *alias)
{
    // The alias carries its own trailing comma when another column follows, so calls can be
    // chained. For example, tm.f_xh with fallback 0 and alias "f_xh," gives the dialect's null
    // replacement of tm.f_xh followed by " f_xh,".
    return d.nullReplace(QLatin1String(expr), QLatin1String(fallback)) + QLatin1Char(' ') + QLatin1String(alias);
}

// The barcode's unit columns of both re-reads, for the same dialects.
QString barcodeUnitColumns(const DbDialect &d)
{
    // These match the isnull columns of the SQL Server and DB2 texts: with no joined barcode the
    // row reads sequence 0, an empty unit and ratio 1. The last alias has no comma, so this must
    // close the column list before " from".
    return orDefault(d, "tm.f_xh", "0", "f_xh,") + orDefault(d, "tm.f_jldw", "''", "f_jldw_,")
           + orDefault(d, "tm.f_dwbl", "1", "f_dwbl,") + orDefault(d, "da.f_xsdj", "0", "f_xsdj_");
}

} // namespace

QString LookupStatements::departmentYearMonth()
{
    // Reads the single value f_Csz of the parameter row named dqny.
    return QStringLiteral("Select f_Csz from %1 Where f_Csmc='dqny'").arg(QLatin1String(ReturnSchema::kParameterTable));
}

QString LookupStatements::goodsParameters()
{
    // Both the name and the value are returned so the caller can tell the two rows apart; there is
    // no order by, so the rows may come back in either order.
    return QStringLiteral("Select f_csmc,f_Csz from %1 Where f_Csmc='dqny' or f_Csmc='lxckkc' ")
        .arg(QLatin1String(ReturnSchema::kParameterTable));
}

QString LookupStatements::departmentByName(const QString &typeFilter, const QString &searchText,
                                           const QString &controlFlag) const
{
    // The search text is matched anywhere in f_bmmc, with % on both sides. The type filter is
    // wrapped in parentheses so its "or" terms do not bind with the following "and".
    const QString like = SqlLikeEscape(searchText);
    const QString escape = SqlLikeEscapeClause(searchText);
    const QString flag = flagClause(controlFlag);
    // SQL Server caps the rows with Top 1000, has no order by and ends with the flag clause. DB2
    // and the other dialects put the flag clause before "order by f_bmbm", then add their row cap.
    if (m_dialect.isSqlServer())
        return QStringLiteral("Select Top 1000 * from %1 where (").arg(QLatin1String(ReturnSchema::kDepartmentTable))
               + typeFilter + QStringLiteral(") and  f_bmmc Like '%") + like + QStringLiteral("%'") + escape + kBlank
               + flag;
    if (m_dialect.isDb2())
        return QStringLiteral("Select * from %1 where (").arg(QLatin1String(ReturnSchema::kDepartmentTable))
               + typeFilter + QStringLiteral(") and  f_bmmc Like '%") + like + QStringLiteral("%'") + escape
               + QStringLiteral(" ") + kBlank + flag + QStringLiteral("order by f_bmbm fetch first 1000 row only");
    return QStringLiteral("Select * from %1 where (").arg(QLatin1String(ReturnSchema::kDepartmentTable)) + typeFilter
           + QStringLiteral(") and  f_bmmc Like '%") + like + QStringLiteral("%'") + escape + QStringLiteral(" ")
           + kBlank + flag + QStringLiteral("order by f_bmbm") + m_dialect.limitClause(kNameSearchRows);
}

QString LookupStatements::departmentMinLevel(const QString &typeFilter, const QString &searchText,
                                             const QString &controlFlag)
{
    // A prefix match: the pattern has no leading %, so only codes that begin with the search text
    // count. The result column is named m_jb.
    return QStringLiteral("Select min(f_jb) as m_jb from %1 where (").arg(QLatin1String(ReturnSchema::kDepartmentTable))
           + typeFilter + QStringLiteral(") and f_bmbm Like '") + SqlLikeEscape(searchText) + QStringLiteral("%'")
           + SqlLikeEscapeClause(searchText) + kBlank + flagClause(controlFlag);
}

QString LookupStatements::departmentLevel(const QString &typeFilter, int level, const QString &searchText,
                                          const QString &controlFlag)
{
    // The level and the prefix are combined. Level 2 gives "... and f_jb=2 and  f_bmbm Like
    // '<escaped text>%' ...", followed by the flag clause and the ordering by code.
    return QStringLiteral("Select * from %1 where (").arg(QLatin1String(ReturnSchema::kDepartmentTable)) + typeFilter
           + QStringLiteral(") and f_jb=") + QString::number(level) + QStringLiteral(" and  f_bmbm Like '")
           + SqlLikeEscape(searchText) + QStringLiteral("%'") + SqlLikeEscapeClause(searchText) + QStringLiteral(" ")
           + kBlank + flagClause(controlFlag) + QStringLiteral(" order by f_bmbm");
}

QString LookupStatements::departmentEntry(const QString &code)
{
    // The code must match exactly. Only the columns that acceptance reads are selected: code,
    // name, type, f_jb, f_mj and f_pszq.
    return QStringLiteral("select f_bmbm,f_bmmc,f_bmlx,f_jb,f_mj,f_pszq from %1 where f_bmbm=")
               .arg(QLatin1String(ReturnSchema::kDepartmentTable))
           + SqlQuote(code) + QStringLiteral(" order by f_bmbm");
}

QString LookupStatements::departmentClassByName(const QString &searchText) const
{
    // The name search has no type filter, no flag and no order by in any dialect; only the row cap
    // differs.
    const QString like = SqlLikeEscape(searchText);
    const QString escape = SqlLikeEscapeClause(searchText);
    if (m_dialect.isSqlServer())
        return QStringLiteral("Select Top 1000 f_bmflbm,f_bmflmc,f_mj from %1 where f_bmflmc Like '%")
                   .arg(QLatin1String(ReturnSchema::kDepartmentClassTable))
               + like + QStringLiteral("%'") + escape;
    if (m_dialect.isDb2())
        return QStringLiteral("Select f_bmflbm,f_bmflmc,f_mj from %1 where f_bmflmc Like '%")
                   .arg(QLatin1String(ReturnSchema::kDepartmentClassTable))
               + like + QStringLiteral("%'") + escape + QStringLiteral(" fetch first 1000 row only");
    return QStringLiteral("Select f_bmflbm,f_bmflmc,f_mj from %1 where f_bmflmc Like '%")
               .arg(QLatin1String(ReturnSchema::kDepartmentClassTable))
           + like + QStringLiteral("%'") + escape + m_dialect.limitClause(kNameSearchRows);
}

QString LookupStatements::departmentClassMinLevel(const QString &searchText)
{
    // Matches codes by prefix against f_bmflbm, the same way departmentMinLevel does.
    return QStringLiteral("Select min(f_jb) as m_jb from %1 where f_bmflbm Like '")
               .arg(QLatin1String(ReturnSchema::kDepartmentClassTable))
           + SqlLikeEscape(searchText) + QStringLiteral("%'") + SqlLikeEscapeClause(searchText);
}

QString LookupStatements::departmentClassLevel(int level, const QString &searchText)
{
    // Lists the same three columns as the name search, so both fill the list with code, name and
    // f_mj; this text has no ordering.
    return QStringLiteral("Select f_bmflbm,f_bmflmc,f_mj from %1 where f_jb=")
               .arg(QLatin1String(ReturnSchema::kDepartmentClassTable))
           + QString::number(level) + QStringLiteral(" and  f_bmflbm Like '") + SqlLikeEscape(searchText)
           + QStringLiteral("%'") + SqlLikeEscapeClause(searchText);
}

QString LookupStatements::departmentClassEntry(const QString &code)
{
    // An exact match on the class code, with f_jb added to the name-search columns.
    return QStringLiteral("select f_bmflbm,f_bmflmc,f_jb,f_mj from %1 where f_bmflbm=")
               .arg(QLatin1String(ReturnSchema::kDepartmentClassTable))
           + SqlQuote(code);
}

QString LookupStatements::goodsByName(const QString &searchText) const
{
    // Goods names are matched anywhere in f_spmc; distinct drops repeated rows, and the rows are
    // sorted by name.
    const QString like = SqlLikeEscape(searchText);
    const QString escape = SqlLikeEscapeClause(searchText);
    if (m_dialect.isSqlServer())
        return QStringLiteral("Select distinct top 1000 f_spbm,f_spmc,f_phhs,f_zmqy,f_ggxh,f_mj,f_xsdj,' ' f_zmbm,"
                              "' ' f_zmmc,' ' f_zmgg,' ' f_sptm  from %1 where f_spmc Like '%")
                   .arg(QLatin1String(ReturnSchema::kGoodsTable))
               + like + QStringLiteral("%'") + escape + QStringLiteral(" order by f_spmc");
    if (m_dialect.isDb2())
        return QStringLiteral("Select distinct f_spbm,f_spmc,f_phhs,f_zmqy,f_ggxh,f_mj,f_xsdj,' ' f_sptm,' ' f_zmbm,"
                              "' ' f_zmmc,' ' f_zmgg from %1 where f_spmc Like '%")
                   .arg(QLatin1String(ReturnSchema::kGoodsTable))
               + like + QStringLiteral("%'") + escape + QStringLiteral(" order by f_spmc fetch first 1000 row only");
    return QStringLiteral("Select distinct f_spbm,f_spmc,f_phhs,f_zmqy,f_ggxh,f_mj,f_xsdj,' ' f_zmbm,' ' f_zmmc,"
                          "' ' f_zmgg,' ' f_sptm from %1 where f_spmc Like '%")
               .arg(QLatin1String(ReturnSchema::kGoodsTable))
           + like + QStringLiteral("%'") + escape + QStringLiteral(" order by f_spmc")
           + m_dialect.limitClause(kNameSearchRows);
}

QString LookupStatements::goodsMinLevel(const QString &searchText)
{
    return QStringLiteral("Select min(f_jb) as m_jb from %1 where f_spbm Like '")
               .arg(QLatin1String(ReturnSchema::kGoodsTable))
           + SqlLikeEscape(searchText) + QStringLiteral("%'") + SqlLikeEscapeClause(searchText);
}

QString LookupStatements::goodsLevel(int level, const QString &searchText)
{
    // Selects f_sphh, which the name search lacks, and no barcode columns; the rows are sorted by
    // code.
    return QStringLiteral("Select distinct f_spbm,f_spmc,f_phhs,f_zmqy,f_sphh,f_ggxh,f_mj,f_xsdj from %1 where f_jb=")
               .arg(QLatin1String(ReturnSchema::kGoodsTable))
           + QString::number(level) + QStringLiteral(" and f_spbm Like '") + SqlLikeEscape(searchText)
           + QStringLiteral("%'") + SqlLikeEscapeClause(searchText) + QStringLiteral(" order by f_spbm");
}

QString LookupStatements::goodsWithPackBarcode(const QString &code) const
{
    // Joins the goods row to at most one barcode row of the same code, the one with the largest
    // f_Dwbl, taken together with that barcode's sub-code name and model. For example, barcodes
    // with ratios 1 and 12 join the 12 row. The left joins keep the goods row when no barcode or
    // sub-code exists; the null replacements then give empty texts, sequence 0 and ratio 1.
    const QString c = SqlQuote(code);
    if (m_dialect.isSqlServer())
        return QStringLiteral(
                   "Select top 1 da.f_spbm,da.f_spmc,da.f_sphh,da.f_spcd,f_phhs,f_zmqy,da.f_ggxh,da.f_sl,da.f_xxsl,"
                   "da.f_jldw,da.f_sccsbm,da.f_bzq,da.f_xsdj,da.f_hyj,da.f_zhjj,da.f_zdsj,da.f_zgkc,da.f_zdkc,"
                   "da.f_jdrq,da.f_xskz,da.f_spfl,da.f_jb,da.f_mj,isnull(tm.f_sptm,'') f_sptm,"
                   "isnull(tm.f_zmbm,'') f_zmbm,isnull(tm.f_zmmc,'') f_zmmc,isnull(tm.f_ggxh,'') f_zmgg,"
                   "isnull(tm.f_sptm,'') f_sptm,isnull(tm.f_xh,0) f_xh,isnull(tm.f_jldw,'') f_jldw_,"
                   "isnull(tm.f_dwbl,1) f_dwbl,isnull(da.f_xsdj,0) f_xsdj_ from %1 da left join "
                   "(Select Top 1 a.*,zm.f_zmmc,zm.f_ggxh f_zmgg from %2 a left join %3 zm  on "
                   "a.f_zmbm=zm.f_zmbm and a.f_spbm=zm.f_spbm where a.f_spbm =")
                   .arg(QLatin1String(ReturnSchema::kGoodsTable), QLatin1String(ReturnSchema::kBarcodeTable),
                        QLatin1String(ReturnSchema::kSubCodeTable))
               + c + QStringLiteral(" order by f_Dwbl desc ) tm on da.f_spbm=tm.f_spbm  where da.f_spbm =") + c;
    if (m_dialect.isDb2())
        return QStringLiteral(
                   "Select da.f_spbm,da.f_spmc,da.f_sphh,da.f_spcd,f_phhs,f_zmqy,isnull(tm.f_sptm,'') f_sptm,"
                   "isnull(tm.f_zmbm,'') f_zmbm,isnull(tm.f_zmmc,'') f_zmmc,isnull(tm.f_ggxh,'') f_zmgg,da.f_ggxh,"
                   "da.f_sl,da.f_xxsl,da.f_jldw,da.f_sccsbm,da.f_bzq,da.f_xsdj,da.f_hyj,da.f_zhjj,da.f_zdsj,"
                   "da.f_zgkc,da.f_zdkc,da.f_jdrq,da.f_xskz,da.f_spfl,da.f_jb,da.f_mj,isnull(tm.f_sptm,'') f_sptm,"
                   "isnull(tm.f_xh,0) f_xh,isnull(tm.f_jldw,'') f_jldw_,isnull(tm.f_dwbl,1) f_dwbl,"
                   "isnull(da.f_xsdj,0) f_xsdj_ from %1 da left join (Select a.*,zm.f_zmmc,zm.f_ggxh f_zmgg "
                   "from %2 a left join %3 zm  on a.f_zmbm=zm.f_zmbm and a.f_spbm=zm.f_spbm where "
                   "a.f_spbm =")
                   .arg(QLatin1String(ReturnSchema::kGoodsTable), QLatin1String(ReturnSchema::kBarcodeTable),
                        QLatin1String(ReturnSchema::kSubCodeTable))
               + c
               + QStringLiteral(" order by f_Dwbl desc fetch first 1 rows only) tm on da.f_spbm=tm.f_spbm where "
                                "da.f_spbm =")
               + c + QStringLiteral(" ");
    // The sub-code's model (规格) is taken from the sub-code table, as the
    // joined sub-query names it (f_zmgg).
    const DbDialect &d = m_dialect;
    // Assembled from the shared pieces, with orDefault in place of isnull; the limit of 1 sits
    // inside the sub-query, after the descending ratio order.
    return QStringLiteral("Select ") + kGoodsColumns + QStringLiteral("da.f_jb,da.f_mj,")
           + orDefault(d, "tm.f_sptm", "''", "f_sptm,") + orDefault(d, "tm.f_zmbm", "''", "f_zmbm,")
           + orDefault(d, "tm.f_zmmc", "''", "f_zmmc,") + orDefault(d, "tm.f_zmgg", "''", "f_zmgg,")
           + barcodeUnitColumns(d)
           + QStringLiteral(" from %1 da left join (Select a.*,zm.f_zmmc,zm.f_ggxh f_zmgg from %2 a "
                            "left join %3 zm on a.f_zmbm=zm.f_zmbm and a.f_spbm=zm.f_spbm where a.f_spbm =")
                 .arg(QLatin1String(ReturnSchema::kGoodsTable), QLatin1String(ReturnSchema::kBarcodeTable),
                      QLatin1String(ReturnSchema::kSubCodeTable))
           + c + QStringLiteral(" order by a.f_dwbl desc") + d.limitClause(1)
           + QStringLiteral(") tm on da.f_spbm=tm.f_spbm where da.f_spbm =") + c;
}

QString LookupStatements::goodsEntry(const QString &code) const
{
    // The join condition accepts only a barcode with ratio 1 and a non-empty f_sptm. Because it is
    // in the ON clause and not in WHERE, a goods row without such a barcode still returns, with
    // the default values.
    const QString c = SqlQuote(code);
    // Column list and join shared by the SQL Server and DB2 texts.
    const QString body =
        QStringLiteral(
            "da.f_spbm,da.f_spmc,da.f_sphh,da.f_spcd,f_phhs,f_zmqy,da.f_ggxh,da.f_sl,da.f_xxsl,da.f_jldw,"
            "da.f_sccsbm,da.f_bzq,da.f_xsdj,da.f_hyj,da.f_zhjj,da.f_zdsj,da.f_zgkc,da.f_zdkc,da.f_jdrq,da.f_xskz,"
            "da.f_spfl,da.f_mj,da.f_jb,isnull(tm.f_sptm,'') f_sptm,isnull(tm.f_xh,0) f_xh,isnull(tm.f_jldw,'') f_jldw_,"
            "isnull(tm.f_dwbl,1) f_dwbl,isnull(da.f_xsdj,0) f_xsdj_ from %1 da left join %2 tm on "
            "(da.f_spbm=tm.f_spbm and tm.f_dwbl=1 and tm.f_sptm<>'')  where da.f_spbm =")
            .arg(QLatin1String(ReturnSchema::kGoodsTable), QLatin1String(ReturnSchema::kBarcodeTable));
    if (m_dialect.isSqlServer())
        return QStringLiteral("Select top 1 ") + body + c;
    if (m_dialect.isDb2())
        return QStringLiteral("Select ") + body + c + QStringLiteral(" fetch first 1 row only");
    // The other dialects sort the matching barcodes by tm.f_xh before taking one row, so the
    // lowest sequence is joined. The non-empty test on f_sptm is written by the dialect.
    const DbDialect &d = m_dialect;
    return QStringLiteral("Select ") + kGoodsColumns + QStringLiteral("da.f_mj,da.f_jb,")
           + orDefault(d, "tm.f_sptm", "''", "f_sptm,") + barcodeUnitColumns(d)
           + QStringLiteral(" from %1 da left join %2 tm on (da.f_spbm=tm.f_spbm and tm.f_dwbl=1 and ")
                 .arg(QLatin1String(ReturnSchema::kGoodsTable), QLatin1String(ReturnSchema::kBarcodeTable))
           + d.nonEmptyText(QStringLiteral("tm.f_sptm")) + QStringLiteral(") where da.f_spbm =") + c
           + QStringLiteral(" order by tm.f_xh") + d.limitClause(1);
}

QString LookupStatements::goodsStock(const QString &yearMonth, const QString &code) const
{
    // The year-month becomes part of a table name, where it cannot be quoted, so only exactly six
    // digits pass. Any other value, such as 12345 or 1234-5, returns an empty string, and that
    // string must not be sent.
    static const QRegularExpression sixDigits(QStringLiteral("^[0-9]{6}$"));
    if (!sixDigits.match(yearMonth).hasMatch())
        return QString();
    // Adds six quantity columns and subtracts five, summed over every row of the code in that
    // month's table. nullReplace turns the NULL sum of a code with no rows into 0. f_ckbm like '%'
    // matches every row whose f_ckbm is not null.
    return QStringLiteral("Select ")
           + m_dialect.nullReplace(QStringLiteral("sum(f_qcsl+f_jhsl+f_yrsl+f_brsl+f_sysl+f_pssl-f_xssl-f_ycsl-f_bcsl-"
                                                  "f_shsl-f_phsl)"),
                                   QStringLiteral("0"))
           + QStringLiteral(" f_sl from ")
           + ReturnSchema::MonthTableName(yearMonth, QLatin1String(ReturnSchema::kStockSuffix))
           + QStringLiteral(" where f_ckbm like '%' and f_spbm=")
           + SqlQuote(code);
}
