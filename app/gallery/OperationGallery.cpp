/*
 * Pictures the operator dialog over a host data service: a session is built on the service and on
 * the gallery folder's settings, the dialog runs its query, some rows are ticked, and the shown
 * dialog is grabbed into operation.png. The C export wraps this so a host can load it by name.
 */
#include "OperationGallery.h"

#include "GalleryFolder.h"

#include "entry/UnitOperator.h"
#include "ui/AdvDBEh.h"
#include "ui/FlatControls.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QPushButton>

bool SaveOperationScreenshot(const QString &dir, HalvaneMIS_TLB::ICoorDisp *service, QStringList *written)
{
    GalleryFolder folder(dir, written);
    if (!folder.exists() || !service)
        return false;
    InstallModuleFontSubstitutions();
    ModuleSession session;
    session.service = DataServiceClient(service);
    session.operatorCode = QStringLiteral("001");
    session.ui = folder.uiContext();
    TFrmOperator dialog(session, nullptr, QStringLiteral("1"));
    dialog.show();
    QApplication::processEvents();
    dialog.findChild<QPushButton *>(QStringLiteral("btnquery"))->click();
    // A few rows ticked as the user ticks them, in the grid's own model.
    QAbstractItemModel *model = dialog.Grid()->model();
    // Rows past the end of the query's result are skipped, so a short result ticks fewer rows.
    for (int row : {0, 2, 3, 6})
        if (row < model->rowCount())
            model->setData(model->index(row, 0), Qt::Checked, Qt::CheckStateRole);
    folder.save(GalleryFolder::grabShown(dialog), QStringLiteral("operation.png"));
    return folder.ok();
}

extern "C" __attribute__((visibility("default"))) int GoodsBackSaveOperation(const char *dirUtf8,
                                                                           HalvaneMIS_TLB::ICoorDisp *service,
                                                                           QString *written)
{
    QStringList paths;
    const bool ok = SaveOperationScreenshot(QString::fromUtf8(dirUtf8), service, &paths);
    if (written)
        *written = paths.join(QLatin1Char('\n'));
    // Success returns how many paths were written, failure -1; the paths reach the caller joined
    // by newlines.
    return ok ? int(paths.size()) : -1;
}
