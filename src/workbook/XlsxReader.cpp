/*
 * Reads the active worksheet of an .xlsx package as text. ReadXlsx follows the package's root
 * relationships to the workbook part. That part's sheet list and its own relationships name the
 * active sheet, the shared strings and the styles. Shared strings and per-format date flags are
 * read whole with QXmlStreamReader. The sheet part is then streamed through ScanSheetCells, each
 * cell turned into text by CellText and stored in a SheetCells grid. Each step returns nullopt as
 * soon as one fails.
 */
#include "workbook/XlsxReader.h"

#include "workbook/WorkbookCells.h"
#include "workbook/WorkbookZip.h"
#include "workbook/XlsxSheetScanner.h"

#include <QDir>
#include <QSet>
#include <QXmlStreamReader>

namespace {

struct Relationship {
    QString type;
    QString target;  // the part name, resolved against the source part
};

struct Styles {
    // The index is the position of the xf inside cellXfs; CellText looks it up with value(), so an
    // s past the end reads as not a date.
    QList<bool> xfIsDate;  // per cell format (the s attribute of a cell)
};

// The folder of a part name ("xl/workbook.xml" -> "xl").
QString PartFolder(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    // A part with no folder, such as the empty name used for the package root, gives an empty
    // folder.
    return slash < 0 ? QString() : part.left(slash);
}

// A relationship target is either absolute within the package ("/xl/...",
// as openpyxl writes it) or relative to the folder of its source part.
QString ResolveTarget(const QString &folder, QString target)
{
    // Backslash separators become slashes so that QDir::cleanPath can fold the path.
    target.replace(u'\\', u'/');
    const QString joined = target.startsWith(u'/') ? target : folder + u'/' + target;
    // Dot segments are folded and leading slashes stripped, since package entry names have none:
    // folder "xl/worksheets" with "../sharedStrings.xml" gives "xl/sharedStrings.xml".
    QString clean = QDir::cleanPath(joined);
    while (clean.startsWith(u'/')) clean.remove(0, 1);
    return clean;
}

// The relationships of `part` by id; an absent relationships part is an empty map.
std::optional<QHash<QString, Relationship>> ReadRelationships(const WorkbookZip &zip, const QString &part,
                                                              QString *error)
{
    QHash<QString, Relationship> rels;
    const QString folder = PartFolder(part);
    // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels"; the empty root part gives
    // "_rels/.rels".
    const QString relsName = (folder.isEmpty() ? QString() : folder + u'/') + QStringLiteral("_rels/") +
                             part.mid(folder.isEmpty() ? 0 : folder.size() + 1) + QStringLiteral(".rels");
    if (!zip.contains(relsName)) return rels;
    const auto bytes = zip.read(relsName, error);
    if (!bytes) return std::nullopt;
    QXmlStreamReader xml(*bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != u"Relationship") continue;
        const auto attrs = xml.attributes();
        // External targets are links outside the package and are left out; on a repeated Id the
        // later entry replaces the earlier one.
        if (attrs.value(QLatin1String("TargetMode")) != u"External")
            rels.insert(attrs.value(QLatin1String("Id")).toString(),
                        {attrs.value(QLatin1String("Type")).toString(), ResolveTarget(folder, attrs.value(QLatin1String("Target")).toString())});
    }
    if (!CheckXml(xml, relsName, error)) return std::nullopt;
    return rels;
}

// The first relationship met whose type ends with the suffix, or empty; QHash order is
// unspecified, so with several matches any one may be returned.
QString FindTarget(const QHash<QString, Relationship> &rels, QStringView typeSuffix)
{
    for (const Relationship &r : rels)
        if (r.type.endsWith(typeSuffix)) return r.target;
    return QString();
}

// Whether a number format shows a date. Built-in formats by id (including the
// Chinese, Japanese and Korean date formats); custom formats by their code.
bool IsDateFormat(int id, const QString &code)
{
    static const QSet<int> builtinDates = {14, 15, 16, 17, 22, 27, 28, 29, 30, 31, 36, 50, 51, 52, 53, 54, 57, 58};
    // With no custom code for the id, only the built-in list decides.
    if (code.isEmpty()) return builtinDates.contains(id);
    if (code.contains(QLatin1String("[$-F800]"), Qt::CaseInsensitive)) return true;  // the system's long date
    QString plain;
    bool quoted = false;
    int bracket = 0;
    // Quoted literals and bracketed parts (colours, elapsed-time and locale tags) are dropped, so
    // their letters never count: "[$-409]mmm yyyy" leaves "mmm yyyy", while 0.00"d" leaves "0.00".
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar ch = code[i];
        if (quoted) {
            quoted = ch != u'"';
        } else if (ch == u'"') {
            quoted = true;
        } else if (ch == u'[') {
            ++bracket;
        } else if (ch == u']') {
            // A stray ']' cannot push the depth below zero.
            bracket = std::max(0, bracket - 1);
        } else if (bracket == 0) {
            if (ch == u'\\' || ch == u'_' || ch == u'*') ++i;  // an escaped or a padding character
            else if (ch == u';') break;                          // only the first section counts
            else plain += ch.toLower();
        }
    }
    // Only a year or day letter marks a date, so "mm:ss" or "h:mm" stays a number.
    return plain.contains(u'y') || plain.contains(u'd');
}

std::optional<Styles> ReadStyles(const WorkbookZip &zip, const QString &part, QString *error)
{
    Styles styles;
    // Without a styles part the list is empty and every cell reads as not a date.
    if (part.isEmpty() || !zip.contains(part)) return styles;
    const auto bytes = zip.read(part, error);
    if (!bytes) return std::nullopt;
    QHash<int, QString> codes;
    QXmlStreamReader xml(*bytes);
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto attrs = xml.attributes();
            // Custom codes are collected as they are met, so an xf sees only the numFmt elements
            // read before it.
            if (xml.name() == u"numFmt")
                codes.insert(attrs.value(QLatin1String("numFmtId")).toInt(), attrs.value(QLatin1String("formatCode")).toString());
            else if (xml.name() == u"cellXfs")
                inCellXfs = true;
            else if (inCellXfs && xml.name() == u"xf") {
                const int id = attrs.value(QLatin1String("numFmtId")).toInt();
                styles.xfIsDate.append(IsDateFormat(id, codes.value(id)));
            }
        } else if (xml.isEndElement() && xml.name() == u"cellXfs") {
            inCellXfs = false;
        }
    }
    if (!CheckXml(xml, part, error)) return std::nullopt;
    return styles;
}

// The text of a string item (<si>, <is>): its text runs, without the
// phonetic guides of East Asian text.
QString ReadStringItem(QXmlStreamReader &xml)
{
    QString text;
    while (xml.readNextStartElement()) {
        // A run's text is found by recursing into the run; phonetic guides and run properties are
        // skipped whole.
        if (xml.name() == u"t") text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (xml.name() == u"r") text += ReadStringItem(xml);
        else xml.skipCurrentElement();
    }
    return text;
}

std::optional<QStringList> ReadSharedStrings(const WorkbookZip &zip, const QString &part, QString *error)
{
    QStringList strings;
    if (part.isEmpty() || !zip.contains(part)) return strings;
    const auto bytes = zip.read(part, error);
    if (!bytes) return std::nullopt;
    QXmlStreamReader xml(*bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        // Items are appended in document order, so a cell's shared-string index is the list
        // position.
        if (xml.isStartElement() && xml.name() == u"si") strings.append(ReadStringItem(xml));
    }
    if (!CheckXml(xml, part, error)) return std::nullopt;
    return strings;
}

struct WorkbookInfo {
    QString sheetName;
    QString sheetPart;
    QString sharedStringsPart;
    QString stylesPart;
    bool date1904 = false;
};

std::optional<WorkbookInfo> ReadWorkbookPart(const WorkbookZip &zip, QString *error)
{
    const auto rootRels = ReadRelationships(zip, QString(), error);
    if (!rootRels) return std::nullopt;
    QString workbookPart = FindTarget(*rootRels, u"/officeDocument");
    // A root relationships part without an officeDocument entry falls back to the usual name.
    if (workbookPart.isEmpty()) workbookPart = QStringLiteral("xl/workbook.xml");
    if (!zip.contains(workbookPart)) {
        SetError(error, QStringLiteral("文件不是 Excel 工作簿（缺少 %1）").arg(workbookPart));
        return std::nullopt;
    }
    const auto rels = ReadRelationships(zip, workbookPart, error);
    if (!rels) return std::nullopt;
    const auto bytes = zip.read(workbookPart, error);
    if (!bytes) return std::nullopt;

    WorkbookInfo info;
    QList<std::pair<QString, QString>> sheets;  // name, relationship id
    // Stays -1 until a workbookView is seen; only the first one is taken.
    int activeTab = -1;
    QXmlStreamReader xml(*bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        const auto attrs = xml.attributes();
        if (xml.name() == u"workbookPr") {
            const auto v = attrs.value(QLatin1String("date1904"));
            info.date1904 = v == u"1" || v == u"true";
        } else if (xml.name() == u"workbookView" && activeTab < 0) {
            // A view without the attribute means the first tab.
            activeTab = attrs.hasAttribute(QLatin1String("activeTab")) ? attrs.value(QLatin1String("activeTab")).toInt() : 0;
        } else if (xml.name() == u"sheet") {
            QString id;
            for (const QXmlStreamAttribute &a : attrs)
                if (a.name() == u"id" && a.namespaceUri().contains(u"relationships")) id = a.value().toString();
            sheets.append({attrs.value(QLatin1String("name")).toString(), id});
        }
    }
    if (!CheckXml(xml, workbookPart, error)) return std::nullopt;
    if (sheets.isEmpty()) {
        SetError(error, QStringLiteral("工作簿中没有工作表"));
        return std::nullopt;
    }
    // An out-of-range tab falls back to the first sheet: with three sheets and activeTab 5, sheet
    // 0 is read.
    const auto &[name, id] = sheets.value(activeTab >= 0 && activeTab < sheets.size() ? activeTab : 0);
    info.sheetName = name;
    // An id with no relationship gives an empty target, which the check below reports.
    info.sheetPart = rels->value(id).target;
    if (info.sheetPart.isEmpty() || !zip.contains(info.sheetPart)) {
        SetError(error, QStringLiteral("找不到工作表“%1”的内容").arg(name));
        return std::nullopt;
    }
    // Missing entries stay empty; the readers treat an empty part as absent and return empty
    // results.
    info.sharedStringsPart = FindTarget(*rels, u"/sharedStrings");
    info.stylesPart = FindTarget(*rels, u"/styles");
    return info;
}

// A whole number of up to 15 digits without sign, leading zero or blanks:
// written as a spreadsheet shows it, it is its own text.
bool IsPlainWholeNumber(const QString &value)
{
    // "12" passes; "007", "-3", "1.0" and any 16-digit value do not.
    if (value.isEmpty() || value.size() > 15 || (value.size() > 1 && value.front() == u'0'))
        return false;
    for (const QChar c : value)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// The text of a cell from its type (t), its format (s) and its value.
QString CellText(QLatin1StringView type, int style, const QString &value, const QString &inlineText,
                 const QStringList &shared, const Styles &styles, bool date1904)
{
    if (type == QLatin1StringView("s")) {
        bool ok = false;
        const int index = value.trimmed().toInt(&ok);
        // A non-numeric or out-of-range index gives empty text.
        return ok ? shared.value(index) : QString();
    }
    // Inline runs take precedence; a plain value stands in when they are empty.
    if (type == QLatin1StringView("inlineStr")) return inlineText.isEmpty() ? value : inlineText;
    if (type == QLatin1StringView("str")) return value;
    if (type == QLatin1StringView("e")) return QString();  // error values (#N/A, #DIV/0!) read as empty
    if (type == QLatin1StringView("b")) return value.trimmed() == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    // Placed after the types that keep an empty value as text; an empty number or date is an empty
    // cell.
    if (value.isEmpty()) return QString();
    if (type == QLatin1StringView("d")) {
        const QString date = IsoDateText(value.trimmed());
        // When IsoDateText returns nothing, the raw value is kept.
        return date.isEmpty() ? value : date;
    }
    const bool dateStyle = styles.xfIsDate.value(style);
    const bool whole = IsPlainWholeNumber(value);
    // Plain whole numbers without a date format skip the round trip through double.
    if (!dateStyle && whole) return value;  // what NumberText would write
    bool ok = whole;
    // Whole numbers convert exactly through toLongLong; others parse as doubles, so "1.5E3"
    // becomes 1500 before NumberText.
    const double number = whole ? double(value.toLongLong()) : value.trimmed().toDouble(&ok);
    if (!ok) return value;
    if (dateStyle) {
        const QDate date = SerialDate(number, date1904);
        // A serial that gives no valid date falls through and is written as a number.
        if (date.isValid()) return DateText(date);
    }
    return NumberText(number);
}

} // namespace

std::optional<SheetText> ReadXlsx(const WorkbookZip &zip, QString *error)
{
    // The workbook comes first because it names the other parts; strings and styles are read whole
    // before the sheet because every cell may need them.
    const auto info = ReadWorkbookPart(zip, error);
    if (!info) return std::nullopt;
    const auto shared = ReadSharedStrings(zip, info->sharedStringsPart, error);
    if (!shared) return std::nullopt;
    const auto styles = ReadStyles(zip, info->stylesPart, error);
    if (!styles) return std::nullopt;
    // The sheet is read as it is decompressed: what it costs is the cells
    // kept, not the size of its XML.
    const std::unique_ptr<WorkbookPartStream> stream = zip.openPart(info->sheetPart, error);
    if (!stream) return std::nullopt;

    SheetCells cells;
    const bool scanned = ScanSheetCells(
        [&](char *buffer, qint64 size) { return stream->read(buffer, size); }, info->sheetPart,
        [&](const ScannedCell &cell) {
            // A cell with no position, such as one before any row without a reference, is passed
            // over and the scan goes on.
            if (cell.row < 0 || cell.column < 0) return true;
            // A false from set stops the scan, and the message set beside it is left as it is.
            return cells.set(cell.row, cell.column,
                             CellText(cell.type, cell.style, cell.value, cell.inlineText, *shared, *styles, info->date1904),
                             error);
        },
        error);
    // Checked before the scan result because a failed read makes the scanner return false without
    // a message of its own.
    if (!stream->problem().isEmpty()) {
        SetError(error, stream->problem());
        return std::nullopt;
    }
    if (!scanned) return std::nullopt;
    // The stored cells are laid out as rows, which can itself fail with a message.
    auto rows = cells.rectangle(error);
    if (!rows) return std::nullopt;
    return SheetText{info->sheetName, *rows};
}
