// The folder the gallery writes its pictures into: it saves a picture under
// a name, keeps the paths written and remembers whether any failed. The
// widgets pictured read their settings from a folder of their own inside it,
// so the pictures show the module's default look.
#pragma once

#include "ui/UiContext.h"

#include <QDir>
#include <QPixmap>
#include <QStringList>

class GalleryFolder {
public:
    // Creates `dir` when missing; `written` (may be null) receives the paths.
    GalleryFolder(const QString &dir, QStringList *written);

    bool exists() const { return m_exists; }
    bool ok() const { return m_exists && m_ok; }
    void save(const QPixmap &picture, const QString &name);
    // The widget shown, painted and hidden again.
    static QPixmap grabShown(QWidget &widget);
    UiContext uiContext() const;

private:
    QDir m_folder;
    QStringList *m_written;
    bool m_exists;
    bool m_ok = true;
};
