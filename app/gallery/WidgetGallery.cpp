/*
 * Writes pictures of the module's shared widgets into one folder, each built with sample content,
 * shown, grabbed and destroyed in its own scope before the next. The query-builder picture comes
 * from QueryGallery into the same folder and list, and the C export lets a host load the whole run
 * by name.
 */
#include "WidgetGallery.h"

#include "GalleryFolder.h"
#include "QueryGallery.h"

#include "entry/EntryHelpText.h"
#include "entry/PageColumns.h"
#include "entry/ReturnSettings.h"
#include "ui/AdvCGrid.h"
#include "ui/FlatControls.h"
#include "ui/FlatDialog.h"
#include "ui/Ropwin.h"
#include "ui/Troppop.h"
#include "ui/UnitChooseFields.h"
#include "ui/UiContext.h"
#include "ui/UnitHint.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPixmap>

#include <memory>

namespace {

// A returnable-goods page grid, as the entry form lays it out.
std::unique_ptr<TAdvColumnGrid> sampleGrid()
{
    auto grid = std::make_unique<TAdvColumnGrid>();
    grid->setFont(ModuleFont(12));
    // One grid column per column of the returnable page, carrying the entry form's header, width,
    // tag, drop-down items and sample minimum content.
    for (const PageColumns::Column &c : PageColumns::OfPage(ReturnSettings::KindReturnable)) {
        TGridColumnItem *item = grid->Columns().Add();
        item->SetHeader(c.header);
        item->SetWidth(c.width);
        item->SetTag(c.tag);
        item->SetComboItems(c.typeItems);
        item->SetMinimumContent(c.sample);
    }
    grid->SetFloatingFooterVisible(true);
    grid->SetRowCount(8);
    const QStringList row = {QStringLiteral("具体"), QStringLiteral("0101"), QStringLiteral("人民路店"),
                             QStringLiteral("6901234567892"), QStringLiteral("康师傅红烧牛肉面"),
                             QStringLiteral("20240701"), QStringLiteral("20240731"), QStringLiteral("临期退货"),
                             QStringLiteral("增加")};
    // The nine sample values go to columns 0 to 8 of row 1, in order.
    for (int c = 0; c < row.size(); ++c)
        grid->SetCells(c, 1, row.at(c));
    grid->Columns()[7]->SetVisible(false);
    grid->resize(760, 200);
    return grid;
}

} // namespace

bool SaveSharedWidgetScreenshots(const QString &dir, QStringList *written)
{
    GalleryFolder folder(dir, written);
    if (!folder.exists())
        return false;

    const UiContext ui = folder.uiContext();
    InstallModuleFontSubstitutions();
    const std::unique_ptr<TAdvColumnGrid> grid = sampleGrid();
    // Grabbed once up front: the chooser below works on the same grid, and this picture later
    // serves as the backdrop of the help popup.
    const QPixmap gridPicture = GalleryFolder::grabShown(*grid);
    {
        // The grid is declared before this scope, so it outlives the chooser that is handed a
        // pointer to it.
        TFrmChooseFields chooser(grid.get(), ui.store());
        folder.save(GalleryFolder::grabShown(chooser), QStringLiteral("chooser.png"));
    }
    {
        // Before any message dialog, as a user first meets it.
        TFlatInputForm input(ui, QStringLiteral("设置导入路径"), QStringLiteral("请输入Excel文件所在的文件夹:"),
                             QStringLiteral("/home/user/导入文件"), QChar());
        folder.save(GalleryFolder::grabShown(input), QStringLiteral("input-dialog.png"));
    }
    {
        TFlatMessageForm message(ui, QStringLiteral("配送中心[001]已经有退货设置，是否继续导入并覆盖原有设置？"),
                                 mtConfirmation, mbYes | mbNo, 0);
        folder.save(GalleryFolder::grabShown(message), QStringLiteral("message.png"));
    }
    {
        TFrmHint hint;
        folder.save(GalleryFolder::grabShown(hint), QStringLiteral("wait.png"));
    }
    {
        TRopWin help;
        help.Lines = EntryHelpLines();
        help.Font = ModuleFont(12);
        std::unique_ptr<TRopInst> popup(help.CreatePopup());
        // Paint the popup over the entry grid, so that its shadow shows.
        QPixmap beneath(popup->size());
        // The fill covers whatever part of the popup's area the grid picture does not reach.
        beneath.fill(ColorFromNumber(kModuleBackground));
        {
            QPainter p(&beneath);
            p.drawPixmap(0, 0, gridPicture);
        }
        popup->setBackdrop(beneath);
        popup->setAttribute(Qt::WA_TranslucentBackground, false);
        folder.save(popup->grab(), QStringLiteral("help.png"));
    }
    // query-dialog.png is written by its own call into the same folder and list; if that fails the
    // result is false whatever the other pictures did.
    return SaveQueryDialogScreenshot(dir, written) && folder.ok();
}

extern "C" __attribute__((visibility("default"))) int GoodsBackSaveGallery(const char *dirUtf8, QString *written)
{
    QStringList paths;
    const bool ok = SaveSharedWidgetScreenshots(QString::fromUtf8(dirUtf8), &paths);
    if (written)
        *written = paths.join(QLatin1Char('\n'));
    // As for the operation export: the count of paths on success, -1 on failure, the paths joined
    // by newlines.
    return ok ? int(paths.size()) : -1;
}
