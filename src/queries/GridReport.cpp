#include "queries/GridReport.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

// ---- Variables and header height ------------------------------------------------

QString ReportVariables::value(const QString &name, bool *known) const
{
    const std::pair<const char *, const QString *> table[] = {
        {"Oper", &oper}, {"Date", &date}, {"Time", &time}, {"Title", &title}, {"Condi", &condi}};
    for (const auto &[key, text] : table)
        if (name == QLatin1String(key)) {
            if (known)
                *known = true;
            return *text;
        }
    if (known)
        *known = false;
    return {};
}

QString TimeOfDateTime(const QString &currentDateTime)
{
    return currentDateTime.mid(8, 8);
}

int PageHeaderHeight(bool conditionShown, int conditionLines)
{
    return conditionShown ? 18 * std::max(0, conditionLines) + 28 : 40;
}

int ConditionPaneLines(const QString &text)
{
    if (text.isEmpty())
        return 0;
    QString body = text;
    body.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const int breaks = int(body.count(QLatin1Char('\n')));
    return body.endsWith(QLatin1Char('\n')) ? breaks : breaks + 1;
}

QPageLayout DefaultReportPageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Millimeter);
}

// ---- Fonts and measuring --------------------------------------------------------

namespace {

constexpr double kReportDpi = 96.0;
constexpr double kCellPadX = 3.0;
constexpr double kCellPadY = 2.0;

// 宋体 and 黑体 are Windows faces; the installed CJK faces stand in for them so
// that Chinese, digits and Latin letters share one face on every device.
const QStringList &songFamilies()
{
    static const QStringList families = {QStringLiteral("宋体"), QStringLiteral("SimSun"),
                                         QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                                         QStringLiteral("Noto Sans SC"), QStringLiteral("Droid Sans Fallback")};
    return families;
}

const QStringList &heiFamilies()
{
    static const QStringList families = {QStringLiteral("黑体"), QStringLiteral("SimHei"),
                                         QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                                         QStringLiteral("Noto Sans SC"), QStringLiteral("Droid Sans Fallback")};
    return families;
}

// Measures are taken on a 96-dpi picture, so that the layout is the same
// whatever device the pages are drawn on.
const QPaintDevice *referenceDevice()
{
    static const QImage device = [] {
        QImage image(8, 8, QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(kReportDpi / 0.0254));
        image.setDotsPerMeterY(qRound(kReportDpi / 0.0254));
        return image;
    }();
    return &device;
}

// A font of `points` in report units on `device`: the painter is scaled from
// report units to the device, so the font is sized as at 96 dpi.
QFont reportFont(const QStringList &families, double points, const QPaintDevice *device)
{
    QFont font;
    font.setFamilies(families);
    font.setPointSizeF(points * kReportDpi / std::max(1, device->logicalDpiY()));
    return font;
}

QFont gridFont(const QPaintDevice *device)
{
    return reportFont(songFamilies(), 9, device);
}

QFont titleFont(const QPaintDevice *device)
{
    return reportFont(heiFamilies(), 22, device);
}

QTextOption wrapOption(Qt::Alignment alignment)
{
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// Whether `ch` is a printable ASCII character other than a blank: the
// characters of codes, dates and numbers, whose runs the widths keep whole.
bool isCodeCharacter(QChar ch)
{
    return ch.unicode() > 0x20 && ch.unicode() < 0x7f;
}

bool isDigit(QChar ch)
{
    return ch.unicode() >= '0' && ch.unicode() <= '9';
}

} // namespace

// The report's layout keeps its measure, so the measure's class is named
// rather than file-local.
namespace GridReportText {

// Measures texts in the grid font on the reference device. A grid repeats
// its values, and its codes, dates and numbers differ mostly in their digits:
// when the font's digits are all as wide, texts that differ only in their
// digits share one measurement.
class TextMeasure {
public:
    TextMeasure() : m_font(gridFont(referenceDevice())), m_metrics(m_font, referenceDevice())
    {
        const double zeros = m_metrics.horizontalAdvance(QStringLiteral("0000000000"));
        m_tabularDigits = qFuzzyCompare(zeros, m_metrics.horizontalAdvance(QStringLiteral("0123456789")));
        for (char digit = '1'; digit <= '9' && m_tabularDigits; ++digit)
            m_tabularDigits = qFuzzyCompare(m_metrics.horizontalAdvance(QString(10, QLatin1Char(digit))), zeros);
    }

    double lineSpacing() const { return m_metrics.lineSpacing(); }

    // Whether `text` takes one line of `width` (a hair of rounding allowed).
    bool fits(const QString &text, double width) const
    {
        return !text.contains(QLatin1Char('\n')) && advance(text) <= width + 1e-6;
    }

    // How wide `text` is: `whole` on one line (per line break it holds), and
    // `unbroken` the least width it takes without breaking a code, a date or
    // a number: its widest piece between the places a line may break, where
    // runs of ASCII letters, digits and signs count as one piece.
    struct Widths {
        double unbroken = 0;
        double whole = 0;
    };
    Widths widths(const QString &text) const
    {
        const QString key = shapeOf(text);
        if (const auto found = m_textWidths.constFind(key); found != m_textWidths.cend())
            return *found;
        Widths measured;
        for (const QString &line : text.split(QLatin1Char('\n'))) {
            const QString body = line.endsWith(QLatin1Char('\r')) ? line.chopped(1) : line;
            measured.whole = std::max(measured.whole, advance(body));
            measured.unbroken = std::max(measured.unbroken, widestPiece(body));
        }
        remember(m_textWidths, key, measured);
        return measured;
    }

    // The lines `text` takes in `width` when wrapped.
    int lines(const QString &text, double width) const
    {
        if (text.isEmpty() || fits(text, width))
            return 1;
        QString body = text;
        body.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        body.replace(QLatin1Char('\n'), QChar::LineSeparator);
        QTextLayout layout(body, m_font, const_cast<QPaintDevice *>(referenceDevice()));
        layout.setTextOption(wrapOption(Qt::AlignLeft));
        layout.beginLayout();
        int count = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(1.0, width));
            ++count;
        }
        layout.endLayout();
        return std::max(1, count);
    }

    // The lines of the tallest cell of a row whose columns start at `columnX`.
    int rowLines(const std::vector<QString> &texts, const std::vector<double> &columnX) const
    {
        int most = 1;
        for (std::size_t c = 0; c < texts.size(); ++c)
            most = std::max(most, lines(texts[c], columnX[c + 1] - columnX[c] - 2 * kCellPadX));
        return most;
    }

private:
    // `text` with its digits as zeros when the font's digits are all as wide.
    QString shapeOf(const QString &text) const
    {
        if (!m_tabularDigits || std::none_of(text.begin(), text.end(), isDigit))
            return text;
        QString shape = text;
        for (QChar &ch : shape)
            if (isDigit(ch))
                ch = QLatin1Char('0');
        return shape;
    }

    template <typename Value>
    static void remember(QHash<QString, Value> &cache, const QString &key, const Value &value)
    {
        if (cache.size() > 100000)
            cache.clear();
        cache.insert(key, value);
    }

    double advance(const QString &text) const
    {
        const QString key = shapeOf(text);
        if (const auto found = m_widths.constFind(key); found != m_widths.cend())
            return *found;
        const double width = m_metrics.horizontalAdvance(text);
        remember(m_widths, key, width);
        return width;
    }

    // The widest piece of one line between the places it may break.
    double widestPiece(const QString &line) const
    {
        if (std::all_of(line.begin(), line.end(), isCodeCharacter))
            return advance(line);
        double widest = 0;
        qsizetype start = 0;
        QTextBoundaryFinder finder(QTextBoundaryFinder::Line, line);
        for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) {
            if (at < line.size() && isCodeCharacter(line.at(at - 1)) && isCodeCharacter(line.at(at)))
                continue;
            widest = std::max(widest, advance(line.mid(start, at - start).trimmed()));
            start = at;
        }
        return widest;
    }

    QFont m_font;
    QFontMetricsF m_metrics;
    bool m_tabularDigits = false;
    mutable QHash<QString, double> m_widths;
    mutable QHash<QString, Widths> m_textWidths;
};

} // namespace GridReportText

using GridReportText::TextMeasure;

QFont ReportGridFont()
{
    return gridFont(referenceDevice());
}

// ---- Layout ----------------------------------------------------------------------

struct GridReport::Layout {
    double scale = 1;  // of the report on the page
    double width = 0;  // printable area, report units before scaling
    double height = 0;
    std::vector<double> columnX; // left edges of the columns, then the right edge
    int levels = 1;
    double lineHeight = 0;      // one line of the grid font
    double titleRowHeight = 0;  // one level of titles
    double titleLineHeight = 0; // the report title's line
    double headerHeight = 0;    // the page header as printed
    double columnFooterHeight = 0;
    double footerRowHeight = 0; // the grid's count footer row (0: none)
    std::vector<int> pageStarts; // first row of each page, then the end of the rows
    std::shared_ptr<const TextMeasure> measure;

    double columnWidth(int column) const
    {
        return columnX[std::size_t(column) + 1] - columnX[std::size_t(column)];
    }
    double titlesHeight() const { return titleRowHeight * levels; }
    // The height left for rows on a page.
    double rowSpace(int page) const
    {
        return height - columnFooterHeight - titlesHeight() - (page == 0 ? headerHeight : 0);
    }
};

GridReport::GridReport() : m_pageLayout(DefaultReportPageLayout()) {}

void GridReport::invalidate()
{
    m_layout.reset();
}

void GridReport::setColumns(std::vector<ReportColumn> columns)
{
    m_columns = std::move(columns);
    invalidate();
}

int ReportTitleLevels(const std::vector<ReportColumn> &columns)
{
    for (const ReportColumn &column : columns)
        if (column.caption.contains(QLatin1Char('|')))
            return 2;
    return 1;
}

std::vector<TitleCell> ReportTitleCells(const std::vector<ReportColumn> &columns)
{
    const int levels = ReportTitleLevels(columns);
    const int count = int(columns.size());
    std::vector<TitleCell> cells;
    for (int c = 0; c < count;) {
        const QString &caption = columns[std::size_t(c)].caption;
        const qsizetype bar = caption.indexOf(QLatin1Char('|'));
        if (bar < 0) {
            cells.push_back({0, c, levels, 1, caption});
            ++c;
            continue;
        }
        const QString group = caption.left(bar);
        int end = c;
        for (; end < count; ++end) {
            const QString &other = columns[std::size_t(end)].caption;
            const qsizetype otherBar = other.indexOf(QLatin1Char('|'));
            if (otherBar < 0 || other.left(otherBar) != group)
                break;
            cells.push_back({1, end, 1, 1, other.mid(otherBar + 1)});
        }
        cells.push_back({0, c, 1, end - c, group});
        c = end;
    }
    return cells;
}

void GridReport::setRows(int rowCount, CellText cell)
{
    m_rowCount = std::max(0, rowCount);
    m_cell = std::move(cell);
    invalidate();
}

QString GridReport::cellText(int row, int column) const
{
    if (!m_cell || row < 0 || row >= m_rowCount || column < 0 || column >= int(m_columns.size()))
        return {};
    return m_cell(row, column);
}

void GridReport::setVariables(const ReportVariables &variables)
{
    m_variables = variables;
    invalidate();
}

void GridReport::setHeaderHeight(int height)
{
    m_headerHeight = std::max(0, height);
    invalidate();
}

void GridReport::setShowMasterData(bool on)
{
    m_showMasterData = on;
    invalidate();
}

bool GridReport::hasFooterRow() const
{
    return std::any_of(m_columns.begin(), m_columns.end(),
                       [](const ReportColumn &column) { return !column.footer.isEmpty(); });
}

void GridReport::setPageLayout(const QPageLayout &layout)
{
    if (layout.isValid() && !layout.isEquivalentTo(m_pageLayout)) {
        m_pageLayout = layout;
        invalidate();
    }
}

QString GridReport::expand(const QString &text, int page) const
{
    QString out;
    out.reserve(text.size());
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('['), at);
        const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1Char(']'), open + 1);
        if (close < 0) {
            out += QStringView(text).mid(at);
            break;
        }
        out += QStringView(text).mid(at, open - at);
        const QString name = text.mid(open + 1, close - open - 1);
        bool known = false;
        QString value = m_variables.value(name, &known);
        if (!known && name == QLatin1String("Page#")) {
            known = true;
            value = QString::number(page);
        } else if (!known && name == QLatin1String("TotalPages#")) {
            known = true;
            value = QString::number(pageCount());
        }
        if (known) {
            out += value;
            at = close + 1;
        } else {
            out += QLatin1Char('[');
            at = open + 1;
        }
    }
    return out;
}

namespace {

// What a column's title, values and footer need of its width.
struct ColumnNeed {
    double unbroken = 0;     // never less: the widest code, date, number or word, and the footer
    double whole = 0;        // the widest title or value on one line
    double widestValue = 0;  // the widest value on one line
    bool lineBreaks = false; // a value holds a line break

    void addTitle(const QString &text, const TextMeasure &measure)
    {
        const TextMeasure::Widths widths = measure.widths(text);
        unbroken = std::max(unbroken, widths.unbroken);
        whole = std::max(whole, widths.whole);
    }
    // The count footer stays on one line.
    void addFooter(const QString &text, const TextMeasure &measure)
    {
        unbroken = std::max(unbroken, measure.widths(text).whole);
    }
    void addValue(const QString &text, const TextMeasure &measure)
    {
        if (text.isEmpty())
            return;
        const TextMeasure::Widths widths = measure.widths(text);
        unbroken = std::max(unbroken, widths.unbroken);
        whole = std::max(whole, widths.whole);
        widestValue = std::max(widestValue, widths.whole);
        lineBreaks = lineBreaks || text.contains(QLatin1Char('\n'));
    }
};

// One pass over the printed rows: what each column needs.
std::vector<ColumnNeed> columnNeeds(const GridReport &report, const TextMeasure &measure)
{
    const std::vector<ReportColumn> &columns = report.columns();
    const int count = int(columns.size());
    std::vector<ColumnNeed> needs(columns.size());
    for (int c = 0; c < count; ++c) {
        const QString &caption = columns[std::size_t(c)].caption;
        needs[std::size_t(c)].addTitle(caption.mid(caption.indexOf(QLatin1Char('|')) + 1), measure);
        needs[std::size_t(c)].addFooter(columns[std::size_t(c)].footer, measure);
    }
    const int rows = report.printedRowCount();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < count; ++c)
            needs[std::size_t(c)].addValue(report.cellText(r, c), measure);
    return needs;
}

struct ColumnFit {
    std::vector<double> widths; // with the cells' padding
    double scale = 1;           // of the whole report on the page
};

// The widths of the columns: each at least its widest code, date or number,
// as wide as its texts up to the width the grid shows it at (longer names
// wrap), and the page's spare width shared out in proportion to the grid's
// widths. When the columns need more than the page width, the whole report is
// scaled down to fit it, rather than breaking a code.
ColumnFit fitColumns(const std::vector<ColumnNeed> &needs, const std::vector<ReportColumn> &columns, double pageWidth)
{
    ColumnFit fit;
    double total = 0;
    double weights = 0;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const double shown = std::max(0, columns[c].width) - 2 * kCellPadX;
        const double text = std::max(needs[c].unbroken, std::min(needs[c].whole, shown));
        fit.widths.push_back(std::ceil(text) + 2 * kCellPadX);
        total += fit.widths.back();
        weights += std::max(0, columns[c].width);
    }
    if (total > pageWidth) {
        fit.scale = pageWidth / total;
        return fit;
    }
    const double spare = pageWidth - total;
    for (std::size_t c = 0; c < columns.size(); ++c)
        fit.widths[c] += spare * (weights > 0 ? std::max(0, columns[c].width) / weights : 1.0 / double(columns.size()));
    return fit;
}

} // namespace

const GridReport::Layout &GridReport::layout() const
{
    if (m_layout)
        return *m_layout;
    auto layout = std::make_shared<Layout>();
    const QPaintDevice *device = referenceDevice();
    layout->measure = std::make_shared<TextMeasure>();
    const TextMeasure &measure = *layout->measure;

    // Columns as wide as their texts need; the report drawn smaller when
    // they need more than the page width.
    const QRectF paint = m_pageLayout.paintRect(QPageLayout::Inch);
    const int columnCount = int(m_columns.size());
    const std::vector<ColumnNeed> needs = columnNeeds(*this, measure);
    const ColumnFit fit = fitColumns(needs, m_columns, paint.width() * kReportDpi);
    layout->scale = fit.scale;
    layout->width = paint.width() * kReportDpi / fit.scale;
    layout->height = paint.height() * kReportDpi / fit.scale;
    layout->columnX.assign(1, 0.0);
    for (const double width : fit.widths)
        layout->columnX.push_back(layout->columnX.back() + width);

    const QFontMetricsF titleMetrics(titleFont(device), device);
    layout->levels = titleLevels();
    layout->lineHeight = std::ceil(measure.lineSpacing());
    layout->titleLineHeight = std::ceil(titleMetrics.lineSpacing());
    layout->columnFooterHeight = 3 * layout->lineHeight + 2 * kCellPadY;

    // Every level of titles is as tall as the title that wraps most needs.
    int titleLines = 1;
    for (const TitleCell &title : ReportTitleCells(m_columns)) {
        const double width = layout->columnX[std::size_t(title.column + title.columnSpan)]
            - layout->columnX[std::size_t(title.column)] - 2 * kCellPadX;
        titleLines = std::max(titleLines, (measure.lines(title.text, width) + title.rowSpan - 1) / title.rowSpan);
    }
    layout->titleRowHeight = titleLines * layout->lineHeight + 2 * kCellPadY + 2;

    // The header grows when the title and the condition need more than its height.
    const QString condition = pageHeaderCondition();
    const double conditionHeight =
        condition.isEmpty() ? 0 : measure.lines(condition, layout->width) * layout->lineHeight;
    layout->headerHeight = std::max<double>(m_headerHeight, layout->titleLineHeight + conditionHeight + kCellPadY);

    std::vector<QString> texts(static_cast<std::size_t>(columnCount));
    auto rowHeight = [&](auto &&textOf) {
        for (int c = 0; c < columnCount; ++c)
            texts[std::size_t(c)] = textOf(c);
        return measure.rowLines(texts, layout->columnX) * layout->lineHeight + 2 * kCellPadY;
    };
    if (hasFooterRow())
        layout->footerRowHeight = rowHeight([&](int c) { return m_columns[std::size_t(c)].footer; });

    // When every value of every column fits its width, every row is one line
    // high and the rows need not be measured again.
    bool oneLineRows = true;
    for (int c = 0; c < columnCount && oneLineRows; ++c)
        oneLineRows = !needs[std::size_t(c)].lineBreaks
            && needs[std::size_t(c)].widestValue <= layout->columnWidth(c) - 2 * kCellPadX + 1e-6;
    const double oneLineHeight = layout->lineHeight + 2 * kCellPadY;

    // One pass over the rows; a page takes at least one row.
    const int rows = printedRowCount();
    layout->pageStarts.assign(1, 0);
    int page = 0;
    double used = 0;
    bool pageHasRows = false;
    for (int r = 0; r < rows; ++r) {
        const double height = oneLineRows ? oneLineHeight : rowHeight([&](int c) { return cellText(r, c); });
        if (pageHasRows && used + height > layout->rowSpace(page)) {
            layout->pageStarts.push_back(r);
            ++page;
            used = 0;
        }
        used += height;
        pageHasRows = true;
    }
    if (layout->footerRowHeight > 0 && pageHasRows && used + layout->footerRowHeight > layout->rowSpace(page))
        layout->pageStarts.push_back(rows);
    layout->pageStarts.push_back(rows);
    m_layout = layout;
    return *m_layout;
}

int GridReport::pageCount() const
{
    return int(layout().pageStarts.size()) - 1;
}

int GridReport::pageFirstRow(int page) const
{
    const Layout &l = layout();
    return page >= 0 && page < pageCount() ? l.pageStarts[std::size_t(page)] : 0;
}

int GridReport::pageEndRow(int page) const
{
    const Layout &l = layout();
    return page >= 0 && page < pageCount() ? l.pageStarts[std::size_t(page) + 1] : 0;
}

double GridReport::printedHeaderHeight() const
{
    return layout().headerHeight;
}

double GridReport::scale() const
{
    return layout().scale;
}

double GridReport::columnWidth(int column) const
{
    return column >= 0 && column < int(m_columns.size()) ? layout().columnWidth(column) : 0.0;
}

double GridReport::columnTextWidth(int column) const
{
    return std::max(0.0, columnWidth(column) - 2 * kCellPadX);
}

double GridReport::singleLineRowHeight() const
{
    return layout().lineHeight + 2 * kCellPadY;
}

double GridReport::rowSpace(int page) const
{
    return layout().rowSpace(page);
}

// ---- Painting --------------------------------------------------------------------

namespace {

// Draws `text` in a cell, wrapped when it does not fit on one line.
void drawCellText(QPainter &painter, const QRectF &cell, const QString &text, Qt::Alignment alignment,
                  const TextMeasure &measure)
{
    if (text.isEmpty())
        return;
    const QRectF inner = cell.adjusted(kCellPadX, kCellPadY, -kCellPadX, -kCellPadY);
    if (measure.fits(text, inner.width()))
        painter.drawText(inner, int(alignment) | Qt::TextSingleLine, text);
    else
        painter.drawText(inner, text, wrapOption(alignment));
}

} // namespace

void GridReport::paintPage(QPainter &painter, int page) const
{
    if (page < 0 || page >= pageCount())
        return;
    const Layout &l = layout();
    const QPaintDevice *device = painter.device();
    const double sx = std::max(1, device->logicalDpiX()) / kReportDpi * l.scale;
    const double sy = std::max(1, device->logicalDpiY()) / kReportDpi * l.scale;
    painter.save();
    painter.scale(sx, sy);
    painter.setPen(QPen(Qt::black, 0.5));
    painter.setBrush(Qt::NoBrush);

    const QFont cellFont = gridFont(device);
    // Widths are measured on the reference device, where the layout was made.
    const TextMeasure &measure = *l.measure;
    const int columnCount = int(m_columns.size());
    const double right = l.columnX.back();
    double y = 0;

    // Page header: the title centred, the condition under it.
    if (page == 0) {
        painter.setFont(titleFont(device));
        painter.drawText(QRectF(0, 0, l.width, l.titleLineHeight), Qt::AlignCenter | Qt::TextSingleLine,
                         pageHeaderTitle());
        const QString condition = pageHeaderCondition();
        if (!condition.isEmpty()) {
            painter.setFont(cellFont);
            painter.drawText(QRectF(0, l.titleLineHeight, l.width, l.headerHeight - l.titleLineHeight), condition,
                             wrapOption(Qt::AlignLeft | Qt::AlignTop));
        }
        y = l.headerHeight;
    }

    // Column titles: a group over adjacent columns of the same group.
    painter.setFont(cellFont);
    for (const TitleCell &title : ReportTitleCells(m_columns)) {
        const double x = l.columnX[std::size_t(title.column)];
        const QRectF cell(x, y + title.row * l.titleRowHeight,
                          l.columnX[std::size_t(title.column + title.columnSpan)] - x,
                          title.rowSpan * l.titleRowHeight);
        painter.drawRect(cell);
        drawCellText(painter, cell, title.text, Qt::AlignCenter, measure);
    }
    y += l.titlesHeight();

    // Rows, then the count footer on the last page; lines drawn per row and
    // per column, not per cell, to keep the pages small.
    std::vector<QString> texts(static_cast<std::size_t>(columnCount));
    auto drawRow = [&](auto &&textOf) {
        for (int c = 0; c < columnCount; ++c)
            texts[std::size_t(c)] = textOf(c);
        const double height = measure.rowLines(texts, l.columnX) * l.lineHeight + 2 * kCellPadY;
        for (int c = 0; c < columnCount; ++c)
            drawCellText(painter, QRectF(l.columnX[std::size_t(c)], y, l.columnWidth(c), height), texts[std::size_t(c)],
                         m_columns[std::size_t(c)].alignment, measure);
        y += height;
        painter.drawLine(QPointF(0, y), QPointF(right, y));
    };
    const double rowsTop = y;
    for (int r = l.pageStarts[std::size_t(page)]; r < l.pageStarts[std::size_t(page) + 1]; ++r)
        drawRow([&](int c) { return cellText(r, c); });
    if (page == pageCount() - 1 && l.footerRowHeight > 0)
        drawRow([&](int c) { return m_columns[std::size_t(c)].footer; });
    if (y > rowsTop)
        for (int c = 0; c <= columnCount; ++c)
            painter.drawLine(QPointF(l.columnX[std::size_t(c)], rowsTop), QPointF(l.columnX[std::size_t(c)], y));

    // Column footer: date, operator and page numbers.
    painter.drawText(QRectF(0, y + kCellPadY, l.width, l.columnFooterHeight), columnFooterText(page + 1),
                     QTextOption(Qt::AlignLeft | Qt::AlignTop));
    painter.restore();
}

bool GridReport::print(QPagedPaintDevice &device) const
{
    device.setPageLayout(m_pageLayout);
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const int pages = pageCount();
    for (int page = 0; page < pages; ++page) {
        if (page > 0 && !device.newPage()) {
            painter.end();
            return false;
        }
        paintPage(painter, page);
    }
    return painter.end();
}

QImage GridReport::pageImage(int page, int dpi) const
{
    dpi = std::clamp(dpi, 24, 1200);
    QImage image(m_pageLayout.fullRectPixels(dpi).size(), QImage::Format_RGB32);
    if (image.isNull())
        return image;
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(m_pageLayout.paintRectPixels(dpi).topLeft());
    paintPage(painter, page);
    painter.end();
    return image;
}
