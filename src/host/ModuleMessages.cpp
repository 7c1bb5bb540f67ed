#include "host/ModuleMessages.h"

#include "host/HostContext.h"

QMessageBox::StandardButton ShowModuleMessage(QWidget *fallbackOwner, QMessageBox::Icon icon, const QString &caption,
                                              const QString &text, QMessageBox::StandardButtons buttons)
{
    QWidget *owner = ownerWindow() ? ownerWindow() : fallbackOwner;
    QMessageBox box(icon, caption, text, buttons, owner);
    box.setObjectName(QStringLiteral("ModuleMessage"));
    return QMessageBox::StandardButton(box.exec());
}
