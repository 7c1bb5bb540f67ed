// Widget-free layout rules of the column grid: plain header texts, the layout
// keys and values kept in the INI file and a column's hide/show state. The
// cursor rules are in AdvCGridNavigation.h.
#pragma once

#include <QString>

#include <optional>

class SettingsStore;

// The header text without its HTML-like tags.
QString StripTags(const QString &text);

// The INI key of a column: the plain header, or with two header rows and a
// second-row text that differs, plain header + "|" + that text.
QString ColumnLayoutKey(const QString &header, int fixedRows, const QString &secondRowText);

inline constexpr char kMissingLayoutValue[] = "1,0";
inline constexpr char kEmptyLayoutKey[] = "12345";

// The folder argument with a trailing separator ("" becomes "\").
QString LayoutFolder(const QString &folder);
// The stored value of `key`, "1,0" when missing. An empty key is looked up as
// it stands, so an entry written under "12345" is never read back.
QString ReadLayoutValue(const SettingsStore &settings, const QString &fileName, const QString &section, const QString &key,
                        const QString &folder);
// Writes `value`; an empty key is written as "12345". Throws IniWriteError.
void WriteLayoutValue(SettingsStore &settings, const QString &fileName, const QString &section, const QString &key,
                      const QString &value, const QString &folder);

QString FormatLayoutValue(bool visible, int width);

// What a stored value does to a column.
struct StoredLayout {
    bool visible = true;
    std::optional<int> width; // set only when the width text is an integer other than "0"
};
// A column hidden in the design stays hidden and the stored value is ignored.
StoredLayout ApplyStoredLayout(bool designVisible, const QString &value);

// The hide/show state of a column.
struct ColumnVisibility {
    bool visible = true;
    int width = 64;
    bool readOnly = false;
    int savedWidth = 0;
    bool savedReadOnly = false;
};
struct VisibilityChange {
    ColumnVisibility state;
    // When set, the column's ReadOnly setter runs with this value, so that
    // every cell of the column follows it.
    std::optional<bool> readOnlySetter;
};
VisibilityChange SetColumnVisible(ColumnVisibility state, bool visible);

inline constexpr int kShownColumnWidth = 64;
