// The host program: opens the data service (the one named on the command
// line, else the one chosen last, else the demo), loads the module and
// offers its three forms; or hands a command line (goodsback init ...) to
// goodsback-cli, or a screenshot run (--screenshot DIR) to goodsback-tour.
#include "CommandForwarding.h"
#include "HostMainWindow.h"
#include "HostOptions.h"
#include "HostSession.h"
#include "HostSignIn.h"
#include "HostStartup.h"

#include <QApplication>

#include <vector>

namespace {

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
    // Before the application starts: a screenshot run needs no display here.
    if (IsScreenshotRun(argc, argv))
        return ForwardScreenshotRun(argv);
    // QApplication takes its own options (-platform ...) out of argv.
    std::vector<char *> arguments(argv, argv + argc + 1);
    QApplication app(argc, argv);
    NameHostApplication();

    HostOptions options;
    QString error;
    // Without it the program still runs, with Qt's dialogs in English.
    if (QString missing; !InstallQtChineseTranslation(&missing))
        WarnWithMessage(missing);
    if (!ParseHostOptions(QApplication::arguments(), &options, &error))
        return FailWithMessage(error);
    // Only Qt's own options (-platform ...) hid --screenshot from the check above.
    if (!options.screenshotDir.isEmpty())
        return ForwardScreenshotRun(arguments.data());

    HostSession session;
    // Every database the host opens, at the start or switched to, first
    // asks who is working (a demo database's operator goes straight in).
    bool cancelled = false;
    session.setSignIn([&](HalvaneMIS_TLB::ICoorDisp *service, QString *why) {
        const QString code = session.signedIn() ? session.signedIn()->code : options.operatorCode;
        const std::optional<HostOperator> signedIn =
            SignInOnService(service, code, options.service.bindOperator, QApplication::activeWindow(), why);
        cancelled = !signedIn && why->isEmpty();
        return signedIn;
    });
    StartupDatabase start;
    const bool opened = OpenStartupDatabase(options, session, &start, &error);
    if (cancelled && !session.isOpen())
        return 0;
    if (!opened)
        return FailWithMessage(error);

    int status = 0;
    {
        HostMainWindow window(session, session.signedIn() ? session.signedIn()->code : options.operatorCode);
        window.show();
        if (!session.isOpen())
            window.promptForDatabase(start.service.databaseUrl,
                                     QStringLiteral("上次使用的数据库无法打开：%1").arg(error));
        else if (!options.openForm.isEmpty())
            window.openForm(formByName(options.openForm));
        status = QApplication::exec();
    }
    // The session unloads the module (which releases its reference on the
    // service) and then releases the service, after the window and its forms.
    return status;
}
