#include "host/HostContext.h"

#include "host/HostMessage.h"

#include <QApplication>

HostContext &hostContext()
{
    static HostContext context;
    return context;
}

void releaseHostContext()
{
    HostContext &c = hostContext();
    c.DataService.reset();
    c.OperatorCode.clear();
}

QWidget *hostMainWindow()
{
    // The handle is only an integer: accept it only when it names a live widget.
    const std::intptr_t handle = hostContext().HostAppHandle;
    if (handle == 0)
        return nullptr;
    for (QWidget *w : QApplication::allWidgets())
        if (reinterpret_cast<std::intptr_t>(w) == handle)
            return w;
    return nullptr;
}

QWidget *ownerWindow()
{
    return hostContext().OwnerWindow.data();
}

QString operatorCodeFromShortString(const unsigned char *shortString)
{
    if (!shortString)
        return QString();
    const int length = shortString[0];
    return QString::fromUtf8(reinterpret_cast<const char *>(shortString + 1), length);
}

void notifyHostBusy()
{
    if (QWidget *host = hostMainWindow()) {
        HostMessageEvent busy(WM_USER_BUSY, 0, 0);
        QCoreApplication::sendEvent(host, &busy);
    }
}
