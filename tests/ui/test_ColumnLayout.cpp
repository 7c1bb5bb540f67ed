// The widget-free layout rules of the column grid: plain headers, layout keys
// and values, hiding and showing a column.
#include "common/global.h"
#include "support/TempDir.h"
#include "common/SettingsStore.h"
#include "ui/ColumnLayout.h"

#include <QFile>

#include <gtest/gtest.h>

// StripTags drops everything from a '<' through the next '>', so nested tag pairs leave only the
// inner text. A lone '>' also cuts: "a>b" keeps only "b", so everything before the first '>' is
// dropped. A null string comes back null.
TEST(StripTags, RemovesTagPairsAndKeepsPlainText)
{
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {QStringLiteral("商品编码"), QStringLiteral("商品编码")},
        {QStringLiteral("<b>商品编码</b>"), QStringLiteral("商品编码")},
        {QStringLiteral("<font color=red><b>备注</b></font>"), QStringLiteral("备注")},
        {QStringLiteral("a>b"), QStringLiteral("b")},
        {QString(), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StripTags(c.in), c.out) << c.in.toStdString();
}

// The header is stripped of its tags before the key is built. The second header row is added after
// a '|' only when the row count is exactly 2 and that row differs from the first. "<b>数量</b>" with
// 2 rows and "件" gives "数量|件". With 1 or 3 rows, or with an equal second row, the key is the plain
// first row alone.
TEST(ColumnLayoutKey, AddsTheSecondHeaderRowOnlyWithTwoHeaderRowsThatDiffer)
{
    EXPECT_EQ(ColumnLayoutKey(QStringLiteral("<b>数量</b>"), 1, QStringLiteral("件")), QStringLiteral("数量"));
    EXPECT_EQ(ColumnLayoutKey(QStringLiteral("<b>数量</b>"), 2, QStringLiteral("件")), QStringLiteral("数量|件"));
    EXPECT_EQ(ColumnLayoutKey(QStringLiteral("数量"), 2, QStringLiteral("数量")), QStringLiteral("数量"));
    EXPECT_EQ(ColumnLayoutKey(QStringLiteral("数量"), 3, QStringLiteral("件")), QStringLiteral("数量"));
}

// A stored value is "flag,width". The column stays visible only when the flag is exactly "1". A
// width is taken only when it parses as a number greater than zero. Without a comma the flag is
// empty, which hides the column, and the whole text becomes the width: "1" hides the column with
// width 1. Both "2,80" and ",80" hide the column yet keep 80.
TEST(StoredLayout, FlagAndWidthRules)
{
    const struct {
        const char *value;
        bool visible;
        std::optional<int> width;
    } cases[] = {
        {"1,0", true, std::nullopt},     // a missing key reads as this
        {"1,90", true, 90},
        {"0,0", false, std::nullopt},
        {"1,abc", true, std::nullopt},   // width not a number: unchanged
        {"1", false, 1},                 // no comma: empty flag hides; "1" is the width text
        {",80", false, 80},
        {"2,80", false, 80},
        {"1,-5", true, std::nullopt},
    };
    for (const auto &c : cases) {
        // The first argument is the design visibility; every case here starts from a column that
        // the design shows.
        const StoredLayout s = ApplyStoredLayout(true, QString::fromLatin1(c.value));
        EXPECT_EQ(s.visible, c.visible) << c.value;
        EXPECT_EQ(s.width, c.width) << c.value;
    }
    // A column hidden by design stays hidden, and its stored width is ignored, even when the value
    // says "1,90".
    const StoredLayout designHidden = ApplyStoredLayout(false, QStringLiteral("1,90"));
    EXPECT_FALSE(designHidden.visible);
    EXPECT_FALSE(designHidden.width);
}

// Writing with an empty key stores the value under the key "12345". Reading with an empty key does
// not look there and returns the default "1,0", which is the value a missing key reads as.
TEST(LayoutIni, EmptyKeyIsWrittenAs12345AndNeverReadBack)
{
    TempDir dir;
    IniSettingsStore store(dir.path());
    // The arguments are the store, the INI file name, the section, the key, the value and the
    // folder, in that order.
    WriteLayoutValue(store, QStringLiteral("Halvanepos.ini"), QStringLiteral("S"), QString(), QStringLiteral("1,70"), dir.path());
    EXPECT_EQ(ReadIniString(QStringLiteral("Halvanepos.ini"), QStringLiteral("S"), QStringLiteral("12345"),
                            QString(), dir.path()),
              QStringLiteral("1,70"));
    EXPECT_EQ(ReadLayoutValue(store, QStringLiteral("Halvanepos.ini"), QStringLiteral("S"), QString(), dir.path()),
              QStringLiteral("1,0"));
}

// The folder passed in may lack its trailing separator, and a backslash counts as one when
// reading. An empty folder becomes "\\". FormatLayoutValue writes the flag as 1 or 0, then the
// width.
TEST(LayoutIni, FolderWithoutSeparatorGetsOneAndBackslashesCountAsSeparators)
{
    TempDir dir;
    IniSettingsStore store(dir.path());
    QString noSlash = dir.path();
    // This drops the last character of the temp path, its separator. The write must add a
    // separator back for x.ini to land inside the temp folder, which the next check proves.
    noSlash.chop(1);
    WriteLayoutValue(store, QStringLiteral("x.ini"), QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("0,0"), noSlash);
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("x.ini"))));
    // Reading through a backslash-ended path must reach the same file, so a backslash is accepted
    // as the separator.
    QString backslashed = noSlash + QLatin1Char('\\');
    EXPECT_EQ(ReadLayoutValue(store, QStringLiteral("x.ini"), QStringLiteral("S"), QStringLiteral("k"), backslashed),
              QStringLiteral("0,0"));
    EXPECT_EQ(LayoutFolder(QString()), QStringLiteral("\\"));
    EXPECT_EQ(FormatLayoutValue(true, 90), QStringLiteral("1,90"));
    EXPECT_EQ(FormatLayoutValue(false, 0), QStringLiteral("0,0"));
}

// Hiding sets the width to 0 and makes the column read-only. It remembers the previous width (90)
// and the previous read-only flag (false) so that showing can restore them. readOnlySetter is the
// value passed on for the column's read-only state.
TEST(ColumnVisibility, HideRemembersAndShowRestores)
{
    ColumnVisibility design{true, 90, false, 0, false};
    const VisibilityChange hidden = SetColumnVisible(design, false);
    EXPECT_EQ(hidden.state.width, 0);
    EXPECT_EQ(hidden.state.savedWidth, 90);
    EXPECT_FALSE(hidden.state.savedReadOnly);
    EXPECT_TRUE(hidden.state.readOnly);
    EXPECT_EQ(hidden.readOnlySetter, true);

    // Showing restores the remembered width and read-only flag. The memory is left in place, so a
    // later hide-and-show cycle still works.
    const VisibilityChange shown = SetColumnVisible(hidden.state, true);
    EXPECT_EQ(shown.state.width, 90);
    EXPECT_FALSE(shown.state.readOnly);
    EXPECT_EQ(shown.readOnlySetter, false);
    EXPECT_EQ(shown.state.savedWidth, 90); // not cleared

    // Hiding an already hidden column keeps the remembered values.
    const VisibilityChange again = SetColumnVisible(hidden.state, false);
    // A second hide does not overwrite the memory with the hidden state's width 0 and read-only
    // true.
    EXPECT_EQ(again.state.savedWidth, 90);
    EXPECT_FALSE(again.state.savedReadOnly);
}

// The column is shown with width 0 and nothing remembered (saved width 0), so it gets the fallback
// width 64. Its read-only flag stays true, while readOnlySetter reports false.
TEST(ColumnVisibility, ZeroWidthWithoutMemoryComesBackAt64AndWidthIsKept)
{
    const VisibilityChange zero = SetColumnVisible(ColumnVisibility{false, 0, true, 0, false}, true);
    EXPECT_EQ(zero.state.width, 64);
    EXPECT_TRUE(zero.state.readOnly); // no remembered state to restore
    EXPECT_FALSE(zero.readOnlySetter);
    // A nonzero width is left as it is when the column is shown again.
    const VisibilityChange kept = SetColumnVisible(ColumnVisibility{true, 120, false, 0, false}, true);
    EXPECT_EQ(kept.state.width, 120);
}
