#include "queries/ResultReport.h"

#include "ui/QueryGridRules.h"

#include <vector>

namespace SettingsQuery {

namespace {

// Dates as the pickers and the condition pane show them, whatever the locale.
const QString kShortDate = QStringLiteral("yyyy-MM-dd");

} // namespace

QString BillSearchConditionPrefix(const QDate &begin, const QDate &end)
{
    return QStringLiteral("入账日期:") + begin.toString(kShortDate) + QStringLiteral("至") + end.toString(kShortDate);
}

QString BrowserConditionPrefix(int kind)
{
    return QStringLiteral("退货类别:") + KindCaption(kind);
}

GridReport ResultReport(Form form, int kind, const ResultTablePtr &rows)
{
    const QList<ResultField> fields = Fields(form, kind);
    std::vector<ReportColumn> columns;
    QList<FieldDef> shown;
    for (const ResultField &field : fields) {
        if (!field.hasColumn)
            continue;
        columns.emplace_back(field.label, field.width);
        shown.append(field.def);
    }
    // Only the fields with a column, in column order; a field the statement
    // lacks reads as empty cells, as in the grid.
    const ResultTablePtr table = rows ? ResultTable::selectFields(rows, shown) : ResultTablePtr();
    const int rowCount = table ? table->rowCount() : 0;
    if (!columns.empty())
        columns.front().footer = CountFooterText(rowCount);
    GridReport report;
    report.setColumns(std::move(columns));
    report.setRows(rowCount, [table](int row, int column) { return table ? table->text(row, column) : QString(); });
    return report;
}

} // namespace SettingsQuery
