// The query grid's title bar and footer bar.
//
// The title bar paints one or two rows: a caption "group|title" puts the
// group above the title, and adjacent columns with the same group share one
// group cell. A sort-marked title shows ▼ (down) or ▲ (up). Clicks are
// handed to the grid with the keyboard modifiers of the press.
//
// The footer bar is a row under the data with one cell per visible column.
// A footer text wider than its cell runs on over the cells after it that have
// no text of their own (and over the empty bar after the last column), drawn
// as one cell: the count "合计:1000000条" stays whole under a narrow first
// column, and no column is widened for it, so the widths the user set (and
// the layout keeps) stay as they are.
#pragma once

#include <QHeaderView>
#include <QWidget>

class TAdvDBGridEh;

// A caption split at its first "|": the group (empty for a one-level title)
// and the title.
struct TitleParts {
    QString group;
    QString title;
    static TitleParts of(const QString &caption);
};

class QueryGridHeader : public QHeaderView {
    Q_OBJECT
public:
    QueryGridHeader(TAdvDBGridEh *grid, QWidget *parent);

    // Two when a shown column has a two-level caption, else one.
    int levelCount() const;
    int rowHeight() const;
    QSize sizeHint() const override;
    // The grid is going: nothing more is read from it.
    void detach() { m_grid = nullptr; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void paintCell(QPainter &painter, const QRect &rect, const QString &text) const;

    TAdvDBGridEh *m_grid;
    Qt::KeyboardModifiers m_pressModifiers;
};

class QueryGridFooter : public QWidget {
    Q_OBJECT
public:
    explicit QueryGridFooter(TAdvDBGridEh *grid);

    int barHeight() const;
    void detach() { m_grid = nullptr; }
    // The footer text of a column as it is drawn ("" for a footer of kind none).
    QString cellText(int column) const;
    // The cell of a column in the bar's coordinates; empty when it is not shown.
    QRect cellRect(int column) const;
    // The width the footer text of a column needs, its margins included.
    int textWidth(int column) const;
    // Where the footer text of a column is drawn: its cell, run on over the
    // following cells without a text of their own until the text fits; empty
    // when the column is not shown.
    QRect textRect(int column) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintCell(QPainter &painter, const QRect &cell) const;
    void paintText(QPainter &painter, int column) const;

    TAdvDBGridEh *m_grid;
};
