#include "host/ModuleSession.h"

#include "host/HostMessage.h"

#include <QCoreApplication>

namespace {

void sendHostMessage(QWidget *target, std::uint32_t message)
{
    if (!target)
        return;
    HostMessageEvent event(message, 0, 0);
    QCoreApplication::sendEvent(target, &event);
}

} // namespace

void ModuleSession::announceBusy() const
{
    sendHostMessage(host ? host->mainWindow.data() : nullptr, WM_USER_BUSY);
}

void ModuleSession::announceClosed() const
{
    sendHostMessage(host ? host->control.data() : nullptr, WM_USER_CLOSED);
}

ModuleSession ModuleSession::standalone(HalvaneMIS_TLB::ICoorDisp *service, const QString &operatorCode,
                                        const QString &settingsFolder, QWidget *owner)
{
    ModuleSession session;
    session.service = DataServiceClient(service);
    session.operatorCode = operatorCode;
    session.ui = UiContext::inFolder(owner, settingsFolder);
    return session;
}
