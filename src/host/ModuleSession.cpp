/*
 * Delivers the busy and closed messages synchronously to the host windows held in the session's
 * shared HostEndpoints.
 */
#include "host/ModuleSession.h"

#include "host/HostMessage.h"

#include <QCoreApplication>

namespace {

void sendHostMessage(QWidget *target, std::uint32_t message)
{
    // Nothing is sent when there are no endpoints or when the QPointer's window is gone.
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
