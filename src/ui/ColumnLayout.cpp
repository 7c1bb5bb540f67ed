/*
 * Supports the column layout kept in the INI file. A column's key comes from its header text with
 * tags stripped, plus the second title row when that differs. The stored value is "flag,width".
 * The file also holds the rules for applying a stored value and for hiding or showing a column,
 * which saves the width and read-only state and restores them later.
 */
#include "ui/ColumnLayout.h"

#include "common/SettingsStore.h"
#include "common/global.h"


QString StripTags(const QString &text)
{
    QString plain = text;
    // First joins adjacent tags: "<b><i>Name</i></b>" becomes "<bi>Name</i/b>". The rest then
    // keeps only the text between the first '>' and the next '<', which here is "Name".
    while (plain.contains(QLatin1String("><")))
        plain.remove(QLatin1String("><"));
    // Text with no '>' is returned unchanged.
    const qsizetype close = plain.indexOf(QLatin1Char('>'));
    if (close >= 0) {
        plain = plain.mid(close + 1);
        const qsizetype open = plain.indexOf(QLatin1Char('<'));
        if (open >= 0)
            plain = plain.left(open);
    }
    return plain;
}

QString ColumnLayoutKey(const QString &header, int fixedRows, const QString &secondRowText)
{
    const QString plain = StripTags(header);
    // With two fixed rows, "Group" over "Title" gives the key "Group|Title"; when both rows read
    // the same, the key is that text alone.
    if (fixedRows == 2 && plain != secondRowText)
        return plain + QLatin1Char('|') + secondRowText;
    return plain;
}

QString LayoutFolder(const QString &folder)
{
    // Adds a trailing separator when there is none, so "cfg" becomes "cfg\".
    if (folder.endsWith(QLatin1Char('\\')) || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('\\');
}

namespace {

// The INI layer takes "/" as the separator; "\" is accepted like "/" so that
// folders written the old way still work.
QString iniFolder(const QString &folder)
{
    QString f = LayoutFolder(folder);
    f.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return f;
}

} // namespace

QString ReadLayoutValue(const SettingsStore &settings, const QString &fileName, const QString &section, const QString &key,
                        const QString &folder)
{
    return settings.read(fileName, section, key, QString::fromLatin1(kMissingLayoutValue), iniFolder(folder));
}

void WriteLayoutValue(SettingsStore &settings, const QString &fileName, const QString &section, const QString &key,
                      const QString &value, const QString &folder)
{
    // An empty key is written under kEmptyLayoutKey instead.
    const QString writtenKey = key.isEmpty() ? QString::fromLatin1(kEmptyLayoutKey) : key;
    settings.write(fileName, section, writtenKey, value, iniFolder(folder));
}

QString FormatLayoutValue(bool visible, int width)
{
    // A visible column 80 pixels wide is written as "1,80".
    return (visible ? QStringLiteral("1,") : QStringLiteral("0,")) + QString::number(width);
}

StoredLayout ApplyStoredLayout(bool designVisible, const QString &value)
{
    StoredLayout out;
    // A column hidden in the design stays hidden whatever the file says, and its width is left at
    // the default.
    if (!designVisible) {
        out.visible = false;
        return out;
    }
    const qsizetype comma = value.indexOf(QLatin1Char(','));
    const QString flag = comma >= 0 ? value.left(comma) : QString();
    // "1,80" gives visible and width 80. A value without a comma, such as "80", is read entirely
    // as a width with an empty flag, so the column becomes hidden.
    const QString widthText = comma >= 0 ? value.mid(comma + 1) : value;
    out.visible = flag == QLatin1String("1");
    // A width of 0, a non-integer or a width that is not positive leaves the default width.
    if (IsInteger(widthText) && widthText != QLatin1String("0")) {
        bool ok = false;
        const int width = widthText.trimmed().toInt(&ok);
        if (ok && width > 0)
            out.width = width;
    }
    return out;
}

VisibilityChange SetColumnVisible(ColumnVisibility s, bool visible)
{
    VisibilityChange change;
    s.visible = visible;
    if (visible) {
        // Showing restores the width and read-only state saved when the column was hidden; a
        // zero-width column with nothing saved gets kShownColumnWidth.
        if (s.savedWidth > 0) {
            s.width = s.savedWidth;
            s.readOnly = s.savedReadOnly;
            change.readOnlySetter = s.savedReadOnly;
        } else if (s.width == 0) {
            s.width = kShownColumnWidth;
        }
    } else {
        // Only a positive width is saved, so hiding an already hidden column keeps the earlier
        // saved width instead of overwriting it with 0.
        if (s.width > 0) {
            s.savedWidth = s.width;
            s.savedReadOnly = s.readOnly;
        }
        s.width = 0;
        s.readOnly = true;
        change.readOnlySetter = true;
    }
    change.state = s;
    return change;
}
