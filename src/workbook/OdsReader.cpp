#include "workbook/OdsReader.h"

#include "workbook/WorkbookCells.h"
#include "workbook/WorkbookZip.h"

#include <QXmlStreamReader>

namespace {

// Repeats are read up to this many (empty rows and columns repeated up to
// the sheet's limits cost nothing; repeated content counts towards the cell
// limit before a cell is set).
constexpr qint64 MaxRepeat = 1'000'000'000;

const QString OfficeNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString TableNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString TextNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString ConfigNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:config:1.0");

qint64 Repeats(const QXmlStreamAttributes &attrs, const QString &ns, QLatin1String name, qint64 limit)
{
    const qint64 n = attrs.value(ns, name).toLongLong();
    return std::clamp<qint64>(n, 1, limit);
}

// The text of a paragraph and its spans, with spaces, tabs and line breaks.
void AppendParagraph(QXmlStreamReader &xml, QString *text)
{
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isCharacters()) {
            *text += xml.text();
        } else if (xml.isStartElement()) {
            if (xml.name() == u"s") {
                *text += QString(Repeats(xml.attributes(), TextNs, QLatin1String("c"), 1000), u' ');
                xml.skipCurrentElement();
            } else if (xml.name() == u"tab") {
                *text += u'\t';
                xml.skipCurrentElement();
            } else if (xml.name() == u"line-break") {
                *text += u'\n';
                xml.skipCurrentElement();
            } else if (xml.name() == u"note" || xml.name() == u"annotation") {
                xml.skipCurrentElement();
            } else {
                AppendParagraph(xml, text);  // span, a, and the like: their text counts
            }
        } else if (xml.isEndElement()) {
            return;
        }
    }
}

// The text of a table cell from its value type and value; the reader stands
// at the cell's start and ends at its end.
QString ReadCell(QXmlStreamReader &xml)
{
    const auto attrs = xml.attributes();
    const QString type = attrs.value(OfficeNs, QLatin1String("value-type")).toString();
    QString shown;
    bool firstParagraph = true;
    while (xml.readNextStartElement()) {
        if (xml.name() == u"p") {
            if (!firstParagraph) shown += u'\n';
            firstParagraph = false;
            AppendParagraph(xml, &shown);
        } else {
            xml.skipCurrentElement();  // comments (office:annotation), drawings
        }
    }
    if (type == u"float" || type == u"percentage" || type == u"currency") {
        bool ok = false;
        const double value = attrs.value(OfficeNs, QLatin1String("value")).toDouble(&ok);
        return ok ? NumberText(value) : shown;
    }
    if (type == u"date") {
        const QString date = IsoDateText(attrs.value(OfficeNs, QLatin1String("date-value")));
        return date.isEmpty() ? shown : date;
    }
    if (type == u"boolean") {
        const auto v = attrs.value(OfficeNs, QLatin1String("boolean-value"));
        return v == u"true" || v == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    }
    if (type == u"string" && attrs.hasAttribute(OfficeNs, QLatin1String("string-value")))
        return attrs.value(OfficeNs, QLatin1String("string-value")).toString();
    return shown;
}

struct TableState {
    SheetCells cells;
    qint64 row = 0;
    qint64 filled = 0;
    bool tooLarge = false;  // refused: `error` says why
    QString error;
};

void ReadRow(QXmlStreamReader &xml, TableState &t)
{
    const qint64 repeat = Repeats(xml.attributes(), TableNs, QLatin1String("number-rows-repeated"), MaxRepeat);
    struct Run { qint64 column, count; QString text; };
    QList<Run> runs;
    qint64 column = 0, perRow = 0;
    while (xml.readNextStartElement()) {
        const bool covered = xml.name() == u"covered-table-cell";
        if (xml.name() != u"table-cell" && !covered) {
            xml.skipCurrentElement();
            continue;
        }
        const qint64 count = Repeats(xml.attributes(), TableNs, QLatin1String("number-columns-repeated"), MaxRepeat);
        // A covered cell lies under a merged one, whose value stands in its top-left cell.
        QString text;
        if (covered) xml.skipCurrentElement();
        else text = ReadCell(xml);
        if (!text.isEmpty()) {
            runs.append({column, count, text});
            perRow = std::min(perRow + count, MaxRepeat);
        }
        column = std::min(column + count, MaxRepeat);
    }
    if (!runs.isEmpty()) {
        // Counted before a cell is set: what the repeats claim costs nothing
        // until it is within the limit.
        t.filled += std::min(repeat * perRow, MaxRepeat);
        if (t.filled > ActiveWorkbookLimits().maxCells) {
            t.tooLarge = true;
            t.error = TooManyCellsMessage();
            return;
        }
        for (qint64 r = 0; r < repeat; ++r)
            for (const Run &run : runs)
                for (qint64 c = 0; c < run.count; ++c)
                    if (!t.cells.set(t.row + r, run.column + c, run.text, &t.error)) {
                        t.tooLarge = true;
                        return;
                    }
    }
    t.row = std::min(t.row + repeat, MaxRepeat);
}

// Reads the rows of a table, also those inside row groups and header rows.
void ReadRows(QXmlStreamReader &xml, TableState &t)
{
    while (!t.tooLarge && xml.readNextStartElement()) {
        if (xml.name() == u"table-row") ReadRow(xml, t);
        else if (xml.name() == u"table-row-group" || xml.name() == u"table-header-rows" || xml.name() == u"table-rows")
            ReadRows(xml, t);
        else xml.skipCurrentElement();
    }
}

// The name of the sheet that was active when the file was saved, from the
// view settings; empty when the file does not say.
std::optional<QString> ActiveTableName(const WorkbookZip &zip, QString *error)
{
    const QString part = QStringLiteral("settings.xml");
    if (!zip.contains(part)) return QString();
    const auto bytes = zip.read(part, error);
    if (!bytes) return std::nullopt;
    QXmlStreamReader xml(*bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"config-item" &&
            xml.attributes().value(ConfigNs, QLatin1String("name")) == u"ActiveTable")
            return xml.readElementText();
    }
    if (!CheckXml(xml, part, error)) return std::nullopt;
    return QString();
}

bool IsEncrypted(const WorkbookZip &zip)
{
    QString ignored;
    const auto manifest = zip.read(QStringLiteral("META-INF/manifest.xml"), &ignored);
    return manifest && manifest->contains("encryption-data");
}

} // namespace

std::optional<SheetText> ReadOds(const WorkbookZip &zip, QString *error)
{
    if (IsEncrypted(zip)) {
        SetError(error, EncryptedWorkbookMessage());
        return std::nullopt;
    }
    const auto active = ActiveTableName(zip, error);
    if (!active) return std::nullopt;
    // The content is read as it is decompressed: what it costs is the cells
    // kept, not the size of its XML.
    const QString part = QStringLiteral("content.xml");
    const std::unique_ptr<WorkbookPartStream> stream = zip.openPart(part, error);
    if (!stream) return std::nullopt;

    // The first sheet stands in for an active sheet the settings do not name.
    std::optional<TableState> first, chosen;
    QString firstName, chosenName;
    QXmlStreamReader xml(stream.get());
    while (!chosen && !xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != u"table" || xml.namespaceUri() != TableNs) continue;
        const QString name = xml.attributes().value(TableNs, QLatin1String("name")).toString();
        const bool isActive = !active->isEmpty() && name == *active;
        if (!isActive && first) {
            xml.skipCurrentElement();
            continue;
        }
        TableState t;
        ReadRows(xml, t);
        if (t.tooLarge) {
            SetError(error, QStringLiteral("工作表“%1”：%2").arg(name, t.error));
            return std::nullopt;
        }
        if (isActive) {
            chosen = std::move(t);
            chosenName = name;
        } else {
            first = std::move(t);
            firstName = name;
        }
    }
    if (!stream->problem().isEmpty()) {
        SetError(error, stream->problem());
        return std::nullopt;
    }
    if (!CheckXml(xml, part, error)) return std::nullopt;
    if (!chosen) {
        if (!first) {
            SetError(error, QStringLiteral("工作簿中没有工作表"));
            return std::nullopt;
        }
        chosen = std::move(first);
        chosenName = firstName;
    }
    auto rows = chosen->cells.rectangle(error);
    if (!rows) return std::nullopt;
    return SheetText{chosenName, *rows};
}
