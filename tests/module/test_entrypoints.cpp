/*
 * Tests OpenModuleForm, the call a host makes to embed a module form. Each test opens a PlainForm
 * through EntryFixture::open. That helper packs the operator code as a length-prefixed byte string
 * and passes the fixture's main window, host control, parent and recording service. The shared
 * hostContext() keeps the values of the latest call. The fixture's destructor calls
 * releaseHostContext so the next test starts with no service reference held. FakeHostControl
 * stands in for the host's windows by counting the closed and busy messages that reach it.
 */
#include "module/EntryPoints.h"
#include "host/HostContext.h"
#include "host/HostMessage.h"
#include "host/UnitBaseForm.h"
#include "support/RecordingDataService.h"

#include <QApplication>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

// A host window that counts the closed and busy messages it receives.
class FakeHostControl : public QWidget {
public:
    int closedMessages = 0;
    int busyMessages = 0;

protected:
    // Both host messages are counted and marked handled by returning true; any other event goes on
    // to QWidget::event.
    bool event(QEvent *e) override
    {
        if (HostMessageEvent::messageOf(e) == WM_USER_CLOSED) {
            ++closedMessages;
            return true;
        }
        if (HostMessageEvent::messageOf(e) == WM_USER_BUSY) {
            ++busyMessages;
            return true;
        }
        return QWidget::event(e);
    }
};

class PlainForm : public TFrmBase {
public:
    PlainForm(const ModuleSession &session, QWidget *owner) : TFrmBase(session, owner, QStringLiteral("plain")) {}
};

// The first byte holds the size, so only texts up to 255 bytes fit; "001" becomes the byte 3
// followed by "001".
QByteArray shortString(const QByteArray &text)
{
    return char(text.size()) + text;
}

struct EntryFixture : ::testing::Test {
    // The service outlives the forms: each form's session holds a reference.
    RecordingDataService service;
    // The address of mainWindow is passed as an integer host handle; control and parent are used
    // whenever a test passes no others.
    FakeHostControl mainWindow;
    FakeHostControl control;
    QWidget parent;

    EntryFixture() { parent.resize(640, 480); }
    // The destructor body runs before the members are destroyed, so the context lets go of service
    // while service still exists.
    ~EntryFixture() override { releaseHostContext(); }

    TFrmBase *open(const QByteArray &code, QWidget *hostControl = nullptr, QWidget *parentControl = nullptr)
    {
        const QByteArray s = shortString(code);
        // OpenModuleForm builds the form through this factory, so the tests run the entry logic
        // against a plain TFrmBase.
        return OpenModuleForm([](const ModuleSession &session, QWidget *owner) { return new PlainForm(session, owner); },
                              reinterpret_cast<std::intptr_t>(&mainWindow), hostControl ? hostControl : &control,
                              reinterpret_cast<const unsigned char *>(s.constData()),
                              parentControl ? parentControl : &parent, &service);
    }
};

} // namespace

TEST_F(EntryFixture, OperatorCodeArrivesWholeFromZeroTo255Characters)
{
    open("");
    EXPECT_EQ(hostContext().OperatorCode, "");
    // 255 is the largest size the single length byte can carry.
    const QByteArray longCode(255, 'x');
    open(longCode);
    EXPECT_EQ(hostContext().OperatorCode, QString::fromLatin1(longCode));
    open(" 001 ");
    EXPECT_EQ(hostContext().OperatorCode, " 001 ") << "no trimming";
}

TEST_F(EntryFixture, ContextAndEachFormHoldOneReferenceAndReleaseItWhenGone)
{
    // The form is deleted at once, so the one remaining reference must be the context's.
    delete open("001");
    EXPECT_EQ(service.refCount(), 1u) << "the temporary reference of the call is gone; the context keeps one";
    EXPECT_EQ(hostContext().HostAppHandle, reinterpret_cast<std::intptr_t>(&mainWindow));
    EXPECT_EQ(hostContext().HostControl, &control);
    TFrmBase *second = open("002");
    EXPECT_EQ(service.refCount(), 2u) << "the open form's session holds its own";
    delete second;
    EXPECT_EQ(service.refCount(), 1u);
    RecordingDataService other;
    delete open("003");
    // Assigning a new DispatchRef releases the reference the context held on service; other keeps
    // one until releaseHostContext.
    hostContext().DataService = DispatchRef<HalvaneMIS_TLB::ICoorDisp>(&other);
    EXPECT_EQ(service.refCount(), 0u) << "a new service releases the previous one";
    releaseHostContext();
    EXPECT_EQ(other.refCount(), 0u);
    EXPECT_TRUE(hostContext().OperatorCode.isEmpty());
}

TEST_F(EntryFixture, FormIsEmbeddedSizedAndOwnedByTheHost)
{
    TFrmBase *form = open("001");
    EXPECT_EQ(form->parentWidget(), &parent);
    EXPECT_EQ(form->PanelMain()->size(), parent.size());
    EXPECT_EQ(form->geometry(), parent.rect());
    EXPECT_TRUE(form->isVisibleTo(&parent));
    EXPECT_EQ(form->moduleSession().ownerWindow(), &mainWindow) << "message boxes belong to the host main window";
    EXPECT_EQ(form->moduleSession().operatorCode, "001");
    EXPECT_EQ(form->moduleSession().service.service(), &service) << "the form works on the host's service";

    // The form follows its parent only after the parent is shown and the pending resize events are
    // processed.
    parent.show();
    parent.resize(800, 600);
    QApplication::processEvents();
    EXPECT_EQ(form->size(), QSize(800, 600)) << "the form fills its parent";
}

TEST_F(EntryFixture, ResizeMessageSizesPanelMain)
{
    TFrmBase *form = open("001");
    // The message carries the height first and then the width: 300 becomes the height of PanelMain
    // and 500 its width.
    HostMessageEvent resize(WM_USER_RESIZE, 300, 500);
    QCoreApplication::sendEvent(form, &resize);
    EXPECT_EQ(form->PanelMain()->height(), 300);
    EXPECT_EQ(form->PanelMain()->width(), 500);
    EXPECT_EQ(form->size(), parent.size()) << "the form itself keeps filling its parent";
}

TEST_F(EntryFixture, ClosedMessageGoesToTheControlOfTheLatestCall)
{
    QPointer<TFrmBase> first = open("001");
    FakeHostControl secondControl;
    QWidget secondParent;
    // The second call replaces the host control in the context, so closing the first form reports
    // to secondControl.
    open("002", &secondControl, &secondParent);

    first->close();
    EXPECT_EQ(control.closedMessages, 0);
    EXPECT_EQ(secondControl.closedMessages, 1);
    // Flushing deferred deletions destroys the closed form, which the QPointer then reports as
    // null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()) << "a closed form is destroyed, never reused";
}

TEST_F(EntryFixture, BusyMessageGoesToTheHostMainWindowOfTheLatestCall)
{
    TFrmBase *first = open("001");
    first->moduleSession().announceBusy();
    EXPECT_EQ(mainWindow.busyMessages, 1);
    EXPECT_EQ(control.busyMessages, 0);
}

TEST_F(EntryFixture, UnknownHostHandleBindsNoOwner)
{
    const QByteArray s = shortString("001");
    // No widget lives at 12345, so the session gets no owner window.
    TFrmBase *form = OpenModuleForm([](const ModuleSession &session, QWidget *owner) { return new PlainForm(session, owner); }, 12345, &control,
                   reinterpret_cast<const unsigned char *>(s.constData()), &parent, &service);
    EXPECT_EQ(form->moduleSession().ownerWindow(), nullptr);
    form->moduleSession().announceBusy(); // must not touch a widget that does not exist
}
