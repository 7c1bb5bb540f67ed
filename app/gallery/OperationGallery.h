// A picture of the bulk deletion dialog of returnable-goods settings over the
// host's own data service: the settings listed by a query and a few ticked.
#pragma once

#include "dataservice/HalvaneMIS_TLB.h"

#include <QString>
#include <QStringList>

// Writes operation.png into `dir` (created when missing). Nothing waits for
// input and nothing is deleted. Returns false when the picture could not be
// written; `written` receives the path written.
bool SaveOperationScreenshot(const QString &dir, HalvaneMIS_TLB::ICoorDisp *service, QStringList *written = nullptr);

// The library's export for it, as the host calls it: `dirUtf8` is the
// folder, `service` the host's data service; `written` (may be null)
// receives the path written. Returns the number of pictures written, or -1.
using OperationGalleryEntryPoint = int (*)(const char *dirUtf8, HalvaneMIS_TLB::ICoorDisp *service, QString *written);
inline constexpr char kOperationGalleryEntryPoint[] = "GoodsBackSaveOperation";
