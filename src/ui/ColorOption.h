// Colour numbers of the module and the "ColorOption" section of the INI file
// that re-colours the module's own dialogs.
#pragma once

#include <QString>

class SettingsStore;

// Colours are kept as blue * 65536 + green * 256 + red.
inline constexpr int kModuleBackground = 14614267; // red 251, green 254, blue 222
inline constexpr int kModuleGreen = 32768;         // borders and titles
inline constexpr int kModuleWhite = 16777215;
inline constexpr int kDefaultBackColor = 15528176;  // red 240, green 240, blue 236
inline constexpr int kDefaultLineColor = 12349763;  // red 67, green 113, blue 188
inline constexpr int kDefaultTitleColor = 12349763;
inline constexpr int kLabelFaceColor = 14084846;    // red 238, green 234, blue 214
inline constexpr char kColorOptionSection[] = "ColorOption";

struct RgbParts {
    int red = 0;
    int green = 0;
    int blue = 0;
    friend bool operator==(const RgbParts &, const RgbParts &) = default;
};

RgbParts ColorNumberToRgb(int number);
int RgbToColorNumber(int red, int green, int blue);

QString ReadColorOptionText(const SettingsStore &settings, const QString &key, const QString &defaultValue);
// A value that is not an integer reads as `defaultValue`: a typing mistake in
// the INI file must not keep a dialog from showing.
int ReadColorOptionNumber(const SettingsStore &settings, const QString &key, int defaultValue);

// The values the column chooser applies each time it shows.
struct ChooserColorOption {
    int colorStyle = 0;
    int backColor = kDefaultBackColor;
    int lineColor = kDefaultLineColor;
    int titleColor = kDefaultTitleColor;
    bool applies() const { return colorStyle != 0; }
};
ChooserColorOption ReadChooserColorOption(const SettingsStore &settings);
