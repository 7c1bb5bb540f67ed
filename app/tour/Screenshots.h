// The headless screenshot tour (goodsback-tour): opens each form in the
// host's main window and saves a picture of it, for reviewers and the README.
#pragma once

#include <QString>
#include <QStringList>

class HostMainWindow;

// Writes the pictures into `dir` (created when missing) and returns their
// paths; false with *error when one could not be written.
bool TakeScreenshots(HostMainWindow &window, const QString &dir, QStringList *written, QString *error);
