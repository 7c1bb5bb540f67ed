// The query grid's title bar and footer bar.
//
// The title bar paints one or two rows: a caption "group|title" puts the
// group above the title, and adjacent columns with the same group share one
// group cell. A sort-marked title shows ▼ (down) or ▲ (up). Clicks are
// handed to the grid with the keyboard modifiers of the press.
//
// The footer bar is a row under the data with one cell per visible column.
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

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TAdvDBGridEh *m_grid;
};
