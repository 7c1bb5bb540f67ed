// A module form opened as the host opens it, on a real SQLite demo database:
// the data service with its statement log, a host window offscreen with the
// control the form fills, and every message box answered and recorded.
#pragma once

#include "common/global.h"
#include "dataservice/ClientDataSet.h"
#include "dataservice/DataServiceClient.h"
#include "host/HostContext.h"
#include "host/HostMessage.h"
#include "module/EntryPoints.h"
#include "service/DataServiceFactory.h"
#include "support/ModalWatcher.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"
#include "UiDriver.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

class DemoFormHarness {
public:
    // The demo database as of `today`, its go-live month `monthsBack` months before.
    explicit DemoFormHarness(const QString &today = QStringLiteral("20050706"), int monthsBack = 1)
    {
        DataServiceOptions options;
        options.databaseUrl = database.url();
        options.demo = true;
        options.today = today;
        options.demoMonthsBack = monthsBack;
        start(options);
    }

    // A database set up beforehand, opened as the host opens one of one's own.
    struct Existing {
        QString url;
        QString today;
    };
    explicit DemoFormHarness(const Existing &existing)
    {
        DataServiceOptions options;
        options.databaseUrl = existing.url;
        options.today = existing.today;
        options.requireInitialised = true;
        start(options);
    }

    ~DemoFormHarness() { releaseHostContext(); }
    DemoFormHarness(const DemoFormHarness &) = delete;
    DemoFormHarness &operator=(const DemoFormHarness &) = delete;

    // Opens a form through the module's entry point, as operator 001; null
    // when the form has closed itself already.
    template <class Form>
    QPointer<Form> openForm(const FormFactory &createForm)
    {
        QApplication::setActiveWindow(&mainWindow);
        const QByteArray code = QByteArray(1, 3) + "001";
        // Held before the events run: a form whose creation failed goes at once.
        QPointer<Form> opened = static_cast<Form *>(
            OpenModuleForm(createForm, reinterpret_cast<std::intptr_t>(&mainWindow), page,
                           reinterpret_cast<const unsigned char *>(code.constData()), page, client.service()));
        settle();
        return opened;
    }

    // Gives `widget` the keyboard focus in the host window, which a closed
    // modal dialog does not always hand back on the offscreen platform.
    void focusOn(QWidget *widget)
    {
        QApplication::setActiveWindow(&mainWindow);
        widget->setFocus();
        settle();
    }

    // Gives the host's control a new size and tells the forms in it, as the
    // host's tab page does when its window is resized or maximised.
    void resizeHostControl(int width, int height)
    {
        mainWindow.resize(width, height);
        page->resize(width, height);
        for (QObject *child : page->children()) {
            HostMessageEvent resized(WM_USER_RESIZE, height, width);
            QCoreApplication::sendEvent(child, &resized);
        }
        settle();
    }

    static void settle() { UiDriver::settle(); }
    static QWidget *focused() { return UiDriver::focused(); }
    static void type(const QString &text) { UiDriver::type(text); }
    static void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { UiDriver::press(key, modifiers); }

    ClientDataSet query(const QString &sql) const
    {
        ClientDataSet rows;
        QVariant errors;
        EXPECT_TRUE(client.QueryData(sql, rows, &errors))
            << sql.toStdString() << " " << BuildErrorText(errors, {}).toStdString();
        return rows;
    }

    bool execute(const QStringList &statements) const { return client.ExecuteBatch(statements); }

    // What the data service has received so far, as its statement log shows it.
    QString sqlLog() const
    {
        QFile log(dir.file(QStringLiteral("sql.log")));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

private:
    void start(DataServiceOptions options)
    {
        options.sqlLogFile = dir.file(QStringLiteral("sql.log"));
        QString error;
        HalvaneMIS_TLB::ICoorDisp *service = OpenDataService(options, &error);
        EXPECT_NE(service, nullptr) << error.toStdString();
        client = DataServiceClient(service);
        if (service)
            service->Release(); // the client holds it now
        mainWindow.resize(1000, 700);
        page = new QWidget(&mainWindow);
        page->setGeometry(0, 0, 1000, 700);
        mainWindow.show();
        QApplication::setActiveWindow(&mainWindow);
    }

public:
    TempDir dir;
    TestDatabase database{QStringLiteral("demo")}; // SQLite, or PostgreSQL when the run asks for it
    DataServiceClient client;
    QWidget mainWindow;
    QWidget *page = nullptr;
    ModalWatcher messages;
};
