#include "HostStartup.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>

void NameHostApplication()
{
    QApplication::setApplicationName(QStringLiteral("goodsback"));
    QApplication::setOrganizationName(QStringLiteral("GoodsBack"));
    QApplication::setApplicationVersion(QStringLiteral(GOODSBACK_VERSION));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/goodsback.svg")));
}

int FailWithMessage(const QString &message)
{
    std::fprintf(stderr, "goodsback: %s\n", qPrintable(message));
    return 1;
}

bool OpenStartupDatabase(const HostOptions &options, HostSession &session, StartupDatabase *start, QString *error)
{
    *start = ChooseStartupDatabase(options, ConnectionSettings());
    return session.open(start->service, error) || start->source == StartupDatabase::Source::Remembered;
}
