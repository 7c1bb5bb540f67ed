#include "entry/ReturnSettings.h"

#include "common/ReturnSchema.h"

namespace ReturnSettings {

QString EditTypeCode(const QString &editType)
{
    if (editType == kEditModify)
        return QLatin1String(ReturnSchema::kOperationModify);
    if (editType == kEditDelete)
        return QLatin1String(ReturnSchema::kOperationDelete);
    return QLatin1String(ReturnSchema::kOperationAdd);
}

QString EditTypeText(const QString &code)
{
    if (code == QLatin1String(ReturnSchema::kOperationModify))
        return kEditModify;
    if (code == QLatin1String(ReturnSchema::kOperationDelete))
        return kEditDelete;
    return kEditAdd;
}

QString DeptTypeCode(const QString &text)
{
    if (text == kDeptSpecific)
        return QStringLiteral("1");
    if (text == kDeptClass)
        return QStringLiteral("0");
    return QStringLiteral("-1");
}

QString ThspDeptTypeCode(const QString &text)
{
    using namespace ReturnSchema;
    if (text == ReturnSettings::kDeptAll)
        return QLatin1String(ReturnSchema::kDeptAll);
    return QLatin1String(text == ReturnSettings::kDeptSpecific ? ReturnSchema::kDeptSpecific : ReturnSchema::kDeptClass);
}

QString ThspDeptTypeText(const QString &bmlx)
{
    switch (bmlx.trimmed().toInt()) {
    case 1: return kDeptSpecific;
    case 2: return kDeptAll;
    default: return kDeptClass;
    }
}

QString ThrqDeptTypeText(const QString &bmlx)
{
    return bmlx == QLatin1String("1") ? kDeptSpecific : kDeptClass;
}

QString BillKindText(int page)
{
    switch (page) {
    case PageFthsp: return QStringLiteral("非退货商品");
    case PageThsp: return QStringLiteral("退货商品");
    case PageThrq: return QStringLiteral("退货日期");
    default: return QString();
    }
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
