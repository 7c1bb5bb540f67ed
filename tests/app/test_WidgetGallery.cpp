// The pictures of the shared widgets for the screenshot mode, written by the
// gallery library the host loads.
#include "gallery/WidgetGallery.h"
#include "support/TempDir.h"

#include <QFileInfo>
#include <QImage>
#include <QLibrary>

#include <gtest/gtest.h>

TEST(WidgetGallery, WritesNineNonEmptyPictures)
{
    QLibrary library(qEnvironmentVariable("GOODSBACK_GALLERY"));
    const auto saveGallery = reinterpret_cast<GalleryEntryPoint>(library.resolve(kGalleryEntryPoint));
    ASSERT_NE(saveGallery, nullptr) << library.errorString().toStdString();

    TempDir dir;
    QString written;
    ASSERT_EQ(saveGallery(dir.file(QStringLiteral("shots")).toUtf8().constData(), &written), 9);
    EXPECT_EQ(written.split(QLatin1Char('\n')).size(), 9);
    for (const char *name : {"chooser.png", "message.png", "input-dialog.png", "wait.png", "help.png", "query-grid.png",
                             "query-dialog.png", "preview.png", "report-page1.png"}) {
        const QString path = dir.file(QStringLiteral("shots/") + QString::fromLatin1(name));
        const QImage image(path);
        ASSERT_FALSE(image.isNull()) << name;
        EXPECT_GT(image.width(), 100) << name;
        EXPECT_GT(image.height(), 50) << name;
        // Not a blank picture: more than one colour.
        const QRgb first = image.pixel(0, 0);
        bool varied = false;
        for (int y = 0; y < image.height() && !varied; y += 3)
            for (int x = 0; x < image.width() && !varied; x += 3)
                varied = image.pixel(x, y) != first;
        EXPECT_TRUE(varied) << name;
    }
}
