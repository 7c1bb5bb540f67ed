// Query-grid rules: sort-marker clicks and sort texts, the count footer, and
// the column layout values in the INI file.
#include "ui/QueryGridRules.h"

#include "common/SettingsStore.h"
#include "common/global.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>

namespace {

struct Click {
    int column;
    bool ctrl;
};

// Applies the clicks in order, starting from no marks, with each click computing new marks from
// the previous ones.
SortMarks clickAll(const std::vector<Click> &clicks)
{
    SortMarks marks;
    for (const Click &c : clicks)
        marks = ClickSortTitle(marks, c.column, c.ctrl);
    return marks;
}

constexpr SortMarker D = SortMarker::Down;
constexpr SortMarker U = SortMarker::Up;

} // namespace

TEST(SortMarkers, ClickCycle)
{
    struct Case {
        const char *name;
        std::vector<Click> clicks;
        SortMarks expected;
    };
    // A plain click cycles its column Down, Up, Down and drops every other mark; a Ctrl click
    // cycles Down, Up, none on its column, keeps the rest and appends a new mark at the end, so
    // marks stay in the order they were first set.
    const Case cases[] = {
        {"first click sorts down", {{1, false}}, {{1, D}}},
        {"second click up", {{1, false}, {1, false}}, {{1, U}}},
        {"third click down again", {{1, false}, {1, false}, {1, false}}, {{1, D}}},
        {"another title clears the others", {{1, false}, {1, false}, {2, false}}, {{2, D}}},
        {"ctrl keeps the others in marking order", {{1, false}, {2, true}, {2, true}}, {{1, D}, {2, U}}},
        {"ctrl turns up into none", {{1, false}, {2, true}, {2, true}, {2, true}}, {{1, D}}},
        {"ctrl on the first marked column", {{1, false}, {2, true}, {1, true}}, {{1, U}, {2, D}}},
        {"ctrl on an unmarked grid", {{3, true}}, {{3, D}}},
        {"plain click after ctrl keeps only that column", {{1, false}, {2, true}, {2, true}, {2, false}}, {{2, D}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(clickAll(c.clicks), c.expected) << c.name;
}

TEST(SortMarkers, SortTextsInMarkingOrder)
{
    struct Case {
        std::vector<SortColumn> marked;
        QString fields;
        QString descending;
        QString sortText;
    };
    // fieldList and descendingList join names with ";" and sortText joins "name ASC|DESC" with
    // ","; all keep marking order, and descendingList holds only the Down columns.
    const Case cases[] = {
        {{{QStringLiteral("a"), U}, {QStringLiteral("b"), D}}, QStringLiteral("a;b"), QStringLiteral("b"), QStringLiteral("a ASC,b DESC")},
        {{{QStringLiteral("b"), D}, {QStringLiteral("a"), U}}, QStringLiteral("b;a"), QStringLiteral("b"), QStringLiteral("b DESC,a ASC")},
        {{{QStringLiteral("f_dcbm"), U}}, QStringLiteral("f_dcbm"), QString(), QStringLiteral("f_dcbm ASC")},
        {{{QStringLiteral("a"), D}, {QStringLiteral("b"), D}}, QStringLiteral("a;b"), QStringLiteral("a;b"), QStringLiteral("a DESC,b DESC")},
    };
    for (const Case &c : cases) {
        const std::optional<SortTexts> t = BuildSortTexts(c.marked);
        ASSERT_TRUE(t.has_value());
        EXPECT_EQ(t->fieldList, c.fields);
        EXPECT_EQ(t->descendingList, c.descending);
        EXPECT_EQ(t->sortText, c.sortText);
    }
    // No marks, or only None marks, give no texts at all rather than empty strings.
    EXPECT_FALSE(BuildSortTexts({}).has_value());
    EXPECT_FALSE(BuildSortTexts({{QStringLiteral("a"), SortMarker::None}}).has_value());
}

TEST(CountFooter, Text)
{
    EXPECT_EQ(CountFooterText(25), QStringLiteral("合计:25条"));
    // Zero rows still get a count.
    EXPECT_EQ(CountFooterText(0), QStringLiteral("合计:0条"));
}

TEST(CountFooter, GoesToTheFirstVisibleColumn)
{
    const FooterCell none;
    const FooterCell staleCount{FooterKind::StaticText, QStringLiteral("合计:3条")};
    const FooterCell note{FooterKind::StaticText, QStringLiteral("备注")};
    const FooterCell sum{FooterKind::Other, QStringLiteral("1234.5")};
    const auto count = [](std::int64_t n) { return FooterCell{FooterKind::StaticText, CountFooterText(n)}; };
    const FooterCell cleared{FooterKind::StaticText, QString()};

    struct Case {
        const char *name;
        std::vector<FooterColumn> columns;
        std::int64_t rows;
        std::vector<FooterCell> expected;
    };
    // The count goes to the first visible column when its footer is empty or static text; a footer
    // of another kind, such as a sum, is kept and no count is written anywhere. A footer holding
    // an earlier count is cleared to empty static text wherever the new count does not go, while
    // other notes stay.
    const Case cases[] = {
        {"empty footers", {{true, none}, {true, none}}, 25, {count(25), none}},
        {"no rows", {{true, none}, {true, none}}, 0, {count(0), none}},
        {"hidden first column", {{false, staleCount}, {true, none}}, 7, {cleared, count(7)}},
        {"static text is replaced", {{true, note}, {true, note}}, 2, {count(2), note}},
        {"a sum keeps its value, no count", {{true, sum}, {true, staleCount}}, 4, {sum, cleared}},
        {"no visible column", {{false, staleCount}}, 4, {cleared}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UpdateCountFooters(c.columns, c.rows), c.expected) << c.name;
}

TEST(GridLayout, ParseStoredValue)
{
    struct Case {
        QString value;
        GridColumnLayout expected;
    };
    // The part before the comma means visible only when it is exactly "1"; the width after it must
    // be a positive integer that fits, with leading blanks allowed, or else it is absent. Without
    // a comma the whole text is the width and the column is hidden.
    const Case cases[] = {
        {QStringLiteral("1,0"), {true, std::nullopt}},   // what a missing key reads as
        {QStringLiteral("0,120"), {false, 120}},         // hidden, keeps its width
        {QStringLiteral("1"), {false, 1}},               // no comma: all width text
        {QStringLiteral("1,abc"), {true, std::nullopt}},
        {QStringLiteral("1,85"), {true, 85}},
        {QStringLiteral("0,0"), {false, std::nullopt}},
        {QStringLiteral("1, 85"), {true, 85}},           // leading blanks are an integer
        {QStringLiteral("1,85 "), {true, std::nullopt}}, // a trailing blank is not
        {QStringLiteral("1,-5"), {true, std::nullopt}},
        {QStringLiteral("1,99999999999"), {true, std::nullopt}},
        {QStringLiteral("yes,85"), {false, 85}},
        {QStringLiteral(",85"), {false, 85}},
        {QString(), {false, std::nullopt}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParseGridLayout(c.value), c.expected) << c.value.toStdString();
}

TEST(GridLayout, FormatAndFolder)
{
    EXPECT_EQ(FormatGridLayout(true, 85), QStringLiteral("1,85"));
    EXPECT_EQ(FormatGridLayout(false, 85), QStringLiteral("0,85"));
    EXPECT_EQ(ParseGridLayout(FormatGridLayout(false, 85)), (GridColumnLayout{false, 85}));
    // The folder always ends with a separator: "\\" is appended unless it already ends with "\\"
    // or "/", so an empty folder becomes just "\\".
    EXPECT_EQ(GridLayoutFolder(QString()), QStringLiteral("\\"));
    EXPECT_EQ(GridLayoutFolder(QStringLiteral("C:\\pos")), QStringLiteral("C:\\pos\\"));
    EXPECT_EQ(GridLayoutFolder(QStringLiteral("C:\\pos\\")), QStringLiteral("C:\\pos\\"));
    EXPECT_EQ(GridLayoutFolder(QStringLiteral("/opt/pos/")), QStringLiteral("/opt/pos/"));
}

TEST(GridLayout, ReadsAndWritesTheIniFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path(); // without a trailing separator
    const QString file = QString::fromLatin1(kIniFileName);
    const QString section = QStringLiteral("GBackSetFthsp");
    QTemporaryDir home; // the store's own folder, which the explicit folder overrides
    IniSettingsStore store(home.path());
    // A key that was never written reads as "1,0", which ParseGridLayout takes as visible with no
    // width.
    EXPECT_EQ(ReadGridLayout(store, file, section, QStringLiteral("f_spmc"), folder), QStringLiteral("1,0"));

    WriteGridLayout(store, file, section, QStringLiteral("f_spmc"), FormatGridLayout(false, 120), folder);
    EXPECT_EQ(ReadGridLayout(store, file, section, QStringLiteral("f_spmc"), folder), QStringLiteral("0,120"));
    // Values are kept per section and key, so another key, or a section whose name differs by a
    // few letters, still reads the default.
    EXPECT_EQ(ReadGridLayout(store, file, section, QStringLiteral("f_spbm"), folder), QStringLiteral("1,0"));
    EXPECT_EQ(ReadGridLayout(store, file, QStringLiteral("GBackSetthsp"), QStringLiteral("f_spmc"), folder), QStringLiteral("1,0"));
}
