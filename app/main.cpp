// The host program: opens the data service, loads the module and offers its
// three forms; or, with --screenshot, writes pictures of them and exits; or
// hands a command line (goodsback init ...) to goodsback-cli.
#include "CommandForwarding.h"
#include "HeadlessGuard.h"
#include "HostMainWindow.h"
#include "HostOptions.h"
#include "ModuleLoader.h"
#include "Screenshots.h"
#include "service/DataServiceFactory.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "goodsback: %s\n", qPrintable(message));
    return 1;
}

// The offscreen platform of the screenshot mode reports every window feature
// it lacks; those notices say nothing about the program.
QtMessageHandler previousHandler = nullptr;

void dropOffscreenNotices(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("This plugin does not support")) || !previousHandler)
        return;
    previousHandler(type, context, message);
}

ModuleForm formByName(const QString &name)
{
    if (name == QLatin1String("search"))
        return ModuleForm::BillSearch;
    if (name == QLatin1String("browse"))
        return ModuleForm::Info;
    return ModuleForm::Input;
}

} // namespace

int main(int argc, char **argv)
{
    if (IsCommandLine(argc, argv))
        return ForwardCommandLine(argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("goodsback"));
    QApplication::setOrganizationName(QStringLiteral("GoodsBack"));

    HostOptions options;
    QString error;
    if (!ParseHostOptions(QApplication::arguments(), &options, &error))
        return fail(error);

    HalvaneMIS_TLB::ICoorDisp *service = OpenDataService(options.service, &error);
    if (!service)
        return fail(QStringLiteral("cannot open the data service: %1").arg(error));

    int status = 0;
    {
        ModuleLoader module;
        if (!module.load(ModuleLoader::defaultPath(), &error)) {
            service->Release();
            return fail(QStringLiteral("cannot load the module: %1").arg(error));
        }
        {
            HostMainWindow window(module, service, options.operatorCode);
            if (!options.screenshotDir.isEmpty()) {
                previousHandler = qInstallMessageHandler(dropOffscreenNotices);
                const HeadlessGuard guard;
                QStringList written;
                if (!TakeScreenshots(window, options.screenshotDir, &written, &error))
                    status = fail(error);
                for (const QString &path : written)
                    std::printf("%s\n", qPrintable(path));
            } else {
                window.show();
                if (!options.openForm.isEmpty())
                    window.openForm(formByName(options.openForm));
                status = QApplication::exec();
            }
        }
        // The module's forms are gone with the window; unloading releases
        // the module's reference on the service.
        module.unload();
    }
    service->Release();
    return status;
}
