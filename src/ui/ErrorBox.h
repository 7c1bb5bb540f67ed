// Error texts from the data service shown to the user.
#pragma once

#include <QString>
#include <QVariant>

class QWidget;

// Joins the service's messages under `header` (see the widget-free
// BuildErrorText) and, when `owner` is given, shows the text in a message
// box captioned "错误" with an error icon. Returns the text.
QString BuildErrorText(QWidget *owner, const QVariant &messages, const QString &header);

// Shows `text` captioned "错误" with an error icon, owned by `owner`.
void ShowErrorBox(QWidget *owner, const QString &text);
