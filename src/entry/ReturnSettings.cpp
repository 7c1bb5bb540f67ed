/*
 * Translates between the codes stored for return settings and the captions the pages show, leaving
 * both directions to ReturnSchema's lists with a fallback for unknown input. It also passes on the
 * names of the live tables and the monthly bill tables, and defines the field layout of a page's
 * row table.
 */
#include "entry/ReturnSettings.h"

#include "common/ReturnSchema.h"

namespace ReturnSettings {

QString EditTypeCode(const QString &editType)
{
    // The add code is given as the fallback for any caption not in the operations list.
    return ReturnSchema::CodeOf(ReturnSchema::kOperations, editType, QLatin1String(ReturnSchema::kOperationAdd));
}

QString EditTypeText(const QString &code)
{
    // A code not in the list shows as the add caption.
    return ReturnSchema::CaptionOf(ReturnSchema::kOperations, code, kEditAdd);
}

QString DeptTypeCode(const QString &text)
{
    // No fallback is given here; the check below turns an empty result, like the all-departments
    // code, into -1.
    const QString code = ReturnSchema::CodeOf(ReturnSchema::kDepartmentTypes, text);
    // This page's rows are of one department or one class, never of all.
    if (code.isEmpty() || code == QLatin1String(ReturnSchema::kDeptAll))
        return QStringLiteral("-1");
    return code;
}

QString ThspDeptTypeCode(const QString &text)
{
    // Unlike DeptTypeCode, this keeps the all-departments code, and unknown text falls back to the
    // class code.
    return ReturnSchema::CodeOf(ReturnSchema::kDepartmentTypes, text, QLatin1String(ReturnSchema::kDeptClass));
}

// A value that is not numeric converts to 0, so it shows as the class caption.
QString ThspDeptTypeText(const QString &bmlx)
{
    // Read as a number, as stored codes may come back padded or as " 1".
    return ReturnSchema::CaptionOf(ReturnSchema::kDepartmentTypes, QString::number(bmlx.trimmed().toInt()), kDeptClass);
}

QString ThrqDeptTypeText(const QString &bmlx)
{
    // The comparison is exact, with no trimming. Any other value, the all-departments code
    // included, shows as the class caption.
    return bmlx == QLatin1String(ReturnSchema::kDeptSpecific) ? kDeptSpecific : kDeptClass;
}

QString BillKindText(int page)
{
    return ReturnSchema::BillKindCaption(page);
}

QString LiveTable(int page)
{
    return ReturnSchema::LiveTable(page);
}

QString BillMasterTable(const QString &yearMonth)
{
    return ReturnSchema::BillMasterTable(yearMonth);
}

QString BillDetailTable(const QString &yearMonth)
{
    return ReturnSchema::BillDetailTable(yearMonth);
}

QList<FieldDef> RowFields()
{
    // The order and byte sizes here set the record layout each page stores; f_dnxh is the only
    // integer field.
    return {
        {QStringLiteral("f_editType"), FieldType::Text, 4},
        {QStringLiteral("f_djh"), FieldType::Text, 10},
        {QStringLiteral("f_dnxh"), FieldType::Integer, 0},
        {QStringLiteral("f_dcbm"), FieldType::Text, 12},
        {QStringLiteral("f_bmlx"), FieldType::Text, 1},
        {QStringLiteral("f_bmbm"), FieldType::Text, 12},
        {QStringLiteral("f_bmmc"), FieldType::Text, 40},
        {QStringLiteral("f_spbm"), FieldType::Text, 15},
        {QStringLiteral("f_spmc"), FieldType::Text, 60},
        {QStringLiteral("f_qsrq"), FieldType::Text, 8},
        {QStringLiteral("f_jsrq"), FieldType::Text, 8},
        {QStringLiteral("f_bz"), FieldType::Text, 100},
        {QStringLiteral("f_thrq"), FieldType::Text, 8},
    };
}

} // namespace ReturnSettings
