// goodsback-tour: the host's main window and a scripted tour of its forms
// that saves a picture of each, then exits (the screenshot mode). It drives
// the forms with key and mouse events through Qt Test, so it is a program of
// the build tree only, never installed; `goodsback --screenshot DIR ...`
// hands its whole command line to it. It takes the host's options.
#include "HeadlessGuard.h"
#include "HostMainWindow.h"
#include "HostOptions.h"
#include "HostSession.h"
#include "HostStartup.h"
#include "Screenshots.h"

#include <QApplication>

#include <cstdio>

namespace {

// The offscreen platform of the screenshot mode reports every window feature
// it lacks; those notices say nothing about the program.
QtMessageHandler previousHandler = nullptr;

void dropOffscreenNotices(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("This plugin does not support")) || !previousHandler)
        return;
    previousHandler(type, context, message);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    NameHostApplication();

    HostOptions options;
    QString error;
    // Without it the program still runs, with Qt's dialogs in English.
    if (QString missing; !InstallQtChineseTranslation(&missing))
        WarnWithMessage(missing);
    if (!ParseHostOptions(QApplication::arguments(), &options, &error))
        return FailWithMessage(error);
    if (options.screenshotDir.isEmpty())
        return FailWithMessage(QStringLiteral("goodsback-tour takes --screenshot DIR (and the host's other options)"));

    HostSession session;
    StartupDatabase start;
    if (!OpenStartupDatabase(options, session, &start, &error))
        return FailWithMessage(error);

    int status = 0;
    {
        HostMainWindow window(session, options.operatorCode);
        previousHandler = qInstallMessageHandler(dropOffscreenNotices);
        const HeadlessGuard guard;
        QStringList written;
        if (!TakeScreenshots(window, options.screenshotDir, &written, &error))
            status = FailWithMessage(error);
        for (const QString &path : written)
            std::printf("%s\n", qPrintable(path));
    }
    // The session unloads the module, then releases the service, after the window.
    return status;
}
