// The names the module and the data service share: every table the module
// reads or writes (the master data, the parameters, the live settings, the
// month tables), the column lists the bills write, and the code sets stored
// in them. The statements, the schema the service creates and the demo data
// all spell them from here.
#pragma once

#include <QString>
#include <QStringList>

namespace ReturnSchema {

// The three kinds of return setting, in this order everywhere: the entry
// form's pages, the kind of a bill (f_thlb "0", "1", "2") and the kind
// buttons of the search and the browser.
enum SettingKind : int { KindNonReturnable = 0, KindReturnable = 1, KindReturnDate = 2 };
inline constexpr int kKindCount = 3;

// Master data the module reads (and the master loads write).
inline constexpr char kGoodsTable[] = "tbspda"; // goods items and goods classes
inline constexpr char kBarcodeTable[] = "tbsptm";
inline constexpr char kSubCodeTable[] = "tbzmda"; // sub-codes of a goods item
inline constexpr char kDepartmentTable[] = "tbbmda"; // stores and distribution centres
inline constexpr char kDepartmentClassTable[] = "tbbmflda";
inline constexpr char kOperatorTable[] = "tbzyda";
inline constexpr char kSupplierTable[] = "tbgysda";
inline constexpr char kSupplierGoodsTable[] = "tbgysdz";
// The system parameters (f_Csmc, f_csz).
inline constexpr char kParameterTable[] = "tbSysMsg";
// The data service's own: the fingerprint of the schema a database was last
// brought up to (one row).
inline constexpr char kSchemaVersionTable[] = "tbgbschema";
// 删除记录: one row per setting (or master-data row) a bulk deletion removed,
// written in the deletion's own transaction.
inline constexpr char kDeletionAuditTable[] = "tbgbscjl";

// The live settings, one table per kind of setting.
inline constexpr char kNonReturnableTable[] = "tbddzx_nothsp";
inline constexpr char kReturnableTable[] = "tbddzx_thsp";
inline constexpr char kReturnDateTable[] = "tbddzx_thrq";

// Month tables are "tb" + YYYYMM + suffix; statements over several months
// name them with the placeholder month 000000.
inline constexpr char kMonthPrefix[] = "tb";
inline constexpr char kMonthPlaceholder[] = "tb000000";
inline constexpr char kBillMasterSuffix[] = "_ddzx_thszdzb";
inline constexpr char kBillDetailSuffix[] = "_ddzx_thszdcb";
inline constexpr char kStockSuffix[] = "_ckslyhj";

// Columns in the order the bill statements write them.
inline constexpr char kNonReturnableColumns[] = "f_dcbm,f_spbm";
inline constexpr char kReturnableColumns[] = "f_dcbm,f_bmlx,f_bmbm,f_spbm,f_qsrq,f_jsrq,f_bz";
inline constexpr char kReturnDateColumns[] = "f_dcbm,f_bmlx,f_bmbm,f_thrq";
inline constexpr char kBillMasterColumns[] = "f_zdrq,f_djh,f_zdrbm,f_zdrmc,f_thlb";
inline constexpr char kBillDetailColumns[] = "f_djh,f_dnxh,f_czlx,f_dcbm,f_bmlx,f_bmbm,f_spbm,f_qsrq,f_jsrq,f_bz,f_thrq";

// Stored codes: bill kind (f_thlb), operation (f_czlx), department type (f_bmlx).
inline constexpr char kKindNonReturnable[] = "0";
inline constexpr char kKindReturnable[] = "1";
inline constexpr char kKindReturnDate[] = "2";
inline constexpr char kOperationAdd[] = "0";
inline constexpr char kOperationModify[] = "1";
inline constexpr char kOperationDelete[] = "2";
inline constexpr char kDeptClass[] = "0";
inline constexpr char kDeptSpecific[] = "1";
inline constexpr char kDeptAll[] = "2";

// "tb" + yearMonth + suffix, e.g. MonthTableName("202501", "_ddzx_thszdzb").
QString MonthTableName(const QString &yearMonth, const QString &suffix);
// The month table of `suffix` under the placeholder month, as statements over
// several months and the schema's description name it.
QString PlaceholderTable(const char *suffix);
QString BillMasterTable(const QString &yearMonth);
QString BillDetailTable(const QString &yearMonth);
// The live table of a bill kind (0, 1, 2); "" for any other.
QString LiveTable(int kind);
// A column list above as names.
QStringList Columns(const char *list);

} // namespace ReturnSchema
