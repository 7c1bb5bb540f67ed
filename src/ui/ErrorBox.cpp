/*
 * Puts the widget-free error text into a critical message box captioned "错误". The text is built
 * first and shown only when an owner is given.
 */
#include "ui/ErrorBox.h"

#include "common/global.h"
#include "ui/MessageBoxes.h"

QString BuildErrorText(QWidget *owner, const QVariant &messages, const QString &header)
{
    const QString text = BuildErrorText(messages, header);
    if (owner)
        ShowErrorBox(owner, text);
    return text;
}

void ShowErrorBox(QWidget *owner, const QString &text)
{
    ShowMessageBox(owner, QMessageBox::Critical, QStringLiteral("错误"), text);
}
