// The pictures of the shared widgets for the screenshot mode.
#include "support/TempDir.h"
#include "ui/WidgetGallery.h"

#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

TEST(WidgetGallery, WritesFiveNonEmptyPictures)
{
    TempDir dir;
    QStringList written;
    // Saves into a "shots" subfolder of the temporary directory and collects what was written in
    // the list, which must end up with exactly five entries.
    ASSERT_TRUE(SaveSharedWidgetScreenshots(dir.file(QStringLiteral("shots")), &written));
    EXPECT_EQ(written.size(), 5);
    // Each expected file is read back from its path on disk, not taken from the written list.
    for (const char *name : {"chooser.png", "message.png", "input-dialog.png", "wait.png", "help.png"}) {
        const QString path = dir.file(QStringLiteral("shots/") + QString::fromLatin1(name));
        const QImage image(path);
        ASSERT_FALSE(image.isNull()) << name;
        EXPECT_GT(image.width(), 100) << name;
        EXPECT_GT(image.height(), 50) << name;
        // Not a blank picture: more than one colour.
        const QRgb first = image.pixel(0, 0);
        bool varied = false;
        // Only every third pixel in each direction is sampled, and both loops stop at the first
        // one that differs from the top-left pixel.
        for (int y = 0; y < image.height() && !varied; y += 3)
            for (int x = 0; x < image.width() && !varied; x += 3)
                varied = image.pixel(x, y) != first;
        EXPECT_TRUE(varied) << name;
    }
}
