// The return settings: codes and their display texts, the live and bill
// tables, and the row model of the entry form's three pages.
#pragma once

#include "common/ReturnCodes.h"
#include "common/ReturnSchema.h"
#include "dataservice/DataPacket.h"

#include <QList>
#include <QString>

namespace ReturnSettings {

// The entry form has a page for each kind of setting, in the kinds' order.
using ReturnSchema::SettingKind;
using enum ReturnSchema::SettingKind;
using ReturnSchema::kKindCount;

// Operation types as shown (the row's f_editType) and stored (f_czlx).
inline const QString kEditAdd = QString::fromUtf8(ReturnSchema::kOperationAddCaption);
inline const QString kEditModify = QString::fromUtf8(ReturnSchema::kOperationModifyCaption);
inline const QString kEditDelete = QString::fromUtf8(ReturnSchema::kOperationDeleteCaption);

// Department types as shown; codes "0", "1", "2".
inline const QString kDeptClass = QString::fromUtf8(ReturnSchema::kDeptClassCaption);
inline const QString kDeptSpecific = QString::fromUtf8(ReturnSchema::kDeptSpecificCaption);
inline const QString kDeptAll = QString::fromUtf8(ReturnSchema::kDeptAllCaption);

// "0" for 增加, "1" for 修改, "2" for 删除 (anything else counts as 增加).
QString EditTypeCode(const QString &editType);
QString EditTypeText(const QString &code);

// "1" for 具体, "0" for 分类, "-1" for any other text.
QString DeptTypeCode(const QString &text);
// Returnable-goods page: "2" for 所有, "1" for 具体, "0" for anything else.
QString ThspDeptTypeCode(const QString &text);
// Returnable-goods page: f_bmlx 0 分类, 1 具体, 2 所有 (taken as a number).
QString ThspDeptTypeText(const QString &bmlx);
// Return-date page: 具体 for "1", otherwise 分类.
QString ThrqDeptTypeText(const QString &bmlx);

QString BillKindText(int page);
// tbddzx_nothsp, tbddzx_thsp, tbddzx_thrq.
QString LiveTable(int page);
// tbYYYYMM_ddzx_thszdzb / tbYYYYMM_ddzx_thszdcb.
QString BillMasterTable(const QString &yearMonth);
QString BillDetailTable(const QString &yearMonth);

// The thirteen fields of a page's row table (sizes in GBK bytes).
QList<FieldDef> RowFields();

} // namespace ReturnSettings
