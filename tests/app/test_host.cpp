// The host program: its command line, and the main window hosting the module's
// forms through the library's entry points.
#include "HostMainWindow.h"
#include "HostOptions.h"
#include "HostStartup.h"
#include "ModuleLoader.h"
#include "host/HostMessage.h"
#include "service/DataServiceFactory.h"
#include "support/ModalWatcher.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTranslator>
#include <QTreeView>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {
// The demangled names of the symbols `binary` defines, from its full symbol
// table; empty when nm fails.
QStringList DefinedSymbols(const QString &binary)
{
    QProcess nm;
    nm.start("nm", {"-C", "--defined-only", binary});
    if (!nm.waitForFinished(60000) || nm.exitStatus() != QProcess::NormalExit || nm.exitCode() != 0)
        return {};
    return QString::fromUtf8(nm.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// The shared libraries `binary` names as NEEDED in its dynamic section, from
// readelf; empty when readelf fails.
QStringList NeededLibraries(const QString &binary)
{
    QProcess readelf;
    readelf.start("readelf", {"-d", "-W", binary});
    if (!readelf.waitForFinished(60000) || readelf.exitStatus() != QProcess::NormalExit || readelf.exitCode() != 0)
        return {};
    QStringList needed;
    const QRegularExpression entry(QStringLiteral("\\(NEEDED\\).*\\[([^\\]]+)\\]"));
    for (const QString &line : QString::fromUtf8(readelf.readAllStandardOutput()).split('\n')) {
        const QRegularExpressionMatch match = entry.match(line);
        if (match.hasMatch())
            needed << match.captured(1);
    }
    return needed;
}

struct LoneHostRun {
    int code = -1;
    QString out;
    QString err;
};

// A copy of the built host alone in `dir` (no goodsback-tour, no
// goodsback-cli beside it, as in a package without them), run with `arguments`.
LoneHostRun RunLoneHost(const TempDir &dir, const QStringList &arguments)
{
    LoneHostRun run;
    const QString host = qEnvironmentVariable("GOODSBACK_HOST");
    const QString copy = dir.file("bin/goodsback");
    if (!QDir().mkpath(dir.file("bin")) || !QFile::copy(host, copy)
        || !QFile::setPermissions(copy, QFileInfo(host).permissions())) {
        run.err = "cannot copy " + host + " to " + copy;
        return run;
    }
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", dir.file("home"));
    environment.insert("XDG_CONFIG_HOME", dir.file("home/.config"));
    environment.insert("XDG_DATA_HOME", dir.file("home/.local/share"));
    process.setProcessEnvironment(environment);
    process.start(copy, arguments);
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        run.err = "the host copy did not finish";
        return run;
    }
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}
} // namespace

// The host loads the module at run time and links none of its widget code: no
// form class of the module may be defined in the host program itself. The same
// names are looked for in the module, so a renamed class cannot make the check
// pass by default.
TEST(HostBinary, DefinesNoneOfTheModulesFormClasses)
{
    if (QStandardPaths::findExecutable("nm").isEmpty())
        GTEST_SKIP() << "nm is not installed; the host's symbols are not checked";
    const QString host = qEnvironmentVariable("GOODSBACK_HOST");
    const QString module = qEnvironmentVariable("GOODSBACK_MODULE");
    ASSERT_FALSE(host.isEmpty());
    ASSERT_FALSE(module.isEmpty());
    const QStringList hostSymbols = DefinedSymbols(host);
    const QStringList moduleSymbols = DefinedSymbols(module);
    // The host's own window class shows nm read a symbol table at all.
    ASSERT_FALSE(hostSymbols.filter(QStringLiteral("HostMainWindow")).isEmpty()) << "nm listed no host symbols for " << host.toStdString();
    for (const char *formClass : {"TFrmGBackSetInput", "TFrmGBackSetBillSearch", "TFrmGBackSetInfo", "TAdvColumnGrid"}) {
        SCOPED_TRACE(formClass);
        EXPECT_FALSE(moduleSymbols.filter(QLatin1String(formClass)).isEmpty()) << "the module defines no " << formClass;
        const QStringList inHost = hostSymbols.filter(QLatin1String(formClass));
        EXPECT_TRUE(inHost.isEmpty()) << "the host defines: " << inHost.mid(0, 5).join(" | ").toStdString();
    }
}

// Qt Test drives the screenshot tour, a program of the build tree; the host
// the package installs must not need it.
TEST(HostBinary, LinksNoQtTest)
{
    if (QStandardPaths::findExecutable("readelf").isEmpty())
        GTEST_SKIP() << "readelf is not installed; the host's libraries are not checked";
    const QString host = qEnvironmentVariable("GOODSBACK_HOST");
    ASSERT_FALSE(host.isEmpty());
    const QStringList needed = NeededLibraries(host);
    // The host's widgets show readelf listed its libraries at all.
    ASSERT_FALSE(needed.filter(QStringLiteral("libQt6Widgets")).isEmpty()) << needed.join(' ').toStdString();
    EXPECT_TRUE(needed.filter(QStringLiteral("libQt6Test"), Qt::CaseInsensitive).isEmpty()) << needed.join(' ').toStdString();
}

// Without goodsback-tour beside it (the installed package), the host refuses
// the screenshot mode before it opens any database, and says where the mode
// lives. A command line that is wrong anyway gets the host's own error.
TEST(HostScreenshots, WithoutTheTourBesideTheHostRefusedWithExitCode2)
{
    const struct {
        QStringList arguments;
        int code;
        QString said;
    } cases[] = {
        {{"--demo", "--database", "DB", "--today", "20060706", "--screenshot", "OUT"}, 2, "goodsback-tour"},
        {{"--demo", "--database", "DB", "--screenshot=OUT"}, 2, "goodsback-tour"},
        {{"--database", "DB", "--screenshot", "OUT", "--today", "2006-07-06"}, 1, "--today takes a date"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        TempDir dir;
        QStringList arguments = c.arguments;
        arguments.replaceInStrings("DB", "sqlite:" + dir.file("demo.sqlite"));
        arguments.replaceInStrings("OUT", dir.file("shots"));
        const LoneHostRun run = RunLoneHost(dir, arguments);
        EXPECT_EQ(run.code, c.code) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.said)) << run.err.toStdString();
        if (c.code == 2) {
            EXPECT_TRUE(run.err.contains("build tree")) << run.err.toStdString();
        }
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_FALSE(QFileInfo::exists(dir.file("shots"))) << "no picture folder";
        EXPECT_FALSE(QFileInfo::exists(dir.file("demo.sqlite"))) << "no database";
    }
}

// The texts a dialog shows on its buttons, labels and column titles that
// are English: a Latin word and no Chinese character. (The choice lists hold
// paths and paper names, which are names, not the dialog's words.)
QStringList EnglishTextsIn(const QWidget &dialog)
{
    QStringList texts;
    for (const auto *button : dialog.findChildren<QAbstractButton *>())
        texts << button->text();
    for (const auto *label : dialog.findChildren<QLabel *>())
        texts << label->text();
    for (const auto *view : dialog.findChildren<QTreeView *>())
        for (int i = 0; view->model() && i < view->model()->columnCount(); ++i)
            texts << view->model()->headerData(i, Qt::Horizontal).toString();
    const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    const QRegularExpression chinese(QStringLiteral("\\p{Han}"));
    QStringList english;
    for (const QString &text : texts)
        if (text.contains(word) && !text.contains(chinese))
            english << text;
    return english;
}

// The dialogs Qt draws itself speak Chinese once the host installed Qt's translation.
TEST(HostTranslation, QtsOwnDialogsShowNoEnglish)
{
    QString error;
    QTranslator *translator = InstallQtChineseTranslation(&error);
    ASSERT_NE(translator, nullptr) << qPrintable(error);

    QMessageBox box(QMessageBox::Question, QStringLiteral("退出"), QStringLiteral("退出系统吗？"),
                    QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No | QMessageBox::Save
                        | QMessageBox::Open | QMessageBox::Close);
    box.show();
    EXPECT_EQ(EnglishTextsIn(box), QStringList());

    const TempDir dir;
    for (const auto mode : {QFileDialog::AcceptOpen, QFileDialog::AcceptSave}) {
        QFileDialog files(nullptr, QStringLiteral("导出"), dir.path());
        files.setOption(QFileDialog::DontUseNativeDialog);
        files.setAcceptMode(mode);
        files.show();
        EXPECT_EQ(EnglishTextsIn(files), QStringList()) << (mode == QFileDialog::AcceptOpen ? "open" : "save");
    }

    QPrinter printer;
    QPageSetupDialog pageSetup(&printer);
    pageSetup.show();
    EXPECT_EQ(EnglishTextsIn(pageSetup), QStringList());

    QCoreApplication::removeTranslator(translator);
    delete translator;
}

TEST(HostOptions, CommandLine)
{
    const struct {
        QStringList args;
        bool ok;
        bool demo;
        QString url;
    } cases[] = {
        {{"goodsback"}, true, true, ""},
        {{"goodsback", "--database", "sqlite:/tmp/x.sqlite"}, true, false, "sqlite:/tmp/x.sqlite"},
        {{"goodsback", "--demo", "--database", "sqlite:/tmp/d.sqlite", "--today", "20050706"}, true, true, "sqlite:/tmp/d.sqlite"},
        {{"goodsback", "--today", "2005-07-06"}, false, false, ""},
        {{"goodsback", "--open", "report"}, false, false, ""},
        {{"goodsback", "--demo-scale", "0"}, false, false, ""},
        {{"goodsback", "--no-such-option"}, false, false, ""},
    };
    for (const auto &c : cases) {
        HostOptions options;
        QString error;
        EXPECT_EQ(ParseHostOptions(c.args, &options, &error), c.ok) << c.args.join(' ').toStdString();
        if (c.ok) {
            EXPECT_EQ(options.service.demo, c.demo);
            EXPECT_EQ(options.service.databaseUrl, c.url);
            EXPECT_EQ(options.operatorCode, "001");
        } else {
            EXPECT_FALSE(error.isEmpty());
        }
    }
}

TEST(HostWindow, ClosingAFormRemovesItsOwnTabEvenWhenALaterFormIsOpen)
{
    TempDir dir;
    DataServiceOptions options;
    options.databaseUrl = "sqlite:" + dir.file("demo.sqlite");
    options.demo = true;
    options.today = "20050706";
    options.demoMonthsBack = 1;
    QString error;
    HalvaneMIS_TLB::ICoorDisp *service = OpenDataService(options, &error);
    ASSERT_NE(service, nullptr) << error.toStdString();
    ModuleLoader module;
    ASSERT_TRUE(module.load(ModuleLoader::defaultPath(), &error)) << error.toStdString();
    ModalWatcher messages;
    {
        HostMainWindow window(module, service, "001");
        window.show();
        HostTabPage *input = window.openForm(ModuleForm::Input);
        HostTabPage *browse = window.openForm(ModuleForm::Info);
        ASSERT_EQ(window.tabs()->count(), 2);

        // The input form closes; the module notifies the control of its latest call (the browser's).
        QWidget *form = input->findChild<QWidget *>("FrmGBackSetInput");
        ASSERT_NE(form, nullptr);
        form->close();
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(window.tabs()->count(), 1);
        EXPECT_EQ(window.tabs()->widget(0), browse);

        // The busy message shows the wait cursor until the query has returned.
        HostMessageEvent busy(WM_USER_BUSY, 0, 0);
        QCoreApplication::sendEvent(&window, &busy);
        EXPECT_NE(QApplication::overrideCursor(), nullptr);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    module.unload();
    service->Release();
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join('|').toStdString();
}
