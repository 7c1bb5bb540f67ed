// The module's system message boxes: errors ("错误"), refused input ("警告")
// and questions ("提示"), owned by the module's owner window.
#pragma once

#include <QMessageBox>
#include <QString>


// Shows a modal message box owned by `owner`; returns the button pressed.
QMessageBox::StandardButton ShowMessageBox(QWidget *owner, QMessageBox::Icon icon, const QString &caption,
                                           const QString &text, QMessageBox::StandardButtons buttons = QMessageBox::Ok);

// Shows a modal message box owned by the module's owner window, or by
// `fallbackOwner` while none is bound. Returns the button pressed.
QMessageBox::StandardButton ShowModuleMessage(QWidget *fallbackOwner, QMessageBox::Icon icon, const QString &caption,
                                              const QString &text,
                                              QMessageBox::StandardButtons buttons = QMessageBox::Ok);
