/*
 * Implements the query grid's rules that need no widgets: the sort-marker click cycle, the three
 * sort texts built from the marked columns, the record-count footer, and the "flag,width" column
 * layout values. ClickSortTitle and BuildSortTexts work on plain lists kept in marking order, so
 * the marks one returns give the order in which the other takes the columns' field names. Reading
 * and writing the layout go straight through to ReadLayoutValue and WriteLayoutValue.
 */
#include "ui/QueryGridRules.h"

#include "ui/ColumnLayout.h"

#include "common/global.h"

#include <QStringList>

#include <algorithm>
#include <limits>

namespace {

SortMarker markerOf(const SortMarks &marks, int column)
{
    // Only the first mark for the column counts; a column with no mark is treated as None.
    const auto it = std::find_if(marks.cbegin(), marks.cend(), [column](const SortMark &m) { return m.column == column; });
    return it == marks.cend() ? SortMarker::None : it->marker;
}

SortMarker nextMarker(SortMarker current, bool ctrl)
{
    // A plain click never reaches None again, so the column stays marked. Only Ctrl on an Up
    // marker clears it.
    switch (current) {
    case SortMarker::None: return SortMarker::Down;
    case SortMarker::Down: return SortMarker::Up;
    case SortMarker::Up: return ctrl ? SortMarker::None : SortMarker::Down;
    }
    // Reached only for a value outside the three enumerators.
    return SortMarker::None;
}

} // namespace

SortMarks ClickSortTitle(const SortMarks &marks, int column, bool ctrl)
{
    const SortMarker next = nextMarker(markerOf(marks, column), ctrl);
    // Without Ctrl, every other mark is dropped. Example: {(2,Down),(5,Up)} with a click on 5
    // gives Up→Down, so the result is {(5,Down)}.
    if (!ctrl)
        return {SortMark{column, next}};
    SortMarks result;
    bool seen = false;
    // With Ctrl, the other marks keep their order and the clicked column keeps its place. Example:
    // {(2,Down),(5,Up)} with a Ctrl click on 5 gives Up→None, so the result is {(2,Down)}.
    for (const SortMark &m : marks) {
        if (m.column != column) {
            result.push_back(m);
            continue;
        }
        seen = true;
        if (next != SortMarker::None)
            result.push_back({column, next});
    }
    // An unmarked column always has next = Down (None→Down), so it joins at the end and marking
    // order follows click order.
    if (!seen)
        result.push_back({column, next});
    return result;
}

std::optional<SortTexts> BuildSortTexts(const std::vector<SortColumn> &markedInOrder)
{
    QStringList fields;
    QStringList descending;
    QStringList sortParts;
    // Only Up counts as ascending. Example: a Up and b Down give "a;b", "b" and "a ASC,b DESC".
    for (const SortColumn &c : markedInOrder) {
        if (c.marker == SortMarker::None)
            continue;
        const bool ascending = c.marker == SortMarker::Up;
        fields.append(c.fieldName);
        if (!ascending)
            descending.append(c.fieldName);
        sortParts.append(c.fieldName + (ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC")));
    }
    // All markers None, or an empty list, gives no texts at all rather than empty strings.
    if (fields.isEmpty())
        return std::nullopt;
    return SortTexts{fields.join(QLatin1Char(';')), descending.join(QLatin1Char(';')), sortParts.join(QLatin1Char(','))};
}

QString CountFooterText(std::int64_t rowCount)
{
    return QStringLiteral("合计:") + QString::number(rowCount) + QStringLiteral("条");
}

std::vector<FooterCell> UpdateCountFooters(const std::vector<FooterColumn> &columns, std::int64_t rowCount)
{
    std::vector<FooterCell> footers;
    footers.reserve(columns.size());
    for (const FooterColumn &c : columns) {
        FooterCell cell = c.footer;
        // Any static footer holding the count word, as CountFooterText writes it, is cleared
        // first. After the update, at most the first visible column shows a count.
        if (cell.kind == FooterKind::StaticText && cell.value.contains(QStringLiteral("合计")))
            cell.value.clear();
        footers.push_back(cell);
    }
    const auto firstVisible = std::find_if(columns.cbegin(), columns.cend(), [](const FooterColumn &c) { return c.visible; });
    // With no visible column, the footers come back cleared and without a count.
    if (firstVisible == columns.cend())
        return footers;
    FooterCell &cell = footers[std::size_t(firstVisible - columns.cbegin())];
    // A footer of kind Other keeps its value, and no later column gets the count instead.
    if (cell.kind == FooterKind::None || cell.kind == FooterKind::StaticText)
        cell = {FooterKind::StaticText, CountFooterText(rowCount)};
    return footers;
}

GridColumnLayout ParseGridLayout(const QString &value)
{
    // The value is split at its first comma. Examples: "1,85" is visible with width 85; "85" has
    // an empty flag, so it is hidden with width 85; "1,0" is visible with no width.
    const qsizetype comma = value.indexOf(QLatin1Char(','));
    const QString flag = comma >= 0 ? value.left(comma) : QString();
    const QString widthText = comma >= 0 ? value.mid(comma + 1) : value;
    GridColumnLayout layout;
    layout.visible = flag == QLatin1String("1");
    if (IsInteger(widthText)) {
        // IsInteger allows 64-bit values and signs; only a width a column can
        // take is used ("0", like a negative width, leaves the width alone).
        const qint64 width = widthText.trimmed().toLongLong();
        if (width > 0 && width <= std::numeric_limits<int>::max())
            layout.width = int(width);
    }
    return layout;
}

QString FormatGridLayout(bool visible, int width)
{
    // The width is written unchecked; a width of 0 or below would read back with no width.
    return (visible ? QStringLiteral("1,") : QStringLiteral("0,")) + QString::number(width);
}

QString GridLayoutFolder(const QString &folder)
{
    // Same folder rule as the column grid's layout.
    return LayoutFolder(folder);
}

QString ReadGridLayout(const SettingsStore &settings, const QString &fileName, const QString &section,
                       const QString &fieldName, const QString &folder)
{
    // The same entries as the column grid's layout, keyed by field name.
    return ReadLayoutValue(settings, fileName, section, fieldName, folder);
}

void WriteGridLayout(SettingsStore &settings, const QString &fileName, const QString &section,
                     const QString &fieldName, const QString &value, const QString &folder)
{
    WriteLayoutValue(settings, fileName, section, fieldName, value, folder);
}
