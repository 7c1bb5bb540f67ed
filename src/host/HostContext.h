// The values of the latest entry-point call, shared by every form of the
// module. Only the entry points read and write it: they turn it into the
// session each new form receives.
#pragma once

#include "dataservice/DispatchRef.h"
#include "dataservice/HalvaneMIS_TLB.h"
#include "host/ModuleSession.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>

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
    // form is created, then the host's main window).
    QPointer<QWidget> OwnerWindow;
    // The host windows every session sends its messages to.
    std::shared_ptr<HostEndpoints> Endpoints = std::make_shared<HostEndpoints>();
};

// The module-wide context.
HostContext &hostContext();
// Releases the data service and clears the texts: what unloading does.
void releaseHostContext();

// The top-level widget whose pointer is `handle`, or nullptr: the handle is
// only an integer, so it is trusted only when it names a live window.
QWidget *windowOfHandle(std::intptr_t handle);

// Reads the operator code from its short-string form: a length byte followed
// by that many bytes (UTF-8). A null pointer reads as an empty code.
QString operatorCodeFromShortString(const unsigned char *shortString);

// The session a new form receives: the context's service, operator and host
// windows, the host's main window as owner, the INI files next to the host
// executable as settings.
ModuleSession SessionFromContext(const HostContext &context);
