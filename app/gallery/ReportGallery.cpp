/*
 * Builds a made-up grid report in memory and pictures it twice: once inside the preview dialog as
 * a user would see it, and once as its first page rendered straight to an image.
 */
#include "ReportGallery.h"

#include "GalleryFolder.h"
#include "queries/GridReport.h"
#include "queries/ReportRunner.h"

#include <QApplication>
#include <QPixmap>
#include <QPrintPreviewWidget>

#include <array>
#include <memory>

namespace {

// Made-up returnable-goods settings: two centres, four stores, eight goods.
GridReport demoReport()
{
    const std::array<const char *, 2> centres = {"城东配送中心", "城西配送中心"};
    const std::array<const char *, 4> stores = {"人民路店", "解放路店", "新华街店", "滨江店"};
    const std::array<const char *, 8> goods = {"康师傅红烧牛肉面", "伊利纯牛奶250ml", "旺旺雪饼", "可口可乐330ml",
                                               "德芙巧克力",       "农夫山泉550ml",   "大白兔奶糖", "乐事薯片"};
    // Rows live in a shared vector captured by the cell callback, so the data outlives demoReport
    // and stays valid inside the returned report.
    auto rows = std::make_shared<std::vector<QStringList>>();
    // Every seventh row (i % 7 == 6) applies to all stores and leaves store code and name empty;
    // for example i = 0 gives centre 001, store 0101 (i / 2 % 4 + 1, zero-padded to two digits),
    // goods index 0 and a remark because i % 4 == 0.
    for (int i = 0; i < 60; ++i) {
        const bool allStores = i % 7 == 6;
        rows->push_back({QStringLiteral("00%1").arg(i % 2 + 1), QString::fromUtf8(centres[std::size_t(i % 2)]),
                         allStores ? QStringLiteral("所有") : QStringLiteral("具体"),
                         allStores ? QString() : QStringLiteral("01%1").arg(i / 2 % 4 + 1, 2, 10, QLatin1Char('0')),
                         allStores ? QString() : QString::fromUtf8(stores[std::size_t(i / 2 % 4)]),
                         QStringLiteral("0069012%1").arg(34560 + i * 3 % 8 * 11),
                         QString::fromUtf8(goods[std::size_t(i * 3 % 8)]), QStringLiteral("20240701"),
                         QStringLiteral("202408%1").arg(10 + i % 20), i % 4 == 0 ? QStringLiteral("临期退货") : QString()});
    }
    const std::vector<ReportColumn> columns = {
        {QStringLiteral("配送中心|编码"), 62, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("合计:60条")},
        {QStringLiteral("配送中心|名称"), 96},
        {QStringLiteral("部门|类型"), 40},
        {QStringLiteral("部门|编码"), 56},
        {QStringLiteral("部门|名称"), 86},
        {QStringLiteral("商品|编码"), 104},
        {QStringLiteral("商品|名称"), 150},
        {QStringLiteral("起始日期"), 72},
        {QStringLiteral("结束日期"), 72},
        {QStringLiteral("备注"), 80}};
    GridReport report;
    report.setColumns(columns);
    report.setRows(int(rows->size()), [rows](int row, int column) { return rows->at(std::size_t(row)).at(column); });
    const QString condition = QStringLiteral("查询条件:\n退货类别:退货商品\n并且 商品|名称 部分等于 奶");
    report.setVariables({QStringLiteral("系统管理员"), QStringLiteral("20240715"),
                         TimeOfDateTime(QStringLiteral("2024071510:20:30")), QStringLiteral("退货商品查询"), condition});
    // The header is sized to the lines the condition text takes, so the multi-line condition fits
    // above the grid.
    report.setHeaderHeight(PageHeaderHeight(true, ConditionPaneLines(condition)));
    return report;
}

} // namespace

bool SaveReportScreenshots(const QString &dir, QStringList *written)
{
    GalleryFolder folder(dir, written);
    if (!folder.exists())
        return false;
    const GridReport report = demoReport();

    ReportPreviewDialog preview(report, {});
    preview.resize(960, 720);
    preview.show();
    QApplication::processEvents();
    // The first processEvents lets the dialog reach its 960 by 720 size before fitToWidth measures
    // it; the second lets the fitted page repaint before the grab.
    preview.previewWidget()->fitToWidth();
    QApplication::processEvents();
    folder.save(preview.grab(), QStringLiteral("preview.png"));
    preview.hide();

    folder.save(QPixmap::fromImage(report.pageImage(0, 150)), QStringLiteral("report-page1.png"));
    return folder.ok();
}
