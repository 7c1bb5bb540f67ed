/*
 * Wraps one output folder: the constructor creates it, save writes PNGs and records each path
 * written, grabShown pictures a widget, and uiContext points pictured widgets at a settings file
 * inside the folder.
 */
#include "GalleryFolder.h"

#include <QApplication>

GalleryFolder::GalleryFolder(const QString &dir, QStringList *written)
    : m_folder(dir), m_written(written), m_exists(QDir().mkpath(dir))
{
}

void GalleryFolder::save(const QPixmap &picture, const QString &name)
{
    const QString path = m_folder.filePath(name);
    if (!picture.isNull() && picture.save(path, "PNG")) {
        if (m_written)
            m_written->append(path);
    } else {
        // A null picture counts as a failure too, so ok() stays false from here on.
        m_ok = false;
    }
}

QPixmap GalleryFolder::grabShown(QWidget &widget)
{
    widget.show();
    QApplication::processEvents();
    QPixmap picture = widget.grab();
    widget.hide();
    return picture;
}

UiContext GalleryFolder::uiContext() const
{
    return UiContext::inFolder(nullptr, m_folder.absoluteFilePath(QStringLiteral(".gallery-settings")));
}
