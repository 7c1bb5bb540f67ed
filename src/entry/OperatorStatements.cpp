/*
 * Builds what the bulk deletion of returnable-goods settings sends to the database. Fields lists
 * the row table's text fields with titles and widths and is built once. QueryStatement joins the
 * live returnable table to the department, class and goods tables for names. BuildDeleteStatements
 * walks the ticked rows and turns each into a DeleteTerm through TypeCode. It OR-joins the terms
 * into statements of bounded size, optionally each preceded by its audit copy.
 */
#include "entry/OperatorStatements.h"

#include "common/ReturnCodes.h"
#include "common/SqlText.h"
#include "dataservice/ClientDataSet.h"

#include <algorithm>

namespace OperatorStatements {

namespace {

OperatorField field(const char *name, int size, const char *title, int width)
{
    return {FieldDef{QString::fromLatin1(name), FieldType::Text, size}, QString::fromUtf8(title), width};
}

} // namespace

const QList<OperatorField> &Fields()
{
    // A function-local static, built on the first call and shared afterwards; FieldDefs copies the
    // defs in this order.
    static const QList<OperatorField> fields = {
        field("f_cz", 1, "是否选择", 84),       field("f_pszxbm", 20, "配送中心编码", 84),
        field("f_pszxmc", 50, "配送中心名称", 110), field("f_bmlx", 20, "部门类型", 60),
        field("f_bmbm", 20, "部门编码", 70),     field("f_bmmc", 50, "部门名称", 110),
        field("f_spbm", 20, "商品编码", 100),    field("f_spmc", 50, "商品名称", 150),
        field("f_qsrq", 20, "起始日期", 70),     field("f_jsrq", 20, "结束日期", 70),
        field("f_bz", 100, "备注", 150),
    };
    return fields;
}

QList<FieldDef> FieldDefs()
{
    QList<FieldDef> defs;
    for (const OperatorField &f : Fields())
        defs.append(f.def);
    return defs;
}

QString QueryStatement()
{
    using namespace ReturnSchema;
    // The name column takes the department name when the stored type is '1' and the class name
    // when it is '0', otherwise empty. Left joins keep settings whose centre, department or goods
    // has no reference row, with null names.
    return QStringLiteral("select '0' f_cz, f_dcbm f_pszxbm,ps.f_bmmc f_pszxmc, ")
         + QStringLiteral(" ") + DepartmentTypeCase(QStringLiteral("thxx.f_bmlx"))
         + QStringLiteral(" f_bmlx,thxx.f_bmbm, case thxx.f_bmlx when '1' then bm.f_bmmc when '0' then "
                          "bmfl.f_bmflmc else '' end f_bmmc  , thxx.f_spbm,sp.f_spmc ,f_qsrq,f_jsrq,f_bz ")
         + QStringLiteral(" from %1 thxx ").arg(QLatin1String(kReturnableTable))
         + QStringLiteral(" left join %1 ps on thxx.f_dcbm=ps.f_bmbm ").arg(QLatin1String(kDepartmentTable))
         + QStringLiteral(" left join %1 bm on bm.f_bmbm=thxx.f_bmbm ").arg(QLatin1String(kDepartmentTable))
         + QStringLiteral(" left join %1 bmfl on thxx.f_bmbm=bmfl.f_bmflbm ").arg(QLatin1String(kDepartmentClassTable))
         + QStringLiteral(" left join %1 sp on sp.f_spbm=thxx.f_spbm ").arg(QLatin1String(kGoodsTable));
}

std::optional<QString> TypeCode(const QString &typeText)
{
    const QString code = ReturnSchema::CodeOf(ReturnSchema::kDepartmentTypes, typeText);
    // CodeOf gives an empty code for a text that is none of the listed types.
    if (code.isEmpty())
        return std::nullopt;
    return code;
}

QString DeleteTerm(const QString &goodsCode, const QString &departmentCode, const QString &centreCode,
                   const QString &typeCode)
{
    // The three codes are trimmed before escaping, while the type code is escaped as given.
    return QStringLiteral("( f_spbm='") + SqlEscape(goodsCode.trimmed()) + QStringLiteral("' and f_bmbm='")
         + SqlEscape(departmentCode.trimmed()) + QStringLiteral("' and f_dcbm='") + SqlEscape(centreCode.trimmed())
         + QStringLiteral("'  and f_bmlx='") + SqlEscape(typeCode) + QStringLiteral("' )");
}

DeleteStatements BuildDeleteStatements(const ClientDataSet &rows, int termsPerStatement,
                                       const DeletionAudit::Stamp *audit)
{
    const QString head = QStringLiteral("delete from ") + QLatin1String(ReturnSchema::kReturnableTable)
                       + QStringLiteral(" where ");
    const QString tick = QString::fromLatin1(kTickField);
    // A limit below 1 is treated as one term per statement.
    const int perStatement = std::max(1, termsPerStatement);
    DeleteStatements result;
    QString condition;
    int termsInCondition = 0;
    // Emits the current condition, first as the audit copy and then as the DELETE with the same
    // text, so the copy reads the rows before they go. Then it resets; with no terms it emits
    // nothing.
    const auto flush = [&] {
        if (termsInCondition > 0) {
            if (audit)
                result.statements.append(
                    DeletionAudit::RecordSettings(*audit, QLatin1String(ReturnSchema::kReturnableTable), condition));
            result.statements.append(head + condition);
        }
        condition.clear();
        termsInCondition = 0;
    };
    for (int rec = 1; rec <= rows.recordCount(); ++rec) {
        if (rows.asString(rec, tick) != QLatin1String(kTicked))
            continue;
        const std::optional<QString> type = TypeCode(rows.asString(rec, QStringLiteral("f_bmlx")));
        const QString goods = rows.asString(rec, QStringLiteral("f_spbm"));
        const QString department = rows.asString(rec, QStringLiteral("f_bmbm"));
        const QString centre = rows.asString(rec, QStringLiteral("f_pszxbm"));
        // A row whose type is none of the three was listed with an empty
        // type: a term with an empty type would match nothing, and one
        // without the type could delete other settings of the same codes.
        if (!type || !SqlAcceptable(goods) || !SqlAcceptable(department) || !SqlAcceptable(centre)) {
            ++result.refused;
            continue;
        }
        // The flush happens before a term is added. Example: with the default 300, 650 accepted
        // rows give statements of 300, 300 and 50 terms, and six statements with an audit stamp.
        if (termsInCondition == perStatement)
            flush();
        if (!condition.isEmpty())
            condition += QStringLiteral(" or ");
        condition += DeleteTerm(goods, department, centre, *type);
        ++termsInCondition;
        ++result.terms;
    }
    // Emits the last partial condition. When no ticked row was accepted, the list stays empty.
    flush();
    return result;
}

QString RefusedRowsText(int refused)
{
    // The count of refused rows fills the message.
    return QStringLiteral("选中的记录中有%1条的部门类型不是分类、具体或所有（或编码中含有无法写入语句的字符），"
                          "无法确定对应的设置，这些记录未删除。")
        .arg(refused);
}

} // namespace OperatorStatements
