// Pictures of the grid report for reviewers and the host's screenshot mode:
// the preview window and the first page as it prints.
#pragma once

#include <QString>
#include <QStringList>

// Writes preview.png (the preview window over a small returnable-goods
// report) and report-page1.png (its first page at 150 dpi) into `dir`
// (created when missing). Nothing waits for input. Returns false when a
// picture could not be written; `written` receives the paths written.
bool SaveReportScreenshots(const QString &dir, QStringList *written = nullptr);
