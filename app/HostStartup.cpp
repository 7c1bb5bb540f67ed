#include "HostStartup.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>
#include <memory>

void NameHostApplication()
{
    QApplication::setApplicationName(QStringLiteral("goodsback"));
    QApplication::setOrganizationName(QStringLiteral("GoodsBack"));
    QApplication::setApplicationVersion(QStringLiteral(GOODSBACK_VERSION));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/goodsback.svg")));
}

QTranslator *InstallQtChineseTranslation(QString *error)
{
    auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), folder)) {
        *error = QStringLiteral("Qt 的中文翻译 qtbase_zh_CN.qm 不在 %1（软件包 qt6-translations-l10n），"
                                "标准按钮和对话框将显示英文").arg(folder);
        return nullptr;
    }
    QCoreApplication::installTranslator(translator.get());
    return translator.release();
}

void WarnWithMessage(const QString &message)
{
    std::fprintf(stderr, "goodsback: %s\n", qPrintable(message));
}

int FailWithMessage(const QString &message)
{
    WarnWithMessage(message);
    return 1;
}

bool OpenStartupDatabase(const HostOptions &options, HostSession &session, StartupDatabase *start, QString *error)
{
    *start = ChooseStartupDatabase(options, ConnectionSettings());
    return session.open(start->service, error) || start->source == StartupDatabase::Source::Remembered;
}
