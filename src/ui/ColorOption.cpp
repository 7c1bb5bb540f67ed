#include "ui/ColorOption.h"

#include "common/global.h"

namespace {

QString &colorOptionFolder()
{
    static QString folder; // module-wide, like the colour values it locates
    return folder;
}

} // namespace

RgbParts ColorNumberToRgb(int number)
{
    return RgbParts{number & 0xFF, (number >> 8) & 0xFF, (number >> 16) & 0xFF};
}

int RgbToColorNumber(int red, int green, int blue)
{
    return (blue & 0xFF) * 65536 + (green & 0xFF) * 256 + (red & 0xFF);
}

void SetColorOptionFolder(const QString &folder)
{
    colorOptionFolder() = folder;
}

QString ColorOptionFolder()
{
    return colorOptionFolder();
}

QString ReadColorOptionText(const QString &key, const QString &defaultValue)
{
    QString folder = colorOptionFolder();
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    return ReadIniString(QString::fromLatin1(kIniFileName), QString::fromLatin1(kColorOptionSection), key,
                         defaultValue, folder);
}

int ReadColorOptionNumber(const QString &key, int defaultValue)
{
    bool ok = false;
    const int value = ReadColorOptionText(key, QString::number(defaultValue)).trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

ChooserColorOption ReadChooserColorOption()
{
    ChooserColorOption option;
    option.colorStyle = ReadColorOptionNumber(QStringLiteral("colorstyle"), 0);
    option.backColor = ReadColorOptionNumber(QStringLiteral("backcolor"), kDefaultBackColor);
    option.lineColor = ReadColorOptionNumber(QStringLiteral("linecolor"), kDefaultLineColor);
    option.titleColor = ReadColorOptionNumber(QStringLiteral("titlecolor"), kDefaultTitleColor);
    return option;
}
