// What the two query forms put into their report, without a grid: the
// condition text's first line of each form, and the report of a result set of
// a kind as the grid shows it with the default column layout (the kind's
// columns, titles and widths, the rows in the statement's order, the count
// in the first column's footer). The headless commands export this report,
// so they cannot disagree with the forms.
#pragma once

#include "dataservice/ResultTable.h"
#include "queries/GridReport.h"
#include "queries/QueryKinds.h"

#include <QDate>
#include <QString>

namespace SettingsQuery {

// "入账日期:2025-01-01至2025-01-31": the bill search's condition prefix.
QString BillSearchConditionPrefix(const QDate &begin, const QDate &end);
// "退货类别:退货商品": the browser's condition prefix.
QString BrowserConditionPrefix(int kind);

// The report of `rows` (a result of the form's statement for `kind`): the
// kind's columns with their default widths, each cell the text the grid
// shows. The rows are shared, not copied.
GridReport ResultReport(Form form, int kind, const ResultTablePtr &rows);

} // namespace SettingsQuery
