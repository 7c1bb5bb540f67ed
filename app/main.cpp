// The host program: opens the data service (the one named on the command
// line, else the one chosen last time, else the demo), loads the module and
// offers its three forms; or, with --screenshot, writes pictures of them and exits; or
// hands a command line (goodsback init ...) to goodsback-cli.
#include "CommandForwarding.h"
#include "ConnectionSettings.h"
#include "HeadlessGuard.h"
#include "HostMainWindow.h"
#include "HostOptions.h"
#include "HostSession.h"
#include "Screenshots.h"

#include <QApplication>
#include <QIcon>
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
    QApplication::setApplicationVersion(QStringLiteral(GOODSBACK_VERSION));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/goodsback.svg")));

    HostOptions options;
    QString error;
    if (!ParseHostOptions(QApplication::arguments(), &options, &error))
        return fail(error);

    // --database or --demo wins; else the database chosen last time; else the demo.
    const StartupDatabase start = ChooseStartupDatabase(options, ConnectionSettings());
    HostSession session;
    if (!session.open(start.service, &error) && start.source != StartupDatabase::Source::Remembered)
        return fail(error);

    int status = 0;
    {
        HostMainWindow window(session, options.operatorCode);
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
            if (!session.isOpen())
                window.promptForDatabase(start.service.databaseUrl,
                                         QStringLiteral("上次使用的数据库无法打开：%1").arg(error));
            else if (!options.openForm.isEmpty())
                window.openForm(formByName(options.openForm));
            status = QApplication::exec();
        }
    }
    // The session unloads the module (which releases its reference on the
    // service) and then releases the service, after the window and its forms.
    return status;
}
