// Widget-free geometry of the help popup (placement, size, frame, text area,
// shadow pattern) and of the wait window's controls.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

// The popup's window: left = xPos, or centred when xPos is 0; top likewise
// with yPos; size = text + (40, 30).
QRect PopupWindowRect(const QSize &screen, const QSize &text, int xPos, int yPos);
// The framed box, (1, 1) to (W - 16, H - 16).
QRect PopupFrameRect(const QSize &client);
// Where the text is drawn, (6, 6) to (W - 21, H - 21).
QRect PopupTextRect(const QSize &client);
inline constexpr int kPopupShadow = 16;
// True where the 8 x 8 dot pattern (rows AA, 00, 55, 00) keeps the pixel
// beneath the shadow; false where the shadow turns it black.
bool ShadowKeepsPixel(int x, int y);
// True when the pixel at (x, y) of a client area lies in the shadow strips.
bool InPopupShadow(const QSize &client, int x, int y);

// The wait window's design size and control positions.
inline constexpr int kHintWidth = 332;
inline constexpr int kHintHeight = 87;
inline constexpr int kHintAnimationWidth = 80;
inline constexpr int kHintAnimationHeight = 50;
inline constexpr int kHintLastFrame = 29;
struct HintLayout {
    QPoint animation;
    QPoint label;
};
// With an animation file the player sits at (32, 2) and the text at (93, 69);
// with the built-in animation at (16, 20) and (116, 40).
HintLayout HintControlPositions(bool fileAnimation);
// The animation file the wait window prefers, relative to the current folder.
QString HintAnimationFile();
// The file actually played: "Resource/Turtle.gif" beside it (an animated GIF
// of the same animation), or empty when there is none.
QString HintPlayableAnimationFile();
