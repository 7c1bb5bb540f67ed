// The code sets stored in the bills and the live tables, each with the
// caption the forms, messages and query statements show for it: operation
// (f_czlx), department type (f_bmlx) and bill kind (f_thlb). Each pair is
// written once here; the C++ conversions and the statements' CASE columns
// both read it.
#pragma once

#include "common/ReturnSchema.h"

#include <QString>

#include <initializer_list>
#include <span>

namespace ReturnSchema {

inline constexpr char kOperationAddCaption[] = "增加";
inline constexpr char kOperationModifyCaption[] = "修改";
inline constexpr char kOperationDeleteCaption[] = "删除";
inline constexpr char kDeptClassCaption[] = "分类";
inline constexpr char kDeptSpecificCaption[] = "具体";
inline constexpr char kDeptAllCaption[] = "所有";
inline constexpr char kKindNonReturnableCaption[] = "非退货商品";
inline constexpr char kKindReturnableCaption[] = "退货商品";
inline constexpr char kKindReturnDateCaption[] = "退货日期";

// A stored code (Latin-1) and its caption (UTF-8).
struct CodeCaption {
    const char *code;
    const char *caption;
};
using CodeMap = std::span<const CodeCaption>;

inline constexpr CodeCaption kOperations[] = {
    {kOperationAdd, kOperationAddCaption},
    {kOperationModify, kOperationModifyCaption},
    {kOperationDelete, kOperationDeleteCaption},
};
inline constexpr CodeCaption kDepartmentTypes[] = {
    {kDeptClass, kDeptClassCaption},
    {kDeptSpecific, kDeptSpecificCaption},
    {kDeptAll, kDeptAllCaption},
};
inline constexpr CodeCaption kBillKinds[] = {
    {kKindNonReturnable, kKindNonReturnableCaption},
    {kKindReturnable, kKindReturnableCaption},
    {kKindReturnDate, kKindReturnDateCaption},
};

// The caption of `code`; `otherwise` when the map has no such code.
QString CaptionOf(CodeMap map, const QString &code, const QString &otherwise = QString());
// The code of `caption`; `otherwise` when the map has no such caption.
QString CodeOf(CodeMap map, const QString &caption, const QString &otherwise = QString());
// The caption of a bill kind (0, 1, 2); "" for any other.
QString BillKindCaption(int kind);

// "case <column> when '<code>' then '<caption>' ... end", one arm per code of
// `codes` in that order (the map's codes in its order when `codes` is empty).
// A code the arms do not name gives NULL. Codes not in the map are refused
// (std::invalid_argument): a statement never shows an unknown caption.
QString CaseExpression(const QString &column, CodeMap map, std::initializer_list<const char *> codes = {});
// The department type's CASE as the settings statements write it: 具体, 分类, 所有.
QString DepartmentTypeCase(const QString &column);

} // namespace ReturnSchema
