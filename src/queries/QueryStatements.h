// The statements of the bill search and the settings browser, and the checks
// of the search's date range. Dates reach a statement only as 8-digit texts
// through the quoting routine; the condition text comes from the condition
// builder, which quotes every value it writes.
#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

namespace SettingsQuery {

// Raised for a date that is not YYYYMMDD or a kind out of range.
class StatementError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// A date range refused before any statement is built: the message and the
// caption of its box ("错误" with an error icon, else "警告").
struct DateRangeProblem {
    QString message;
    QString caption;
    bool isError = false;
};

// Checks the search range: `begin` and `end` as YYYYMMDD (empty when the
// pickers gave no date), against the go-live month and today.
std::optional<DateRangeProblem> CheckBillSearchRange(const QString &begin, const QString &end,
                                                     const QString &goLiveMonth, const QString &today);

// The shape of the bill search. SQLSERVER, DB2 and ORACLE get the
// established text: per month, two department arms joined by `union`, each
// joining the names, under the user's condition. Our own dialects SQLITE and
// POSTGRESQL get the same rows in the same order from a text the engine runs
// on its indexes: the lines of all months first, the names joined once, the
// user's condition over them, which the engine pushes into every month.
enum class SearchShape { Established, Indexed };
// The shape for the dialect name the data service reports.
SearchShape SearchShapeFor(const QString &databaseType);

// The bill search of `kind` over the month tables' placeholder "tb000000",
// for bills dated `begin` to `end`.
QString BillSearchBase(int kind, const QString &begin, const QString &end);
// The live settings of `kind`.
QString BrowserBase(int kind);

// "select * from (" + statement + ") thd  where '1'='1' ", then
// "and (" + condition + ")" when the condition is not blank.
QString WrapWithCondition(const QString &statement, const QString &condition);

// The wrapped statement repeated over the months of `begin` to `end`, joined
// by " Union All ", ordered by date, bill and line.
QString BillSearchFinal(const QString &wrapped, const QString &begin, const QString &end);
// The whole bill search of `kind` for bills dated `begin` to `end` under the
// user's `condition` (blank: none) in `shape`: the established one is
// BillSearchFinal(WrapWithCondition(BillSearchBase(...), condition), ...).
QString BillSearchStatement(int kind, const QString &begin, const QString &end, const QString &condition,
                            SearchShape shape);
// The browser's wrapped statement wrapped once more.
QString BrowserFinal(const QString &wrapped);

} // namespace SettingsQuery
