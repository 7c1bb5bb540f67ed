// Pictures of the shared widgets with representative content, for reviewers
// and the host's screenshot mode.
#pragma once

#include <QString>
#include <QStringList>

// Writes chooser.png, message.png, input-dialog.png, wait.png and help.png
// into `dir` (created when missing). Nothing waits for input. Returns false
// when a picture could not be written; `written` receives the paths written.
bool SaveSharedWidgetScreenshots(const QString &dir, QStringList *written = nullptr);
