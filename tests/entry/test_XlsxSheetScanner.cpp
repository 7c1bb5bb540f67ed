// The worksheet scanner on the XML forms writers produce around the cells:
// prefixes, quotes, references, CDATA, comments, formulas, rich text and
// phonetic guides, and the damaged parts it must refuse.
#include "workbook/XlsxSheetScanner.h"

#include <gtest/gtest.h>

namespace {

// "row,column,type,style,value|inline" per cell.
QStringList Scan(const QByteArray &sheetData, bool *ok = nullptr, QString *error = nullptr)
{
    const QByteArray xml = "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                           + sheetData + "</worksheet>";
    QStringList cells;
    const bool scanned = ScanSheetCells(
        xml, QStringLiteral("xl/worksheets/sheet1.xml"),
        [&](const ScannedCell &c) {
            cells << QStringLiteral("%1,%2,%3,%4,%5|%6").arg(c.row).arg(c.column).arg(c.type).arg(c.style).arg(c.value, c.inlineText);
        },
        error);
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
