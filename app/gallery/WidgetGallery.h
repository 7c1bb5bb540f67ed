// Pictures of the module's shared widgets with representative content, for
// reviewers and the host's screenshot mode. Built as a library of its own
// (libGoodsBackGallery.so) so that the host never links the module's widgets.
#pragma once

#include <QString>
#include <QStringList>

// Writes chooser.png, message.png, input-dialog.png, wait.png, help.png and
// query-dialog.png into `dir` (created when missing). Nothing waits for
// input. Returns false when a picture could not be written; `written`
// receives the paths written.
bool SaveSharedWidgetScreenshots(const QString &dir, QStringList *written = nullptr);

// The library's one export, as the host calls it: `dirUtf8` is the folder;
// `written` (may be null) receives the paths written, one a line.
// Returns the number of pictures written, or -1 on failure.
using GalleryEntryPoint = int (*)(const char *dirUtf8, QString *written);
inline constexpr char kGalleryEntryPoint[] = "GoodsBackSaveGallery";
