/*
 * Turns what a query grid shows into a report. shownColumns walks the header's display order and
 * keeps the columns that are visible and have a width. ReportColumnsOf reads each kept column's
 * title, width, alignment and footer text. ReportOfGrid hands the report a cell reader that maps
 * report columns back to grid columns through that same list. The reader holds the model by
 * QPointer, so a model that has been destroyed yields empty cells.
 */
#include "queries/GridReportSource.h"

#include "ui/AdvDBEh.h"
#include "ui/QueryGridHeader.h"

#include <QHeaderView>
#include <QPointer>

namespace {

// The grid columns behind the report's columns, in display order.
std::vector<int> shownColumns(const TAdvDBGridEh &grid)
{
    std::vector<int> shown;
    const QHeaderView *header = grid.horizontalHeader();
    for (int visual = 0; visual < grid.ColumnCount(); ++visual) {
        // logicalIndex turns a display position into a column number. Without a header, the two
        // orders are the same. A negative result falls back to the display position.
        const int logical = header ? header->logicalIndex(visual) : visual;
        const TColumnEh *column = grid.Column(logical < 0 ? visual : logical);
        if (column && column->Visible() && column->Width() > 0)
            shown.push_back(column->Index());
    }
    return shown;
}

} // namespace

std::vector<ReportColumn> ReportColumnsOf(const TAdvDBGridEh &grid)
{
    std::vector<ReportColumn> columns;
    for (const int index : shownColumns(grid)) {
        const TColumnEh *column = grid.Column(index);
        columns.push_back({column->TitleCaption(), column->Width(), column->Alignment(),
                           grid.FooterBar() ? grid.FooterBar()->cellText(index) : QString()});
    }
    return columns;
}

GridReport ReportOfGrid(const TAdvDBGridEh &grid)
{
    GridReport report;
    report.setColumns(ReportColumnsOf(grid));
    QPointer<QAbstractItemModel> model = grid.model();
    const std::vector<int> shown = shownColumns(grid);
    // The reader keeps its own copy of `shown`. For example, with `shown` = {0, 2, 3}, report
    // column 1 reads model column 2, and a column of 3 or more reads as empty.
    report.setRows(model ? model->rowCount() : 0, [model, shown](int row, int column) {
        if (!model || column < 0 || std::size_t(column) >= shown.size())
            return QString();
        return model->index(row, shown[std::size_t(column)]).data(Qt::DisplayRole).toString();
    });
    return report;
}

GridTitleColorGuard::GridTitleColorGuard(TAdvDBGridEh &grid) : m_grid(grid)
{
    m_grid.SetTitleFontColor(Qt::black);
}

GridTitleColorGuard::~GridTitleColorGuard()
{
    m_grid.SetTitleFontColor(Qt::white);
}
