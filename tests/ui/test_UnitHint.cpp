// The wait window: control positions with and without the animation file,
// the running animation, and the busy message sent to the host first.
#include "support/TempDir.h"
#include "ui/PopupGeometry.h"
#include "ui/UnitHint.h"

#include <QDir>
#include <QFile>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// A one-frame animated GIF.
const unsigned char kGif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0x00,
                              0x00, 0x00, 0xff, 0xff, 0xff, 0x21, 0xf9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2c,
                              0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00,
                              0x3b};

// Runs a test with the process's current folder in a temporary folder.
class InFolder {
public:
    // The previous folder is recorded before switching, and the destructor restores it. The
    // destructor body runs before m_dir is destroyed, so the process leaves the temporary folder
    // before that folder goes away.
    InFolder() : m_previous(QDir::currentPath()) { QDir::setCurrent(m_dir.path()); }
    ~InFolder() { QDir::setCurrent(m_previous); }
    QString path() const { return m_dir.path(); }

private:
    TempDir m_dir;
    QString m_previous;
};

} // namespace

// The fresh current folder holds no Resource/Turtle.gif, so the built-in animation plays and the
// label sits at 116,40.
TEST(WaitWindow, BuiltInAnimationWithoutTheFile)
{
    const InFolder folder;
    TFrmHint hint;
    EXPECT_EQ(hint.size(), QSize(332, 87));
    EXPECT_TRUE(hint.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(hint.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(hint.Label1()->text(), QStringLiteral("正在统计，请稍候..."));
    EXPECT_EQ(hint.Label1()->font().pixelSize(), 14);
    EXPECT_EQ(hint.Label1()->pos(), QPoint(116, 40));
    EXPECT_EQ(hint.Animate1()->pos(), QPoint(16, 20));
    EXPECT_EQ(hint.Animate1()->size(), QSize(80, 50));
    EXPECT_FALSE(hint.Animate1()->playsFile());
    // The built-in animation is already running after construction.
    EXPECT_TRUE(hint.Animate1()->active());
    // The wait window is modeless, so the caller keeps running while it shows.
    EXPECT_FALSE(hint.isModal());
}

// The file is looked up relative to the current folder, which InFolder points at the temporary
// one.
TEST(WaitWindow, AnimationFileBesideTheAviIsPlayed)
{
    const InFolder folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("Resource")));
    QFile gif(QDir(folder.path()).filePath(QStringLiteral("Resource/Turtle.gif")));
    ASSERT_TRUE(gif.open(QIODevice::WriteOnly));
    // The bytes are written unchanged, in binary.
    gif.write(reinterpret_cast<const char *>(kGif), sizeof kGif);
    gif.close();
    TFrmHint hint;
    EXPECT_TRUE(hint.Animate1()->playsFile());
    // With the file, the animation moves to 32,2 and the label to 93,69.
    EXPECT_EQ(hint.Animate1()->pos(), QPoint(32, 2));
    EXPECT_EQ(hint.Label1()->pos(), QPoint(93, 69));
}

// A file that fails to load as an animation gives the same positions as having no file.
TEST(WaitWindow, AFileThatIsNoAnimationFallsBackToTheBuiltInOne)
{
    const InFolder folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("Resource")));
    QFile bad(QDir(folder.path()).filePath(QStringLiteral("Resource/Turtle.gif")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    TFrmHint hint;
    EXPECT_FALSE(hint.Animate1()->playsFile());
    EXPECT_EQ(hint.Label1()->pos(), QPoint(116, 40));
}

TEST(WaitWindow, ScopeTellsTheHostShowsTheWindowAndRemovesIt)
{
    // busy counts the host calls, and shownWhenBusy records whether the window already existed
    // under form at the time of the call.
    int busy = 0;
    bool shownWhenBusy = true;
    QWidget form;
    // QPointer turns null when the window is deleted, which is what the check after the scope
    // relies on.
    QPointer<TFrmHint> shown;
    {
        TWaitWindowScope wait(&form, [&] {
            ++busy;
            shownWhenBusy = form.findChild<TFrmHint *>() != nullptr;
        });
        // The window exists and is visible while the scope lives.
        shown = wait.window();
        ASSERT_TRUE(shown);
        EXPECT_TRUE(shown->isVisible());
        EXPECT_EQ(busy, 1);
        EXPECT_FALSE(shownWhenBusy) << "the host hears of the busy module before the window shows";
    }
    // Leaving the scope deletes the window.
    EXPECT_TRUE(shown.isNull());
}
