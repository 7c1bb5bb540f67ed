/*
 * Draws the condition builder over a throwaway settings grid. The grid's columns supply the field
 * list, the builder opens with two prepared expressions joined by a relation, and its editing
 * controls are filled as if a third expression were being typed before the grab.
 */
#include "QueryGallery.h"

#include "GalleryFolder.h"
#include "ui/AdvDBEh.h"
#include "ui/UiContext.h"
#include "ui/UnitQuerySet.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

namespace {

struct SettingsColumn {
    const char *field;
    const char *caption;
    int width;
};

const SettingsColumn kSettingsColumns[] = {
    {"f_dcbm", "配送中心|编码", 62},  {"f_dcmc", "配送中心|名称", 96}, {"f_bmbm", "部门|编码", 56},
    {"f_bmmc", "部门|名称", 86},      {"f_spbm", "商品|编码", 104},    {"f_spmc", "商品|名称", 150},
    {"f_qsrq", "起始日期", 72},       {"f_jsrq", "结束日期", 72},      {"f_bz", "备注", 80},
};

} // namespace

bool SaveQueryDialogScreenshot(const QString &dir, QStringList *written)
{
    GalleryFolder folder(dir, written);
    if (!folder.exists())
        return false;

    // The builder offers the fields of a settings grid's columns.
    const UiContext ui = folder.uiContext();
    TAdvDBGridEh grid(ui);
    // The captions become the builder's field names, so the captions used below must match entries
    // of this table.
    for (const SettingsColumn &c : kSettingsColumns)
        grid.AddColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.caption), c.width);

    const ConditionItems items = {
        ConditionItem::expression(QStringLiteral("配送中心|编码"), QStringLiteral("等于"), QStringLiteral("001")),
        ConditionItem::relation(RelationAnd()),
        ConditionItem::expression(QStringLiteral("商品|名称"), QStringLiteral("部分等于"), QStringLiteral("奶"))};
    const std::unique_ptr<TFrmQuerySet> builder =
        TFrmQuerySet::CreateForQuery(ui, QStringLiteral("退货商品查询条件设置："), QString(), items, QString(), QString());
    builder->SetFields(grid.ConditionFieldList());
    builder->show();
    // findText gives -1 for a caption or factor the lists lack, which leaves the combo box with
    // nothing selected rather than failing.
    builder->cbxField()->setCurrentIndex(builder->cbxField()->findText(QStringLiteral("商品|编码")));
    builder->cbxFactor()->setCurrentIndex(builder->cbxFactor()->findText(QStringLiteral("左等于")));
    builder->editValue()->setText(QStringLiteral("6901"));
    builder->SelectIndex(2);
    folder.save(GalleryFolder::grabShown(*builder), QStringLiteral("query-dialog.png"));
    return folder.ok();
}
