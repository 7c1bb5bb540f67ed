/*
 * Paints the grid's title bar and footer bar from the grid's columns, reading captions, sort
 * markers, widths, footers and the frozen-column count from the grid on every paint. The title bar
 * decides whether it needs one or two rows and sizes itself to match. It paints the titles first,
 * then the merged group cells, and passes clicks to the grid with the modifiers captured at the
 * press. The footer maps each column to a cell rectangle, lets a long text run over textless
 * neighbours, and paints scrolling columns before frozen ones. Both keep a grid pointer that
 * detach clears; after that they paint only the empty background.
 */
#include "ui/QueryGridHeader.h"

#include "ui/AdvDBEh.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <vector>

TitleParts TitleParts::of(const QString &caption)
{
    // Only the first bar splits, so "A|B|C" gives group "A" and title "B|C". A caption without a
    // bar has an empty group and is shown on one level.
    const qsizetype bar = caption.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return {QString(), caption};
    return {caption.left(bar), caption.mid(bar + 1)};
}

QueryGridHeader::QueryGridHeader(TAdvDBGridEh *grid, QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent), m_grid(grid)
{
    setObjectName(QStringLiteral("TitleBar"));
    setSectionsClickable(true);
    setSectionsMovable(false);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
    // The click reaches the grid with the modifiers that mousePressEvent stored for the press that
    // began it.
    connect(this, &QHeaderView::sectionClicked, this,
            [this](int logical) {
                if (m_grid)
                    m_grid->TitleClick(logical, m_pressModifiers);
            });
}

int QueryGridHeader::levelCount() const
{
    if (!m_grid)
        return 1;
    // Uses the column's own Visible flag, so a hidden column with a group caption does not add the
    // second row.
    for (int c = 0; c < m_grid->ColumnCount(); ++c) {
        const TColumnEh *column = m_grid->Column(c);
        if (column->Visible() && column->TitleCaption().contains(QLatin1Char('|')))
            return 2;
    }
    return 1;
}

int QueryGridHeader::rowHeight() const
{
    // Each level is the font height plus 6 pixels: with a 14-pixel font one level is 20 pixels and
    // two levels are 40.
    return fontMetrics().height() + 6;
}

QSize QueryGridHeader::sizeHint() const
{
    return {QHeaderView::sizeHint().width(), rowHeight() * levelCount()};
}

void QueryGridHeader::mousePressEvent(QMouseEvent *event)
{
    // Stored before the base handler runs, because the base handling leads to the sectionClicked
    // lambda that reads it.
    m_pressModifiers = event->modifiers();
    QHeaderView::mousePressEvent(event);
}

void QueryGridHeader::paintCell(QPainter &painter, const QRect &rect, const QString &text) const
{
    // Only the right and bottom edges get a line, so neighbouring cells share one divider.
    painter.fillRect(rect, palette().button());
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(rect.topRight(), rect.bottomRight());
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(rect.adjusted(2, 0, -2, 0), Qt::AlignCenter, text);
}

// Titles first, then the group cells over runs of adjacent columns that share
// a group.
void QueryGridHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().button());
    if (!m_grid)
        return;
    const int levels = levelCount();
    // In one-level mode the group band has no height and every title fills the whole bar.
    const int groupHeight = levels == 2 ? rowHeight() : 0;
    const int full = viewport()->height();

    struct GroupRun {
        QString text;
        int left;
        int right;
    };
    std::vector<GroupRun> groups;
    // Walks visual positions, so group runs form in the order the columns appear on screen.
    for (int visual = 0; visual < count(); ++visual) {
        const int logical = logicalIndex(visual);
        const TColumnEh *column = m_grid->Column(logical);
        if (!column || isSectionHidden(logical) || sectionSize(logical) <= 0)
            continue;
        const int x = sectionViewportPosition(logical);
        const int width = sectionSize(logical);
        const TitleParts parts = TitleParts::of(column->TitleCaption());
        const bool grouped = levels == 2 && !parts.group.isEmpty();
        // A grouped title takes the lower row. A title without a group keeps the full height even
        // in two-level mode, spanning both rows.
        const QRect cell(x, grouped ? groupHeight : 0, width, grouped ? full - groupHeight : full);

        QString text = parts.title;
        switch (column->TitleSortMarker()) {
        case SortMarker::Down: text += QStringLiteral(" ▼"); break;
        case SortMarker::Up: text += QStringLiteral(" ▲"); break;
        case SortMarker::None: break;
        }
        paintCell(painter, cell, text);

        if (!grouped)
            continue;
        // A run grows only when the next shown column has the same group and starts exactly where
        // the run ends. For example, "Sales|Q1" at x 0 width 50 and "Sales|Q2" at x 50 width 60
        // make one group cell from 0 to 110; a different group between them starts a new run.
        if (!groups.empty() && groups.back().text == parts.group && groups.back().right == x)
            groups.back().right = x + width;
        else
            groups.push_back({parts.group, x, x + width});
    }
    // Group cells are painted after all titles, and only across the top band.
    for (const GroupRun &run : groups)
        paintCell(painter, QRect(run.left, 0, run.right - run.left, groupHeight), run.text);
}

// ---------------------------------------------------------------------------

QueryGridFooter::QueryGridFooter(TAdvDBGridEh *grid) : QWidget(grid), m_grid(grid)
{
    setObjectName(QStringLiteral("Footer"));
}

int QueryGridFooter::barHeight() const
{
    // Same height rule as a title row: font height plus 6.
    return fontMetrics().height() + 6;
}

QString QueryGridFooter::cellText(int column) const
{
    const TColumnEh *c = m_grid ? m_grid->Column(column) : nullptr;
    // A footer of kind none shows nothing, whatever value it holds.
    return c && c->Footer().kind != FooterKind::None ? c->Footer().value : QString();
}

// Frozen columns stay at the left; the others follow the grid's scrolling.
QRect QueryGridFooter::cellRect(int column) const
{
    const TColumnEh *c = m_grid ? m_grid->Column(column) : nullptr;
    if (!c || !c->Visible() || m_grid->columnWidth(column) <= 0)
        return {};
    int x = 0;
    // A frozen column's x is the summed width of the visible columns before it and does not depend
    // on the horizontal scroll; visible widths 40 and 60 put the third frozen column at x 100.
    if (column < m_grid->FrozenCols()) {
        for (int i = 0; i < column; ++i)
            if (m_grid->Column(i)->Visible())
                x += m_grid->columnWidth(i);
    } else {
        x = m_grid->columnViewportPosition(column);
    }
    return {x, 0, m_grid->columnWidth(column), height()};
}

namespace {
constexpr int kFooterTextMargin = 3; // between a footer text and its cell's sides
} // namespace

int QueryGridFooter::textWidth(int column) const
{
    const QString text = cellText(column);
    // An empty text needs no room, so it never makes its cell run on; any other text needs its
    // advance plus 3 pixels on each side.
    return text.isEmpty() ? 0 : fontMetrics().horizontalAdvance(text) + 2 * kFooterTextMargin;
}

QRect QueryGridFooter::textRect(int column) const
{
    const QRect cell = cellRect(column);
    const int needed = textWidth(column);
    // An unshown column, or a text that fits, stays within its own cell.
    if (cell.isEmpty() || needed <= cell.width())
        return cell;
    int right = cell.right();
    bool blocked = false;
    // Extends to the right while the run is narrower than needed, passing over unshown columns
    // without ending the run. For example, a cell 0–39 whose text needs 100 pixels, followed by a
    // textless cell 40–89 and no more columns, grows to 89 here and then to 99 below, if the bar
    // is at least 100 wide.
    for (int next = column + 1; next < m_grid->ColumnCount() && right - cell.left() + 1 < needed; ++next) {
        const QRect nextCell = cellRect(next);
        if (nextCell.isEmpty())
            continue;
        if (!cellText(next).isEmpty()) {
            blocked = true; // that text stays readable
            break;
        }
        right = std::max(right, nextCell.right());
    }
    // Past the last column the bar is empty: the text may use it too.
    if (!blocked && right - cell.left() + 1 < needed)
        right = std::max(right, std::min(width() - 1, cell.left() + needed - 1));
    return QRect(QPoint(cell.left(), cell.top()), QPoint(right, cell.bottom()));
}

void QueryGridFooter::paintCell(QPainter &painter, const QRect &cell) const
{
    // The top pixel row is left alone so the line across the top of the bar stays visible.
    painter.fillRect(cell.adjusted(0, 1, 0, 0), palette().button());
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(cell.topRight(), cell.bottomRight());
}

void QueryGridFooter::paintText(QPainter &painter, int column) const
{
    const QString text = cellText(column);
    const QRect room = textRect(column);
    if (text.isEmpty() || room.isEmpty())
        return;
    // The cells the text runs over become one cell with it.
    if (room != cellRect(column))
        paintCell(painter, room);
    painter.setPen(palette().color(QPalette::ButtonText));
    // Inset by the margin on both sides and by one pixel at the top, aligned like the column's
    // data.
    painter.drawText(room.adjusted(kFooterTextMargin, 1, -kFooterTextMargin, 0),
                     int(m_grid->Column(column)->Alignment()), text);
}

void QueryGridFooter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
    painter.setPen(palette().color(QPalette::Mid));
    // This line separates the bar from the data above it.
    painter.drawLine(0, 0, width(), 0);
    if (!m_grid)
        return;
    // The scrolling columns first, so that the frozen ones cover them; in
    // each part the cells before the texts, which may run over later cells.
    const int frozen = std::min(m_grid->FrozenCols(), m_grid->ColumnCount());
    // end is exclusive. The frozen count is clamped to the column count above, so the frozen pass
    // stays in range.
    auto paintColumns = [&](int first, int end) {
        for (int c = first; c < end; ++c)
            if (const QRect cell = cellRect(c); !cell.isEmpty())
                paintCell(painter, cell);
        for (int c = first; c < end; ++c)
            paintText(painter, c);
    };
    paintColumns(frozen, m_grid->ColumnCount());
    paintColumns(0, frozen);
}
