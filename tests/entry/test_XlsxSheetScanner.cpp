// The worksheet scanner on the XML forms writers produce around the cells:
// prefixes, quotes, references, CDATA, comments, formulas, rich text and
// phonetic guides, and the damaged parts it must refuse.
#include "workbook/XlsxSheetScanner.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// "row,column,type,style,value|inline" per cell, of the part held whole or
// read from a source `piece` bytes at a time (0: whole).
QStringList ScanPart(const QByteArray &xml, qsizetype piece, bool *ok, QString *error)
{
    QStringList cells;
    const auto onCell = [&](const ScannedCell &c) {
        cells << QStringLiteral("%1,%2,%3,%4,%5|%6").arg(c.row).arg(c.column).arg(c.type).arg(c.style).arg(c.value, c.inlineText);
        return true;
    };
    const QString part = QStringLiteral("xl/worksheets/sheet1.xml");
    qsizetype at = 0;
    const auto source = [&](char *buffer, qint64 size) -> qint64 {
        const qsizetype n = std::min<qsizetype>({piece, qsizetype(size), xml.size() - at});
        std::memcpy(buffer, xml.constData() + at, size_t(n));
        at += n;
        return n;
    };
    *ok = piece == 0 ? ScanSheetCells(xml, part, onCell, error) : ScanSheetCells(source, part, onCell, error);
    return cells;
}

// The cells of a whole part; the same cells, outcome and message when the
// part comes in pieces of any size, so that no cell, reference or tag split
// between two pieces is lost or read twice.
QStringList Scan(const QByteArray &sheetData, bool *ok = nullptr, QString *error = nullptr)
{
    const QByteArray xml = "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                           + sheetData + "</worksheet>";
    bool scanned = false;
    QString message;
    const QStringList cells = ScanPart(xml, 0, &scanned, &message);
    for (const qsizetype piece : {1, 2, 7, 64}) {
        bool pieceOk = false;
        QString pieceMessage;
        EXPECT_EQ(ScanPart(xml, piece, &pieceOk, &pieceMessage), cells) << "in pieces of " << piece;
        EXPECT_EQ(pieceOk, scanned) << "in pieces of " << piece;
        EXPECT_EQ(pieceMessage, message) << "in pieces of " << piece;
    }
    if (error) *error = message;
    if (ok) *ok = scanned;
    return cells;
}

TEST(XlsxSheetScanner, ReadsTheCellsWhateverTheMarkupAroundThem)
{
    const struct {
        const char *name;
        QByteArray xml;
        QStringList cells;
    } cases[] = {
        {"references and styles", "<sheetData><row r=\"2\"><c r=\"B2\" s=\"3\" t=\"n\"><v>20050706</v></c></row></sheetData>",
         {"1,1,n,3,20050706|"}},
        {"cells without references follow each other", "<sheetData><row r=\"3\"><c><v>1</v></c><c/><c><v>3</v></c></row><row><c><v>4</v></c></row></sheetData>",
         {"2,0,,0,1|", "2,1,,0,|", "2,2,,0,3|", "3,0,,0,4|"}},
        {"prefixed names and single quotes", "<x:sheetData><x:row r='1'><x:c r='A1' t='inlineStr'><x:is><x:t>甲</x:t></x:is></x:c></x:row></x:sheetData>",
         {"0,0,inlineStr,0,|甲"}},
        {"character and entity references", "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&#20013;&#x6587; &lt;&amp;&gt; &quot;&apos;</t></is></c></row></sheetData>",
         {"0,0,inlineStr,0,|中文 <&> \"'"}},
        {"CDATA and comments", "<sheetData><!-- <c r=\"Z9\"><v>9</v></c> --><row r=\"1\"><c r=\"A1\" t=\"str\"><v><![CDATA[a<b]]>c</v></c></row></sheetData>",
         {"0,0,str,0,a<bc|"}},
        {"a formula keeps only its value", "<sheetData><row r=\"1\"><c r=\"C1\"><f>A1+B1</f><v>3</v></c></row></sheetData>",
         {"0,2,,0,3|"}},
        {"rich text runs without phonetic guides", "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><r><rPr><b/></rPr><t>东</t></r><r><t xml:space=\"preserve\">京 </t></r><rPh sb=\"0\" eb=\"1\"><t>とう</t></rPh></is></c></row></sheetData>",
         {"0,0,inlineStr,0,|东京 "}},
        {"an empty sheet", "<sheetData/>", {}},
        {"references past the sheet's limits keep their place",
         "<sheetData><row r=\"1048577\"><c r=\"A1048577\"><v>1</v></c><c r=\"XFE1048577\"><v>2</v></c></row>"
         "<row><c><v>3</v></c></row></sheetData>",
         {"1048576,0,,0,1|", "1048576,16384,,0,2|", "1048577,0,,0,3|"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        bool ok = false;
        EXPECT_EQ(Scan(c.xml, &ok), c.cells);
        EXPECT_TRUE(ok);
    }
}

TEST(XlsxSheetScanner, RefusesPartsThatBreakOff)
{
    const QByteArray broken[] = {
        "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c>",  // never closed
        "<sheetData><row r=\"1\"><c r=\"A1\"><v>1",          // inside a value
        "<sheetData><row r=\"1\"><c r=\"A1\" t=\"str\"><v>&bogus;</v></c></row></sheetData>",
        "<sheetData><row r=\"1\"><c r=\"A1\" t=\"str\"><v>&#xD800;</v></c></row></sheetData>",
        "<sheetData><!-- open comment",
        "<worksheetWithoutData/>",
    };
    for (const QByteArray &xml : broken) {
        SCOPED_TRACE(xml.toStdString());
        bool ok = true;
        QString error;
        Scan(xml, &ok, &error);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(error.contains(QStringLiteral("sheet1.xml"))) << error.toStdString();
    }
}

} // namespace
