/*
 * Keeps the single module-wide HostContext and turns host values into module values: the operator
 * code, a window for a handle, and the session for a new form.
 */
#include "host/HostContext.h"

#include "common/global.h"

#include <QApplication>

HostContext &hostContext()
{
    static HostContext context;
    return context;
}

void releaseHostContext()
{
    HostContext &c = hostContext();
    // Only the service and the operator code are cleared; the handle and the windows keep their
    // values.
    c.DataService.reset();
    c.OperatorCode.clear();
}

QWidget *windowOfHandle(std::intptr_t handle)
{
    if (handle == 0)
        return nullptr;
    // The integer is only compared with each live top-level widget's address and is never
    // dereferenced.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (reinterpret_cast<std::intptr_t>(w) == handle)
            return w;
    return nullptr;
}

QString operatorCodeFromShortString(const unsigned char *shortString)
{
    if (!shortString)
        return QString();
    const int length = shortString[0];
    return QString::fromUtf8(reinterpret_cast<const char *>(shortString + 1), length);
}

ModuleSession SessionFromContext(const HostContext &context)
{
    ModuleSession session;
    session.service = DataServiceClient(context.DataService.get());
    session.operatorCode = context.OperatorCode;
    session.ui = UiContext::inFolder(context.OwnerWindow, IniFileFolder());
    session.host = context.Endpoints;
    return session;
}
