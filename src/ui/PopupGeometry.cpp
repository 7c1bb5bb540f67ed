/*
 * Computes pixel geometry for a popup hint window: its placement, its frame and text rectangles, a
 * patterned shadow along two edges, the hint controls' positions, and the paths of its animation
 * files.
 */
#include "ui/PopupGeometry.h"

#include <QDir>
#include <QFileInfo>

QRect PopupWindowRect(const QSize &screen, const QSize &text, int xPos, int yPos)
{
    // A position of 0 means centred; with a 1024 by 768 screen and 200 by 100 text, left is 412
    // and the window is 240 by 130.
    const int left = xPos != 0 ? xPos : (screen.width() - text.width()) / 2;
    const int top = yPos != 0 ? yPos : (screen.height() - text.height()) / 2;
    return QRect(left, top, text.width() + 40, text.height() + 30);
}

QRect PopupFrameRect(const QSize &client)
{
    // The corner points are inclusive, so a 200 by 100 client gives a 184 by 84 frame.
    return QRect(QPoint(1, 1), QPoint(client.width() - 16, client.height() - 16));
}

QRect PopupTextRect(const QSize &client)
{
    return QRect(QPoint(6, 6), QPoint(client.width() - 21, client.height() - 21));
}

bool ShadowKeepsPixel(int x, int y)
{
    static constexpr unsigned char rows[4] = {0xAA, 0x00, 0x55, 0x00};
    // Selects a row by y mod 4 and a bit by x mod 8, most significant bit first; the double modulo
    // maps negative coordinates into range.
    const unsigned char bits = rows[((y % 4) + 4) % 4];
    const int bit = 7 - (((x % 8) + 8) % 8);
    return (bits >> bit) & 1;
}

bool InPopupShadow(const QSize &client, int x, int y)
{
    const int w = client.width();
    const int h = client.height();
    // The bottom and right strips start kPopupShadow pixels in from the left and top edges.
    const bool bottom = y >= h - kPopupShadow && y < h && x >= kPopupShadow && x < w;
    const bool right = x >= w - kPopupShadow && x < w && y >= kPopupShadow && y < h;
    return bottom || right;
}

HintLayout HintControlPositions(bool fileAnimation)
{
    if (fileAnimation)
        return {QPoint(32, 2), QPoint(93, 69)};
    return {QPoint(16, 20), QPoint(116, 40)};
}

QString HintAnimationFile()
{
    return QStringLiteral("Resource/Turtle.avi");
}

QString HintPlayableAnimationFile()
{
    // Resolved against the current working directory; the result is empty unless the path is a
    // regular file.
    const QString gif = QDir::current().filePath(QStringLiteral("Resource/Turtle.gif"));
    return QFileInfo(gif).isFile() ? gif : QString();
}
