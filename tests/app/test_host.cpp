// The host program: its command line, and the main window hosting the module's
// forms through the library's entry points.
#include "HostMainWindow.h"
#include "HostOptions.h"
#include "ModuleLoader.h"
#include "host/HostMessage.h"
#include "service/DataServiceFactory.h"
#include "support/ModalWatcher.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QTabWidget>

#include <gtest/gtest.h>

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
