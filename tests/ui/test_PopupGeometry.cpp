// Placement and size of the help popup, its frame and shadow pattern, and the
// wait window's control positions.
#include "ui/PopupGeometry.h"

#include <gtest/gtest.h>

TEST(PopupGeometry, CentresWhenPositionIsZero)
{
    const QSize screen(1024, 768);
    const QSize text(301, 101);
    EXPECT_EQ(PopupWindowRect(screen, text, 0, 0), QRect(361, 333, 341, 131));
    EXPECT_EQ(PopupWindowRect(screen, text, 100, 0), QRect(100, 333, 341, 131));
    EXPECT_EQ(PopupWindowRect(screen, text, 0, 50), QRect(361, 50, 341, 131));
    // Wider than the screen: integer division rounds toward zero.
    EXPECT_EQ(PopupWindowRect(QSize(100, 100), QSize(103, 10), 0, 0).left(), -1);
}

TEST(PopupGeometry, FrameTextAndShadowAreas)
{
    const QSize client(200, 100);
    EXPECT_EQ(PopupFrameRect(client), QRect(QPoint(1, 1), QPoint(184, 84)));
    EXPECT_EQ(PopupTextRect(client), QRect(QPoint(6, 6), QPoint(179, 79)));
    EXPECT_TRUE(InPopupShadow(client, 16, 99));
    EXPECT_FALSE(InPopupShadow(client, 15, 99));  // bottom strip starts at x = 16
    EXPECT_TRUE(InPopupShadow(client, 199, 16));
    EXPECT_FALSE(InPopupShadow(client, 199, 15)); // right strip starts at y = 16
    EXPECT_FALSE(InPopupShadow(client, 100, 50));
}

TEST(PopupGeometry, DotPatternRows)
{
    // Rows AA, 00, 55, 00 with the leftmost pixel in the highest bit.
    const char *rows[] = {"10101010", "00000000", "01010101", "00000000"};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(ShadowKeepsPixel(x, y), rows[y % 4][x % 8] == '1') << x << "," << y;
}

TEST(HintLayout, PositionsDependOnTheAnimationFile)
{
    EXPECT_EQ(HintControlPositions(false).animation, QPoint(16, 20));
    EXPECT_EQ(HintControlPositions(false).label, QPoint(116, 40));
    EXPECT_EQ(HintControlPositions(true).animation, QPoint(32, 2));
    EXPECT_EQ(HintControlPositions(true).label, QPoint(93, 69));
    EXPECT_EQ(HintAnimationFile(), QStringLiteral("Resource/Turtle.avi"));
}
