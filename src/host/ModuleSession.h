// What one form of the module works with, made at the entry point and handed
// to the form and its helpers: the data service, the signed-in operator, the
// window that owns the module's dialogs, the settings store, and the host
// windows that receive the busy and closed messages.
#pragma once

#include "dataservice/DataServiceClient.h"
#include "ui/UiContext.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

// The host windows of the latest entry-point call. Every session shares one
// instance, which the entry points update, so that a form tells the host
// control of the latest call when it closes, as the host expects.
struct HostEndpoints {
    QPointer<QWidget> mainWindow;  // receives the busy message
    QPointer<QWidget> control;     // receives the closed message
};

struct ModuleSession {
    DataServiceClient service;
    QString operatorCode;
    // Owner window (the host's main window) and settings of the shared widgets.
    UiContext ui;
    std::shared_ptr<HostEndpoints> host = std::make_shared<HostEndpoints>();

    QWidget *ownerWindow() const { return ui.owner.data(); }
    // Sends the busy message to the host's main window before a long query.
    void announceBusy() const;
    // Sends the closed message to the host control.
    void announceClosed() const;

};
