// The module's system message boxes: errors ("错误"), refused input ("警告")
// and questions ("提示"), owned by the window the caller names (normally the
// session's owner window).
#pragma once

#include <QMessageBox>
#include <QString>

// Shows a modal message box owned by `owner`; returns the button pressed.
QMessageBox::StandardButton ShowMessageBox(QWidget *owner, QMessageBox::Icon icon, const QString &caption,
                                           const QString &text, QMessageBox::StandardButtons buttons = QMessageBox::Ok);
