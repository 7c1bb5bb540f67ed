// The values of the latest entry-point call, shared by every form of the
// module, and the window that owns the module's message boxes and dialogs.
#pragma once

#include "host/DispatchRef.h"
#include "host/HalvaneMIS_TLB.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>

struct HostContext {
    // The host main window's pointer carried as an integer (the native handle
    // of the original platform).
    std::intptr_t HostAppHandle = 0;
    // Receives the closed message of every form, including forms created by
    // earlier calls.
    QPointer<QWidget> HostControl;
    QString OperatorCode;
    // The context's own counted reference on the data service.
    DispatchRef<HalvaneMIS_TLB::ICoorDisp> DataService;
    // Parent of the module's message boxes and modal dialogs (none until a
    // form binds it to the host main window).
    QPointer<QWidget> OwnerWindow;
};

// The module-wide context.
HostContext &hostContext();
// Releases the data service and clears the texts: what unloading does.
void releaseHostContext();

// The host main window of the latest call, or nullptr.
QWidget *hostMainWindow();
// The window that owns the module's message boxes and dialogs.
QWidget *ownerWindow();

// Reads the operator code from its short-string form: a length byte followed
// by that many bytes (UTF-8). A null pointer reads as an empty code.
QString operatorCodeFromShortString(const unsigned char *shortString);

// Sends the busy message to the host main window before a long query.
void notifyHostBusy();
