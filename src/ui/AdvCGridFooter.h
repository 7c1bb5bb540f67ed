// The column grid's footer row, painted over the bottom of the grid: it stays
// in sight while the data rows scroll, and covers the footer row itself,
// which only keeps room for it below the last data row.
#pragma once

#include <QWidget>

class TAdvColumnGrid;

class GridFooterBar : public QWidget {
    Q_OBJECT
public:
    explicit GridFooterBar(TAdvColumnGrid *grid);

    // Puts the bar at the bottom of the grid's viewport, or right below the
    // last data row when the rows do not fill it; hides it without a footer.
    void place();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    TAdvColumnGrid *m_grid;
};
