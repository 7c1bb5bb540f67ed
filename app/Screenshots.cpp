/*
 * Writes PNG pictures into a directory it creates when needed: first the main window with each of
 * the three module forms opened in turn, then the shared widgets' gallery. Every picture is taken
 * after pending events have run, so the form opened just before has been laid out and painted.
 * Each written path is appended to *written in order. The first failure stops the run and sets
 * *error.
 */
#include "Screenshots.h"

#include "HostMainWindow.h"
#include "ui/WidgetGallery.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTabWidget>

namespace {

// Runs several rounds of event processing, since showing a window or opening a form can post
// further events such as layout and paint that a single round could leave pending.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

bool save(QWidget &widget, const QString &path, QStringList *written, QString *error)
{
    settle();
    if (!widget.grab().save(path)) {
        *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    written->append(path);
    return true;
}

} // namespace

bool TakeScreenshots(HostMainWindow &window, const QString &dir, QStringList *written, QString *error)
{
    if (!QDir().mkpath(dir)) {
        *error = QStringLiteral("cannot create %1").arg(dir);
        return false;
    }
    const QDir out(dir);
    // The window is shown once before the loop, so each shot only swaps the form inside a window
    // that is already mapped.
    window.show();
    settle();
    const struct {
        ModuleForm form;
        const char *file;
    } shots[] = {{ModuleForm::Input, "input.png"}, {ModuleForm::BillSearch, "search.png"}, {ModuleForm::Info, "browse.png"}};
    for (const auto &shot : shots) {
        window.openForm(shot.form);
        if (!save(window, out.absoluteFilePath(QLatin1String(shot.file)), written, error))
            return false;
    }
    // The module's shared dialogs and popups, each with representative content.
    QStringList gallery;
    // The gallery's paths join *written only when every picture was saved; on failure none of them
    // are added.
    if (!SaveSharedWidgetScreenshots(out.absolutePath(), &gallery)) {
        *error = QStringLiteral("cannot write the pictures of the shared widgets into %1").arg(dir);
        return false;
    }
    written->append(gallery);
    return true;
}
