// Drives the entry form as a user would: a real SQLite demo database behind
// the data service, the form embedded in a host window offscreen, keys typed
// into the focused control, messages answered and recorded.
#pragma once

#include "common/global.h"
#include "entry/UnitGBackSetInput.h"
#include "dataservice/ClientDataSet.h"
#include "dataservice/DataServiceClient.h"
#include "module/EntryPoints.h"
#include "host/HostContext.h"
#include "service/DataServiceFactory.h"
#include "support/ModalWatcher.h"
#include "support/TempDir.h"
#include "ui/AdvCGrid.h"
#include "UiDriver.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

class EntryFormDriver {
public:
    explicit EntryFormDriver(const QString &today = QStringLiteral("20050706"))
    {
        DataServiceOptions options;
        options.databaseUrl = QStringLiteral("sqlite:") + dir.file(QStringLiteral("demo.sqlite"));
        options.demo = true;
        options.today = today;
        options.demoMonthsBack = 1;
        options.sqlLogFile = dir.file(QStringLiteral("sql.log"));
        QString error;
        HalvaneMIS_TLB::ICoorDisp *service = OpenDataService(options, &error);
        EXPECT_NE(service, nullptr) << error.toStdString();
        client = DataServiceClient(service);
        service->Release(); // the client holds it now
        mainWindow.resize(1000, 700);
        page = new QWidget(&mainWindow);
        page->setGeometry(0, 0, 1000, 700);
        mainWindow.show();
        QApplication::setActiveWindow(&mainWindow);
        form = open();
    }
    ~EntryFormDriver()
    {
        delete form.data();
        releaseHostContext();
    }

    // The new form; null when it has closed itself already.
    QPointer<TFrmGBackSetInput> open()
    {
        const QByteArray code = QByteArray(1, 3) + "001";
        TFrmBase *opened = OpenModuleForm(CreateInputForm, reinterpret_cast<std::intptr_t>(&mainWindow), page,
                                          reinterpret_cast<const unsigned char *>(code.constData()), page,
                                          client.service());
        QPointer<TFrmGBackSetInput> form = static_cast<TFrmGBackSetInput *>(opened);
        settle();
        return form;
    }

    static void settle() { UiDriver::settle(); }
    static QWidget *focused() { return UiDriver::focused(); }
    static void type(const QString &text) { UiDriver::type(text); }
    static void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { UiDriver::press(key, modifiers); }

    TAdvColumnGrid *grid(int p) const { return form->PageGrid(p); }

    // Chooses the distribution centre of page `p` by its code in the header.
    void chooseCentre(int p, const QString &code)
    {
        form->SetActivePage(p);
        settle();
        form->CodeEdit(p)->setFocus();
        settle();
        type(code);
        press(Qt::Key_Return);
    }

    // Puts the cursor on a cell of page `p`'s grid and types into it.
    void typeCell(int p, int col, int row, const QString &text)
    {
        TAdvColumnGrid *g = grid(p);
        g->setFocus();
        g->FocusCell(col, row);
        settle();
        type(text);
    }

    // The type drop-down of column 0: opens the list and takes entry `index`.
    void pickType(int p, int row, int index)
    {
        TAdvColumnGrid *g = grid(p);
        g->setFocus();
        g->FocusCell(0, row);
        settle();
        ASSERT_TRUE(UiDriver::pickFromDropDown(g, index));
    }

    void save()
    {
        press(Qt::Key_S, Qt::ControlModifier);
    }

    void confirmSave()
    {
        form->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        settle();
    }

    QString logText() const
    {
        return form->findChild<QWidget *>(QStringLiteral("listInfo"))->property("plainText").toString();
    }

    ClientDataSet query(const QString &sql) const
    {
        ClientDataSet rows;
        QVariant errors;
        EXPECT_TRUE(client.QueryData(sql, rows, &errors)) << sql.toStdString() << " " << BuildErrorText(errors, {}).toStdString();
        return rows;
    }

    bool execute(const QStringList &statements) const { return client.ExecuteBatch(statements); }

    // What the data service has received so far, as its statement log shows it.
    QString sqlLog() const
    {
        QFile log(dir.file(QStringLiteral("sql.log")));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    TempDir dir;
    DataServiceClient client;
    QWidget mainWindow;
    QWidget *page = nullptr;
    ModalWatcher messages;
    QPointer<TFrmGBackSetInput> form;
};
