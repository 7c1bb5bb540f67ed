#include "QueryGallery.h"

#include "GalleryFolder.h"
#include "dataservice/ClientDataSet.h"
#include "dataservice/DataPacket.h"
#include "ui/AdvDBEh.h"
#include "ui/UiContext.h"
#include "ui/UnitQuerySet.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>

namespace {

struct DemoColumn {
    const char *field;
    const char *caption;
    int width;
};

const DemoColumn kDemoColumns[] = {
    {"f_dcbm", "配送中心|编码", 62},  {"f_dcmc", "配送中心|名称", 96}, {"f_bmbm", "部门|编码", 56},
    {"f_bmmc", "部门|名称", 86},      {"f_spbm", "商品|编码", 104},    {"f_spmc", "商品|名称", 150},
    {"f_qsrq", "起始日期", 72},       {"f_jsrq", "结束日期", 72},      {"f_bz", "备注", 80},
};

// A few dozen returnable-goods settings, made up deterministically.
ResultTablePtr demoTable()
{
    QList<FieldDef> fields;
    for (const DemoColumn &c : kDemoColumns)
        fields.append({QString::fromLatin1(c.field), FieldType::Text, 40});
    const QStringList centres = {QStringLiteral("城东配送中心"), QStringLiteral("城西配送中心")};
    const QStringList stores = {QStringLiteral("人民路店"), QStringLiteral("解放路店"), QStringLiteral("新华街店"),
                                QStringLiteral("滨江店")};
    const QStringList goods = {QStringLiteral("康师傅红烧牛肉面"), QStringLiteral("伊利纯牛奶250ml"),
                               QStringLiteral("旺旺雪饼"),         QStringLiteral("可口可乐330ml"),
                               QStringLiteral("德芙巧克力"),       QStringLiteral("农夫山泉550ml"),
                               QStringLiteral("大白兔奶糖"),       QStringLiteral("乐事薯片")};
    QList<QVariantList> rows;
    for (int i = 0; i < 36; ++i) {
        const int centre = i % 2;
        const int store = (i / 2) % stores.size();
        const int item = (i * 5) % goods.size();
        rows.append({QStringLiteral("00%1").arg(centre + 1), centres.at(centre),
                     QStringLiteral("01%1").arg(store + 1, 2, 10, QLatin1Char('0')), stores.at(store),
                     QStringLiteral("69012345%1").arg(6780 + item * 7), goods.at(item),
                     QStringLiteral("202407%1").arg(1 + i % 9, 2, 10, QLatin1Char('0')),
                     QStringLiteral("202408%1").arg(10 + i % 20), i % 3 == 0 ? QStringLiteral("临期退货") : QString()});
    }
    return ResultTable::fromRows(fields, rows);
}

} // namespace

bool SaveQueryWidgetScreenshots(const QString &dir, QStringList *written)
{
    GalleryFolder folder(dir, written);
    if (!folder.exists())
        return false;

    const UiContext ui = folder.uiContext();
    ClientDataSet data;
    data.loadPacket(DataPacket::fromTable(demoTable()));

    TAdvDBGridEh grid(ui);
    for (const DemoColumn &c : kDemoColumns)
        grid.AddColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.caption), c.width)->SetTitleButton(true);
    grid.SetAutoSorted(true);
    grid.SetShowSumCount(true);
    grid.SetDataSet(&data);
    grid.resize(860, 360);
    grid.DataSetChanged();
    grid.Column(4)->SetTitleSortMarker(SortMarker::Up);
    grid.ApplySorting();
    folder.save(GalleryFolder::grabShown(grid), QStringLiteral("query-grid.png"));

    const ConditionItems items = {
        ConditionItem::expression(QStringLiteral("配送中心|编码"), QStringLiteral("等于"), QStringLiteral("001")),
        ConditionItem::relation(RelationAnd()),
        ConditionItem::expression(QStringLiteral("商品|名称"), QStringLiteral("部分等于"), QStringLiteral("奶"))};
    const std::unique_ptr<TFrmQuerySet> builder =
        TFrmQuerySet::CreateForQuery(ui, QStringLiteral("退货商品查询条件设置："), QString(), items, QString(), QString());
    builder->SetFields(grid.ConditionFieldList());
    builder->show();
    builder->cbxField()->setCurrentIndex(builder->cbxField()->findText(QStringLiteral("商品|编码")));
    builder->cbxFactor()->setCurrentIndex(builder->cbxFactor()->findText(QStringLiteral("左等于")));
    builder->editValue()->setText(QStringLiteral("6901"));
    builder->SelectIndex(2);
    folder.save(GalleryFolder::grabShown(*builder), QStringLiteral("query-dialog.png"));
    return folder.ok();
}
