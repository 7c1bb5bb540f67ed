// goodsback-cli: the commands that open no window and need no display. The
// host program hands its command lines (goodsback init ...) over to it.
#include "Commands.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>

#include <memory>

int main(int argc, char **argv)
{
    // Reports are drawn with Qt's graphics, which need a platform; the
    // offscreen one needs no display.
    std::unique_ptr<QCoreApplication> app;
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (CommandDrawsReports(arguments)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("goodsback"));
    QCoreApplication::setOrganizationName(QStringLiteral("GoodsBack"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    return RunCommand(QCoreApplication::arguments(), out, err);
}
