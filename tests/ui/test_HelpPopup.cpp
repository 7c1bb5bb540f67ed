// The help popup: the empty-lines message, placement, closing by key, click
// and timer, and the painted frame and shadow.
#include "ui/FlatControls.h"
#include "ui/PopupGeometry.h"
#include "ui/Ropwin.h"
#include "ui/Troppop.h"
#include "ModalHelper.h"

#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A help text like the forms': one long line, an empty one, one of blanks.
const QStringList kLines = {QStringLiteral("快捷键："), QStringLiteral("    选  项: F3"), QString(),
                            QStringLiteral("导入文件格式(Excel文件，在第一个工作簿[worksheet]里面，第一行为列名):"),
                            QStringLiteral("    退  出: ESC"), QStringLiteral("       ")};

// Gives the help its lines and a 12-size module font; without lines CreatePopup builds nothing, as
// the first test shows.
void fill(TRopWin &help, const QStringList &lines)
{
    help.Lines = lines;
    help.Font = ModuleFont(12);
}

QSize screenSize()
{
    // The centring expectation is computed from the primary screen's full geometry.
    return QGuiApplication::primaryScreen()->geometry().size();
}

} // namespace

TEST(HelpPopup, EmptyLinesShowTheMessageInstead)
{
    TRopWin help;
    bool seen = false;
    // The handler runs while the modal message box is open; accepting it lets ShowPopup return,
    // and seen shows the box appeared at all.
    whenModalShows([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        ASSERT_NE(box, nullptr);
        seen = true;
        EXPECT_EQ(box->text(), QStringLiteral("The Lines is empty"));
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Error"));
        box->accept();
    });
    help.ShowPopup();
    EXPECT_TRUE(seen);
    // With no lines CreatePopup returns null rather than an empty popup.
    EXPECT_EQ(help.CreatePopup(), nullptr);
}

TEST(HelpPopup, CentredWithZeroPositionsAndPlacedWithXPos)
{
    TRopWin help;
    fill(help, kLines);
    const std::unique_ptr<TRopInst> centred(help.CreatePopup());
    // The window is 40 wider and 30 taller than its text area (a 301x101 text gives a 341x131
    // window), so subtracting recovers the text size the centring uses.
    const QSize text(centred->width() - 40, centred->height() - 30);
    EXPECT_EQ(centred->pos(), QPoint((screenSize().width() - text.width()) / 2,
                                     (screenSize().height() - text.height()) / 2));
    // The longest line decides the width; every line counts in the height.
    const QFontMetrics fm(help.Font);
    EXPECT_NEAR(text.width(), fm.horizontalAdvance(kLines.at(3)), 2);
    // All six lines count, the empty and the blank one included, with a pixel of slack per line.
    EXPECT_GE(text.height(), 6 * fm.height() - 6);

    // A nonzero xPos replaces only the horizontal centring; y stays centred until yPos is set as
    // well.
    help.xPos = 100;
    const std::unique_ptr<TRopInst> placed(help.CreatePopup());
    EXPECT_EQ(placed->x(), 100);
    EXPECT_EQ(placed->y(), centred->y());
    help.yPos = 7;
    const std::unique_ptr<TRopInst> both(help.CreatePopup());
    EXPECT_EQ(both->pos(), QPoint(100, 7));
}

TEST(HelpPopup, TimeCloseClosesItByItself)
{
    TRopWin help;
    fill(help, kLines);
    // With a 1 ms timer the modal popup closes itself, so ShowPopup returns without any input and
    // reaching SUCCEED is the check.
    help.TimeClose = 1;
    help.ShowPopup(); // returns only once the popup has closed
    SUCCEED();

    help.TimeClose = 3000;
    const std::unique_ptr<TRopInst> timed(help.CreatePopup());
    timed->show();
    // The timer starts on show with TimeClose as its interval and stops again when the popup
    // closes.
    EXPECT_TRUE(timed->Timer1()->isActive());
    EXPECT_EQ(timed->Timer1()->interval(), 3000);
    timed->close();
    EXPECT_FALSE(timed->Timer1()->isActive());
}

TEST(HelpPopup, StaysUntilAKeyOrAClick)
{
    TRopWin help;
    fill(help, kLines);
    const std::unique_ptr<TRopInst> byKey(help.CreatePopup());
    byKey->show();
    // With TimeClose left unset no timer runs, so only a key or a click closes it.
    EXPECT_FALSE(byKey->Timer1()->isActive());
    QTest::keyClick(byKey.get(), Qt::Key_A);
    EXPECT_FALSE(byKey->isVisible());

    const std::unique_ptr<TRopInst> byClick(help.CreatePopup());
    byClick->show();
    // A right click closes it too, not only the left button.
    QTest::mouseClick(byClick.get(), Qt::RightButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_FALSE(byClick->isVisible());

    bool closed = false;
    // ShowPopup runs the popup modally, so Escape is sent from inside the handler and closed is
    // read before ShowPopup returns.
    whenModalShows([&](QWidget *w) {
        ASSERT_NE(w, nullptr);
        QTest::keyClick(w, Qt::Key_Escape);
        closed = !w->isVisible();
    });
    help.ShowPopup();
    EXPECT_TRUE(closed);
}

TEST(HelpPopup, PaintsFrameFillTextAndDottedShadowOverWhatIsBeneath)
{
    TRopWin help;
    fill(help, {QStringLiteral("快捷键：")});
    help.Brush = QBrush(QColor(255, 255, 200));
    const std::unique_ptr<TRopInst> popup(help.CreatePopup());
    QPixmap beneath(popup->size());
    beneath.fill(QColor(0, 0, 255));
    // The backdrop stands for what lies beneath the popup and shows through wherever the frame
    // area and the shadow's dots leave pixels uncovered.
    popup->setBackdrop(beneath);
    const QImage image = popup->grab().toImage();
    const QSize client = popup->size();
    // 18 pixels in from the bottom right lies inside the frame, which ends 16 short of each edge,
    // so the brush fill shows there.
    EXPECT_EQ(image.pixelColor(client.width() - 18, client.height() - 18), QColor(255, 255, 200));
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::black)); // frame
    // Top right corner above the shadow: what lies beneath.
    EXPECT_EQ(image.pixelColor(client.width() - 2, 2), QColor(0, 0, 255));
    // Across eight columns the dot pattern decides, pixel by pixel, whether the blue backdrop or
    // black shows.
    for (int x = 16; x < 24; ++x) {
        const int y = client.height() - 16;
        const QColor expected = ShadowKeepsPixel(x, y) ? QColor(0, 0, 255) : QColor(Qt::black);
        EXPECT_EQ(image.pixelColor(x, y), expected) << x;
    }
}
