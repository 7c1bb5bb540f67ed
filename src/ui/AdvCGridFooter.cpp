/*
 * Draws the footer row as a child widget laid over the grid's viewport, so it stays at the bottom
 * while the data rows scroll. place sizes and shows it, or hides it when the footer is off or no
 * rows lie below the header rows. Painting reads the last grid row through Cells and draws each
 * column of nonzero width at its viewport position, using the column's alignment.
 */
#include "ui/AdvCGridFooter.h"

#include "ui/AdvCGrid.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

GridFooterBar::GridFooterBar(TAdvColumnGrid *grid) : QWidget(grid), m_grid(grid)
{
    setObjectName(QStringLiteral("FloatingFooter"));
    hide();
}

void GridFooterBar::place()
{
    const int shownRows = m_grid->RowCount() - m_grid->FixedRows();
    if (!m_grid->FloatingFooterVisible() || shownRows <= 0) {
        hide();
        return;
    }
    const int height = m_grid->DefaultRowHeight();
    const QRect area = m_grid->viewport()->geometry();
    // Bottom edge of the viewport: with a viewport top of 20, a height of 200 and a row height of
    // 19, bottom() is 219, so top is 201.
    int top = area.bottom() + 1 - height;
    // With few rows the bar sits right below the last data row.
    const int footerTop = m_grid->rowViewportPosition(shownRows - 1);
    if (footerTop >= 0)
        top = std::min(top, area.top() + footerTop);
    setGeometry(area.left(), top, area.width(), height);
    show();
    raise();
    update();
}

void GridFooterBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_grid->palette().button());
    const int footerRow = m_grid->RowCount() - 1;
    const QColor line = m_grid->palette().color(QPalette::Mid);
    p.setPen(line);
    p.drawLine(0, 0, width(), 0);
    for (int c = 0; c < m_grid->ColCount(); ++c) {
        const int width = m_grid->columnWidth(c);
        // Hidden columns have width 0 and get no cell.
        if (width <= 0)
            continue;
        const QRect cell(m_grid->columnViewportPosition(c), 0, width, height());
        p.setPen(line);
        p.drawLine(cell.right(), 0, cell.right(), height());
        p.setPen(m_grid->palette().color(QPalette::ButtonText));
        // A 3-pixel inset on each side keeps the text off the grid lines.
        p.drawText(cell.adjusted(3, 1, -3, 0), int(m_grid->Columns()[c]->Alignment()), m_grid->Cells(c, footerRow));
    }
}

void GridFooterBar::mousePressEvent(QMouseEvent *event)
{
    // A click on the footer never moves the cursor.
    event->accept();
}
