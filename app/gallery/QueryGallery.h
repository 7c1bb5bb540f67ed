// A picture of the condition builder with representative content, for
// reviewers and the host's screenshot mode. (The query grid is pictured by
// the host itself, over the demo rows of the database it opened.)
#pragma once

#include <QString>
#include <QStringList>

// Writes query-dialog.png (the builder with two expressions and a relation)
// into `dir` (created when missing). Nothing waits for input. Returns false
// when the picture could not be written; `written` receives the path written.
bool SaveQueryDialogScreenshot(const QString &dir, QStringList *written = nullptr);
