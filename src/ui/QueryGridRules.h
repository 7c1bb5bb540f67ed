// Widget-free rules of the query grid: the sort-marker click cycle and the
// sort texts built from the marked columns, the record-count footer, and the
// column layout values kept in the INI file.
#pragma once

class SettingsStore;

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// ---- Sorting ---------------------------------------------------------------

enum class SortMarker { None, Down, Up };

// A sort-marked column; a list of them is kept in marking order.
struct SortMark {
    int column = 0;
    SortMarker marker = SortMarker::None;
    friend bool operator==(const SortMark &, const SortMark &) = default;
};
using SortMarks = std::vector<SortMark>;

// A click on the title of `column`: none -> down -> up -> down, the other
// markers cleared. With Ctrl held the other markers stay and up goes back to
// none (the column then leaves the marking order).
SortMarks ClickSortTitle(const SortMarks &marks, int column, bool ctrl);

struct SortColumn {
    QString fieldName;
    SortMarker marker = SortMarker::None;
};

// The three texts of a sort, from the marked columns in marking order:
// fields "a;b", descending fields "b", sort text "a ASC,b DESC".
struct SortTexts {
    QString fieldList;
    QString descendingList;
    QString sortText;
};
// None when no column is marked (the sort is then left alone).
std::optional<SortTexts> BuildSortTexts(const std::vector<SortColumn> &markedInOrder);

inline constexpr char kCustomIndexName[] = "customindex";

// ---- Count footer ----------------------------------------------------------

enum class FooterKind { None, StaticText, Other };

struct FooterCell {
    FooterKind kind = FooterKind::None;
    QString value;
    friend bool operator==(const FooterCell &, const FooterCell &) = default;
};

struct FooterColumn {
    bool visible = true;
    FooterCell footer;
};

// "合计:" + count + "条".
QString CountFooterText(std::int64_t rowCount);
// The footers after a count update: static texts holding "合计" cleared, then
// the first visible column gets the count when its footer is none or static
// text; a footer of another kind keeps its own and no other column is tried.
std::vector<FooterCell> UpdateCountFooters(const std::vector<FooterColumn> &columns, std::int64_t rowCount);

// ---- Layout in the INI file --------------------------------------------------

inline constexpr char kMissingGridLayout[] = "1,0";

// What a stored value does to a column.
struct GridColumnLayout {
    bool visible = true;
    std::optional<int> width; // set only for a positive integer width
    friend bool operator==(const GridColumnLayout &, const GridColumnLayout &) = default;
};

// "flag,width": visible exactly when the flag is "1"; the width is taken when
// it is an integer above 0. A value without a comma is all width text.
GridColumnLayout ParseGridLayout(const QString &value);
// "1,85" for a visible, "0,85" for a hidden 85-pixel column.
QString FormatGridLayout(bool visible, int width);

// The folder argument with a trailing separator ("" becomes "\", which the
// INI layer reads as the host executable's folder).
QString GridLayoutFolder(const QString &folder);
// The stored value under the column's field name; "1,0" when missing.
QString ReadGridLayout(const SettingsStore &settings, const QString &fileName, const QString &section,
                       const QString &fieldName, const QString &folder);
// Throws IniWriteError when the file cannot be written.
void WriteGridLayout(SettingsStore &settings, const QString &fileName, const QString &section,
                     const QString &fieldName, const QString &value, const QString &folder);
