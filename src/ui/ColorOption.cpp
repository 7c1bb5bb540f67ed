/*
 * Converts between colour numbers (red in the low byte, blue in the high byte) and their parts. It
 * also reads the "ColorOption" section of the module's INI file, falling back to the given
 * defaults.
 */
#include "ui/ColorOption.h"

#include "common/SettingsStore.h"
#include "common/global.h"

RgbParts ColorNumberToRgb(int number)
{
    // For example, 14614267 gives red 251, green 254, blue 222.
    return RgbParts{number & 0xFF, (number >> 8) & 0xFF, (number >> 16) & 0xFF};
}

int RgbToColorNumber(int red, int green, int blue)
{
    // Each part is masked to one byte, so red 256 wraps to 0 instead of spilling into green.
    return (blue & 0xFF) * 65536 + (green & 0xFF) * 256 + (red & 0xFF);
}

QString ReadColorOptionText(const SettingsStore &settings, const QString &key, const QString &defaultValue)
{
    return settings.read(QString::fromLatin1(kIniFileName), QString::fromLatin1(kColorOptionSection), key,
                         defaultValue);
}

int ReadColorOptionNumber(const SettingsStore &settings, const QString &key, int defaultValue)
{
    bool ok = false;
    // The default is passed as text, so a missing key parses back to it; surrounding spaces are
    // accepted.
    const int value = ReadColorOptionText(settings, key, QString::number(defaultValue)).trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

ChooserColorOption ReadChooserColorOption(const SettingsStore &settings)
{
    ChooserColorOption option;
    option.colorStyle = ReadColorOptionNumber(settings, QStringLiteral("colorstyle"), 0);
    option.backColor = ReadColorOptionNumber(settings, QStringLiteral("backcolor"), kDefaultBackColor);
    option.lineColor = ReadColorOptionNumber(settings, QStringLiteral("linecolor"), kDefaultLineColor);
    option.titleColor = ReadColorOptionNumber(settings, QStringLiteral("titlecolor"), kDefaultTitleColor);
    return option;
}
