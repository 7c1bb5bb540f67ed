// What the bulk deletion of returnable-goods settings says to the database,
// without widgets: the fields of its row tables, the statement that lists
// every live setting of every distribution centre with readable names, and
// the DELETE statements for the ticked rows.
#pragma once

#include "common/DeletionAudit.h"
#include "dataservice/FieldDef.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class ClientDataSet;

namespace OperatorStatements {

// A field of the row tables with its column title and the grid's width.
struct OperatorField {
    FieldDef def;
    QString title;
    int width = 64;
};

inline constexpr char kTickField[] = "f_cz";
inline constexpr char kTicked[] = "1";
inline constexpr char kNotTicked[] = "0";
inline constexpr char kLayoutSection[] = "grid_deletenfo";

// f_cz, f_pszxbm, f_pszxmc, f_bmlx, f_bmbm, f_bmmc, f_spbm, f_spmc, f_qsrq,
// f_jsrq, f_bz: all text, in this order.
const QList<OperatorField> &Fields();
QList<FieldDef> FieldDefs();

// Every row of the live returnable-goods table with the names of its
// distribution centre, department or class and goods; f_cz is '0'.
QString QueryStatement();

// The stored department type of a type text: 分类 -> "0", 具体 -> "1",
// 所有 -> "2"; nothing for any other text.
std::optional<QString> TypeCode(const QString &typeText);

// The condition that matches one setting. The codes are trimmed and quoted
// by the one quoting routine; `typeCode` is one of "0", "1", "2".
QString DeleteTerm(const QString &goodsCode, const QString &departmentCode, const QString &centreCode,
                   const QString &typeCode);

// SQLite refuses an expression nested more deeply than 1000 levels, and a
// chain of OR terms nests one level per term; other engines have limits of
// their own. The terms are therefore sent in statements of at most this many.
inline constexpr int kTermsPerStatement = 300;

// Where the deletions come from, as the audit table names it.
inline constexpr char kAuditSource[] = "退货商品成批操作";

struct DeleteStatements {
    // "delete from tbddzx_thsp where " + terms joined by " or "; empty when
    // no ticked row gave a term. With an audit stamp, each is preceded by the
    // copy of the rows it deletes into the audit table. All of them belong
    // in one batch.
    QStringList statements;
    int terms = 0;
    // Ticked rows that gave no term: their type text names no stored type
    // (the row's own type cannot be told from it), or a code holds a
    // character no statement can carry.
    int refused = 0;
};

// The statements that delete the rows of `rows` whose f_cz is "1", visited
// from the first record; with `audit`, each DELETE follows the copy of its
// rows into the audit table.
DeleteStatements BuildDeleteStatements(const ClientDataSet &rows, int termsPerStatement = kTermsPerStatement,
                                       const DeletionAudit::Stamp *audit = nullptr);

// The message for ticked rows that could not be deleted.
QString RefusedRowsText(int refused);

} // namespace OperatorStatements
