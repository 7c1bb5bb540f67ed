// Exports a grid report of made-up returnable-goods rows (100 000 by default,
// or the number given) to XLSX, CSV and PDF and prints the times and the
// files' sizes; then prints the PDF page by page and compares the time per
// page of the first pages with that of the last ones, which must not grow
// with the page number.
//   bench_report_export [rows]
#include "queries/GridReport.h"
#include "queries/ReportExport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <numeric>
#include <vector>

namespace {

// Columns of a kind-1 result set, its texts stored once per distinct value as
// a result table stores them.
GridReport kind1Report(int rows)
{
    // Fixed name lists that the rows cycle through by row number.
    const QStringList centres = {QStringLiteral("城东配送中心"), QStringLiteral("城西配送中心"),
                                 QStringLiteral("城南配送中心")};
    const QStringList stores = {QStringLiteral("人民路店"), QStringLiteral("解放路店"), QStringLiteral("新华街店"),
                                QStringLiteral("滨江店"), QStringLiteral("中山路店")};
    const QStringList goods = {QStringLiteral("康师傅红烧牛肉面"), QStringLiteral("伊利纯牛奶250ml"),
                               QStringLiteral("旺旺雪饼"), QStringLiteral("可口可乐330ml"),
                               QStringLiteral("德芙巧克力"), QStringLiteral("农夫山泉550ml"),
                               QStringLiteral("大白兔奶糖"), QStringLiteral("乐事薯片原味")};
    // Each cell is computed from its row and column. For row 7: column 0 is "00" followed by 7 % 3
    // + 1 = 2, giving "002"; column 3 is "01" followed by 7 % 5 + 1 = 3 padded to two digits,
    // giving "0103"; column 5 is 8 padded to 13 digits; column 6 is goods[7]. The centre code and
    // the centre name both use row % 3, so they stay paired. Column 9 has its text only on rows
    // where row % 4 is 0.
    auto cell = [=](int row, int column) -> QString {
        switch (column) {
        case 0: return QStringLiteral("00%1").arg(row % 3 + 1);
        case 1: return centres.at(row % 3);
        case 2: return QStringLiteral("具体");
        case 3: return QStringLiteral("01%1").arg(row % 5 + 1, 2, 10, QLatin1Char('0'));
        case 4: return stores.at(row % 5);
        case 5: return QStringLiteral("%1").arg(row + 1, 13, 10, QLatin1Char('0'));
        case 6: return goods.at(row % 8);
        case 7: return QStringLiteral("20240701");
        case 8: return QStringLiteral("20240831");
        default: return row % 4 == 0 ? QStringLiteral("临期退货") : QString();
        }
    };
    // Ten captions and ten widths, matching the loop bound of 10 below.
    const char *captions[] = {"配送中心|编码", "配送中心|名称", "部门|类型", "部门|编码", "部门|名称",
                              "商品|编码",     "商品|名称",     "起始日期", "结束日期", "备注"};
    const int widths[] = {62, 96, 40, 56, 86, 104, 150, 72, 72, 80};
    std::vector<ReportColumn> columns;
    for (int c = 0; c < 10; ++c)
        columns.push_back({QString::fromUtf8(captions[c]), widths[c], Qt::AlignLeft | Qt::AlignVCenter, QString()});
    // The first column's footer carries the row total.
    columns.front().footer = QStringLiteral("合计:%1条").arg(rows);
    GridReport report;
    report.setColumns(columns);
    report.setRows(rows, cell);
    report.setVariables({QStringLiteral("系统管理员"), QStringLiteral("20240715"), QStringLiteral("10:20:30"),
                         QStringLiteral("退货商品查询"), QStringLiteral("查询条件:\n退货类别:退货商品")});
    report.setHeaderHeight(PageHeaderHeight(true, 2));
    return report;
}

// Reads the VmHWM line of /proc/self/status, the peak resident memory in kB, and returns its first
// number after the label. It returns -1 when the file or the line is missing, which prints as 0 MB
// after the integer division.
long peakKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// Averages count values starting at from, with count clipped to the values left; it returns 0 when
// none are left. from must not be more than values.size(), because the unsigned subtraction would
// wrap.
double mean(const std::vector<double> &values, std::size_t from, std::size_t count)
{
    count = std::min(count, values.size() - from);
    return count ? std::accumulate(values.begin() + long(from), values.begin() + long(from + count), 0.0) / double(count)
                 : 0.0;
}

} // namespace

int main(int argc, char **argv)
{
    // Runs offscreen unless the environment already chooses a Qt platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // A non-numeric argument makes atoi return 0, which is raised to 1 row.
    const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;

    GridReport report = kind1Report(rows);
    QElapsedTimer timer;
    timer.start();
    // Paginating the report is timed as the layout stage.
    const int pages = report.pageCount();
    std::printf("rows %d, pages %d, layout %.2f s\n", rows, pages, timer.elapsed() / 1000.0);

    const struct {
        ExportFormat format;
        const char *name;
    } exports[] = {{ExportFormat::Xlsx, "XLSX"}, {ExportFormat::Csv, "CSV"}, {ExportFormat::Pdf, "PDF"}};
    // Each format goes to report.<suffix>, and the first failed export ends the run with exit code
    // 1. The peak memory is a high-water mark, so it can only grow from one format to the next.
    for (const auto &e : exports) {
        const QString path = dir.filePath(QStringLiteral("report.") + ExportFormatOf(e.format).suffix);
        timer.restart();
        const ExportResult result = ExportReport(report, e.format, path);
        const double seconds = timer.elapsed() / 1000.0;
        if (!result.ok) {
            std::printf("%-5s failed: %s\n", e.name, qPrintable(result.error));
            return 1;
        }
        std::printf("%-5s %7.2f s  %8.1f MB  (peak memory %ld MB)\n", e.name, seconds,
                    QFileInfo(path).size() / 1048576.0, peakKilobytes() / 1024);
    }

    // The PDF page by page: the time of each page, early pages against late ones.
    QPdfWriter writer(dir.filePath(QStringLiteral("pages.pdf")));
    // A separate writer at 300 dpi uses the report's own page layout.
    writer.setResolution(300);
    writer.setPageLayout(report.pageLayout());
    QPainter painter(&writer);
    std::vector<double> perPage;
    perPage.reserve(std::size_t(pages));
    QElapsedTimer page;
    // Each page's time covers newPage for every page after the first, and is stored in ms from the
    // elapsed nanoseconds.
    for (int p = 0; p < pages; ++p) {
        page.start();
        if (p > 0)
            writer.newPage();
        report.paintPage(painter, p);
        perPage.push_back(page.nsecsElapsed() / 1e6);
    }
    painter.end();
    // Up to 100 pages, but never more than half of them, so the first and last windows do not
    // overlap. With 150 pages each window holds 75; with a single page both means are 0 and the
    // ratio is printed as 0.
    const std::size_t sample = std::min<std::size_t>(100, perPage.size() / 2);
    const double first = mean(perPage, 0, sample);
    const double last = mean(perPage, perPage.size() - sample, sample);
    std::printf("PDF per page: first %zu pages %.2f ms, last %zu pages %.2f ms (ratio %.2f)\n", sample, first, sample,
                last, first > 0 ? last / first : 0.0);
    // Each tenth of the document, so that a trend shows apart from noise.
    std::printf("PDF per page by tenth of the pages (ms):");
    // With 1234 pages, each tenth holds 123 pages; ten means are printed and the last 4 pages are
    // left out. With fewer than 10 pages, each page is printed on its own.
    const std::size_t tenth = std::max<std::size_t>(1, perPage.size() / 10);
    for (std::size_t from = 0; from + tenth <= perPage.size(); from += tenth)
        std::printf(" %.2f", mean(perPage, from, tenth));
    std::printf("\n");
    return 0;
}
