// Pictures of the query grid and the condition builder with representative
// content, for reviewers and the host's screenshot mode.
#pragma once

#include <QString>
#include <QStringList>

// Writes query-grid.png (two-level titles, a sort marker, the count footer,
// alternating rows) and query-dialog.png (the builder with two expressions
// and a relation) into `dir` (created when missing). Nothing waits for
// input. Returns false when a picture could not be written; `written`
// receives the paths written.
bool SaveQueryWidgetScreenshots(const QString &dir, QStringList *written = nullptr);
