// The grid report of the query forms: what a query grid shows (its visible
// columns with two-level titles, its rows in their current order, its count
// footer), laid out on pages with a page header on the first page and a
// three-line column footer on every page.
//
// The report takes columns and a cell accessor, not widgets: a million-row
// view is read cell by cell while pages are drawn and never copied. Pages are
// laid out once (one pass over the rows) and each page is drawn on demand by
// one painter routine shared by the preview, the printer, PDF, SVG and the
// picture exports.
//
// Columns are as wide as their texts: codes, dates and numbers are never
// broken, names grow up to the width the grid shows them at and wrap beyond
// it, and spare page width is shared out in proportion to the grid's widths.
// When the columns need more than the page width, the whole report is drawn
// smaller to fit it.
//
// Lengths are report units: pixels at 96 dots per inch, the units of the
// grid's column widths and of the page header height.
#pragma once

#include <QPageLayout>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QFont;
class QImage;
class QPagedPaintDevice;
class QPainter;

struct ReportColumn {
    ReportColumn(QString caption = {}, int width = 64, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter,
                 QString footer = {})
        : caption(std::move(caption)), width(width), alignment(alignment), footer(std::move(footer))
    {
    }
    QString caption; // "group|title" gives a two-level title
    int width;       // pixels on screen: how wide names grow before they wrap
    Qt::Alignment alignment;
    QString footer; // the grid's footer text of the column, e.g. "合计:12条"
};

// One cell of the column titles: a title, or a group over the titles of
// adjacent columns of that group. Rows and columns count from 0; a
// one-level title spans both rows when the titles have two.
struct TitleCell {
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
    QString text;
};
std::vector<TitleCell> ReportTitleCells(const std::vector<ReportColumn> &columns);
// 2 when a caption has a group ("group|title"), else 1.
int ReportTitleLevels(const std::vector<ReportColumn> &columns);

// The report variables the page header and the column footer show.
struct ReportVariables {
    QString oper;  // "Oper": the operator's name
    QString date;  // "Date": the current date, YYYYMMDD
    QString time;  // "Time": see TimeOfDateTime
    QString title; // "Title": the form's title of the current kind
    QString condi; // "Condi": the condition text, or empty

    // The value of a variable by its name ("Oper", "Date", "Time", "Title",
    // "Condi"); `known` (may be null) tells whether the name is one of them.
    QString value(const QString &name, bool *known = nullptr) const;
};

// Characters 9 to 16 of the data service's current date-time text, whatever
// its format (shorter texts give what is there).
QString TimeOfDateTime(const QString &currentDateTime);

// The page header height: 18 per line of the condition pane plus 28 while
// the pane is shown, else 40.
int PageHeaderHeight(bool conditionShown, int conditionLines);

// The lines a condition pane holding `text` has: 0 when empty; a final line
// break does not start another line.
int ConditionPaneLines(const QString &text);

// The page layout of the report: A4 portrait with margins of 10 mm.
QPageLayout DefaultReportPageLayout();

// The font of the report's titles and cells (宋体 9 point, or the installed
// face that stands in for it), sized for a 96-dpi device.
QFont ReportGridFont();

// The templates of the page header and the column footer.
inline constexpr char kPageHeaderTitle[] = "[Title]";
inline constexpr char kPageHeaderCondition[] = "[Condi]";
inline constexpr char kColumnFooterLines[] =
    "打印日期:[Date]  打印时间:[Time]\n操 作 员:[Oper]\n页    数:第[Page#]页/共[TotalPages#]页";

class GridReport {
public:
    // The text of cell (row, column), both counted from 0 over the report's
    // rows and columns.
    using CellText = std::function<QString(int row, int column)>;

    GridReport();

    void setColumns(std::vector<ReportColumn> columns);
    const std::vector<ReportColumn> &columns() const { return m_columns; }
    int titleLevels() const { return ReportTitleLevels(m_columns); }

    void setRows(int rowCount, CellText cell);
    int rowCount() const { return m_rowCount; }
    QString cellText(int row, int column) const;

    void setVariables(const ReportVariables &variables);
    const ReportVariables &variables() const { return m_variables; }

    // The page header's height as set (the header grows when its text needs more).
    void setHeaderHeight(int height);
    int headerHeight() const { return m_headerHeight; }

    // Totals only: the page header, the titles and the count footer, without rows.
    void setShowMasterData(bool on);
    bool showMasterData() const { return m_showMasterData; }
    // The rows printed: none for a totals-only report.
    int printedRowCount() const { return m_showMasterData ? 0 : m_rowCount; }
    // Whether a footer row (the grid's count footer) is printed under the rows.
    bool hasFooterRow() const;

    void setPageLayout(const QPageLayout &layout);
    const QPageLayout &pageLayout() const { return m_pageLayout; }

    // `text` with "[Name]" replaced by the variables and "[Page#]" and
    // "[TotalPages#]" by the page numbers (page counted from 1); the values
    // put in are not searched again, and unknown names stay as they are.
    QString expand(const QString &text, int page) const;
    QString pageHeaderTitle() const { return expand(QString::fromUtf8(kPageHeaderTitle), 1); }
    QString pageHeaderCondition() const { return expand(QString::fromUtf8(kPageHeaderCondition), 1); }
    QString columnFooterText(int page) const { return expand(QString::fromUtf8(kColumnFooterLines), page); }

    // ---- Pages (laid out on first use, again after any change) ----
    int pageCount() const;
    // The rows of page `page` (from 0): [first, end).
    int pageFirstRow(int page) const;
    int pageEndRow(int page) const;
    // The page header's height as printed: the height set, or what its text
    // needs when that is more.
    double printedHeaderHeight() const;
    // The factor the report is drawn at on the page: 1 when its columns fit
    // the page width, less when they need more and the whole report is
    // scaled down to fit it.
    double scale() const;
    // Column `column`'s laid-out width, and the room it leaves for text, in
    // report units before the report is scaled to the page.
    double columnWidth(int column) const;
    double columnTextWidth(int column) const;
    // The height of a row of one line, and the height left for rows on page
    // `page` (from 0), in the same units.
    double singleLineRowHeight() const;
    double rowSpace(int page) const;

    // Draws page `page` (from 0). The painter's origin is the top-left corner
    // of the printable area of its device; the report scales itself to the
    // device's resolution.
    void paintPage(QPainter &painter, int page) const;
    // Prints every page on a printer or a PDF writer whose page layout the
    // report takes on. False when the device cannot be painted on.
    bool print(QPagedPaintDevice &device) const;
    // Page `page` as a picture of the whole sheet at `dpi`, white paper.
    QImage pageImage(int page, int dpi = 96) const;

private:
    struct Layout;
    const Layout &layout() const;
    void invalidate();

    std::vector<ReportColumn> m_columns;
    int m_rowCount = 0;
    CellText m_cell;
    ReportVariables m_variables;
    int m_headerHeight = 40;
    bool m_showMasterData = false;
    QPageLayout m_pageLayout;
    mutable std::shared_ptr<const Layout> m_layout;
};
