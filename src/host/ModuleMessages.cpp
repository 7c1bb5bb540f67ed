/*
 * Shows the module's modal message boxes. ShowModuleMessage chooses the owner (the module's owner
 * window when there is one, else the fallback), and ShowMessageBox builds, runs and reports the
 * box.
 */
#include "host/ModuleMessages.h"

#include "host/HostContext.h"

QMessageBox::StandardButton ShowModuleMessage(QWidget *fallbackOwner, QMessageBox::Icon icon, const QString &caption,
                                              const QString &text, QMessageBox::StandardButtons buttons)
{
    return ShowMessageBox(ownerWindow() ? ownerWindow() : fallbackOwner, icon, caption, text, buttons);
}

QMessageBox::StandardButton ShowMessageBox(QWidget *owner, QMessageBox::Icon icon, const QString &caption,
                                           const QString &text, QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, caption, text, buttons, owner);
    box.setObjectName(QStringLiteral("ModuleMessage"));
    // exec blocks until the box closes, and its result is the button that was pressed.
    return QMessageBox::StandardButton(box.exec());
}
