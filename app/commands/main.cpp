// goodsback-cli: the commands that open no window and need no display. The
// host program hands its command lines (goodsback init ...) over to it.
#include "Commands.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("goodsback"));
    QCoreApplication::setOrganizationName(QStringLiteral("GoodsBack"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    return RunCommand(QCoreApplication::arguments(), out, err);
}
