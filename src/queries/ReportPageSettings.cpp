/*
 * Reads and writes a report's page layout as three keys of one INI section: the paper as a
 * QPageSize key, the orientation as a word, and the margins in millimetres as four comma-separated
 * numbers. Loading starts from DefaultReportPageLayout and replaces only the parts whose value is
 * present and readable, so a partly missing or hand-edited section still gives a usable layout.
 * Saving writes all three keys and reports whether the file could be written.
 */
#include "queries/ReportPageSettings.h"

#include "common/IniFile.h"
#include "queries/GridReport.h"

#include <QStringList>

#include <optional>

namespace {

const QString kPaperKey = QStringLiteral("Paper");
const QString kOrientationKey = QStringLiteral("Orientation");
const QString kMarginsKey = QStringLiteral("MarginsMm");
const QString kLandscape = QStringLiteral("landscape");
const QString kPortrait = QStringLiteral("portrait");

// "left,top,right,bottom" in millimetres; nullopt unless four numbers from 0
// to 100.
std::optional<QMarginsF> marginsOf(const QString &text)
{
    // Example: "10, 15,10,15" splits into four parts that trim to 10, 15, 10 and 15 and give those
    // margins; "10,15,10" has three parts and gives nullopt, as does a part of 120 or "abc".
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return std::nullopt;
    double values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].trimmed().toDouble(&ok);
        if (!ok || values[i] < 0 || values[i] > 100)
            return std::nullopt;
    }
    return QMarginsF(values[0], values[1], values[2], values[3]);
}

// The paper of a key as QPageSize::key gives it; nullopt for an unknown one.
std::optional<QPageSize::PageSizeId> paperOfKey(const QString &key)
{
    // Linear search over every page size id, with Custom skipped so a stored key never yields it;
    // the first id whose key matches wins.
    for (int id = 0; id <= int(QPageSize::LastPageSize); ++id)
        if (id != int(QPageSize::Custom) && QPageSize::key(QPageSize::PageSizeId(id)) == key)
            return QPageSize::PageSizeId(id);
    return std::nullopt;
}

// Writes left, top, right, bottom joined by commas, the form marginsOf reads back.
QString textOfMargins(const QMarginsF &margins)
{
    return QStringList{QString::number(margins.left()), QString::number(margins.top()),
                       QString::number(margins.right()), QString::number(margins.bottom())}
        .join(QLatin1Char(','));
}

} // namespace

QString ReportPageSection(SettingsQuery::Form form, int kind)
{
    // E.g. the bill search form's kind 2 gives "report_page_search_2"; every other form shares the
    // word "browse", so those sections differ only by kind.
    return QStringLiteral("report_page_%1_%2")
        .arg(form == SettingsQuery::Form::BillSearch ? QStringLiteral("search") : QStringLiteral("browse"))
        .arg(kind);
}

QPageLayout LoadReportPageLayout(const QString &iniPath, const QString &section)
{
    QPageLayout layout = DefaultReportPageLayout();
    const IniFile ini(iniPath);
    // The paper is set before the margins, so the margins are checked against the page size in
    // force.
    if (const auto key = ini.value(section, kPaperKey))
        if (const auto paper = paperOfKey(key->trimmed()))
            layout.setPageSize(QPageSize(*paper));
    if (const auto orientation = ini.value(section, kOrientationKey))
        layout.setOrientation(orientation->trimmed() == kLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (const auto text = ini.value(section, kMarginsKey))
        if (const auto margins = marginsOf(*text))
            layout.setMargins(*margins); // refused when they leave no room: the default stays
    return layout;
}

bool SaveReportPageLayout(const QString &iniPath, const QString &section, const QPageLayout &layout)
{
    IniFile ini(iniPath);
    ini.setValue(section, kPaperKey, QPageSize::key(layout.pageSize().id()));
    ini.setValue(section, kOrientationKey,
                 layout.orientation() == QPageLayout::Landscape ? kLandscape : kPortrait);
    // Margins are taken in millimetres whatever unit the layout holds, the unit marginsOf assumes
    // on loading.
    ini.setValue(section, kMarginsKey, textOfMargins(layout.margins(QPageLayout::Millimeter)));
    return ini.save();
}
