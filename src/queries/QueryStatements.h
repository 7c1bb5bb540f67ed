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

// How a statement joins the two department arms of the bill search inside a
// month. SQLSERVER, DB2 and ORACLE get the established text (`union`); our
// own dialects SQLITE and POSTGRESQL get `union all`, which returns the same
// rows but lets the engine push the user's conditions on the wrapper into
// both arms and use the month tables' indexes.
enum class SearchShape { Established, Indexed };
// The shape for the dialect name the data service reports.
SearchShape SearchShapeFor(const QString &databaseType);

// The bill search of `kind` over the month tables' placeholder "tb000000",
// for bills dated `begin` to `end`.
QString BillSearchBase(int kind, const QString &begin, const QString &end,
                       SearchShape shape = SearchShape::Established);
// The live settings of `kind`.
QString BrowserBase(int kind);

// "select * from (" + statement + ") thd  where '1'='1' ", then
// "and (" + condition + ")" when the condition is not blank.
QString WrapWithCondition(const QString &statement, const QString &condition);

// The wrapped statement repeated over the months of `begin` to `end`, joined
// by " Union All ", ordered by date, bill and line.
QString BillSearchFinal(const QString &wrapped, const QString &begin, const QString &end);
// The browser's wrapped statement wrapped once more.
QString BrowserFinal(const QString &wrapped);

} // namespace SettingsQuery
