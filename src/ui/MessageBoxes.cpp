/*
 * Runs a standard Qt message box modally under `owner`, named "ModuleMessage", and returns the
 * button pressed.
 */
#include "ui/MessageBoxes.h"

QMessageBox::StandardButton ShowMessageBox(QWidget *owner, QMessageBox::Icon icon, const QString &caption,
                                           const QString &text, QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, caption, text, buttons, owner);
    box.setObjectName(QStringLiteral("ModuleMessage"));
    return QMessageBox::StandardButton(box.exec());
}
