// The readers' limits: a sheet beyond the cells, rows, columns or part size a
// reader takes is refused with a message naming the limit, never cut short;
// what a file claims (its size, its repeats) costs nothing until it is
// within the limits. The large case is built here on the fly: an .xlsx of
// a few MB whose sheet XML is 496 MiB, with rows past sheet row 1,048,576.
#include "workbook/WorkbookCells.h"
#include "workbook/WorkbookReader.h"

#include "support/TempDir.h"

#include <QElapsedTimer>

#include <sys/resource.h>
#include <zip.h>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace workbook_limits {

// Lowers the readers' limits for one test.
class ScopedLimits {
public:
    explicit ScopedLimits(WorkbookLimits limits) : m_saved(ActiveWorkbookLimits()) { ActiveWorkbookLimits() = limits; }
    ~ScopedLimits() { ActiveWorkbookLimits() = m_saved; }

private:
    WorkbookLimits m_saved;
};

// Writes the next piece of a part into `out`; false when the part is complete.
using PartWriter = std::function<bool(QByteArray &out)>;

// A libzip source that asks a PartWriter for the part's bytes as the package
// is written, so that no part is ever held whole.
struct GeneratedPart {
    PartWriter next;
    QByteArray pending;
    qsizetype at = 0;
    bool finished = false;
    zip_error_t error{};
};

zip_int64_t GeneratedPartSource(void *state, void *data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto *part = static_cast<GeneratedPart *>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_READ: {
        zip_uint64_t written = 0;
        auto *out = static_cast<char *>(data);
        while (written < length) {
            if (part->at == part->pending.size()) {
                part->pending.clear();
                part->at = 0;
                if (part->finished || !part->next(part->pending)) part->finished = true;
                if (part->pending.isEmpty()) break;
            }
            const auto n = std::min<zip_uint64_t>(length - written, zip_uint64_t(part->pending.size() - part->at));
            std::memcpy(out + written, part->pending.constData() + part->at, n);
            written += n;
            part->at += qsizetype(n);
        }
        return zip_int64_t(written);
    }
    case ZIP_SOURCE_STAT: {
        auto *st = static_cast<zip_stat_t *>(data);
        zip_stat_init(st);
        return sizeof(*st);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&part->error, data, length);
    case ZIP_SOURCE_FREE:
        delete part;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        return -1;
    }
}

// A package of the given parts (deflated, the fastest level); the parts with
// a writer are generated as the package is written.
bool WritePackage(const QString &path, const QList<std::pair<QString, QByteArray>> &parts,
                  const QString &generatedName = QString(), PartWriter generated = {})
{
    int code = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za) return false;
    const auto add = [&](const QString &name, zip_source_t *source) {
        const zip_int64_t index = source ? zip_file_add(za, name.toUtf8().constData(), source, ZIP_FL_OVERWRITE) : -1;
        if (index < 0) {
            if (source) zip_source_free(source);
            return false;
        }
        return zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, 1) == 0;
    };
    bool ok = true;
    for (const auto &[name, bytes] : parts) {
        void *copy = malloc(size_t(std::max<qsizetype>(bytes.size(), 1)));
        std::memcpy(copy, bytes.constData(), size_t(bytes.size()));
        ok = ok && add(name, zip_source_buffer(za, copy, zip_uint64_t(bytes.size()), 1));
    }
    if (generated && ok) {
        // The source owns its state from here on and frees it (ZIP_SOURCE_FREE).
        auto state = std::make_unique<GeneratedPart>();
        state->next = std::move(generated);
        zip_source_t *source = zip_source_function(za, GeneratedPartSource, state.get());
        if (source) state.release();
        ok = add(generatedName, source);
    }
    if (!ok) {
        zip_discard(za);
        return false;
    }
    return zip_close(za) == 0;
}

const QByteArray kSheetHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                              "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
const QByteArray kSheetTail = "</sheetData></worksheet>";

QList<std::pair<QString, QByteArray>> XlsxFrame()
{
    return {
        {"[Content_Types].xml",
         "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>"},
        {"_rels/.rels",
         "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
         "</Relationships>"},
        {"xl/workbook.xml",
         "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
         "<sheet name=\"大\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
         "</Relationships>"},
    };
}

// An .xlsx whose sheet's rows are written by `row` (with the row's 1-based
// number) until it gives an empty text.
bool WriteGeneratedXlsx(const QString &path, std::function<QByteArray(qint64)> row)
{
    qint64 next = 0;
    bool started = false;
    return WritePackage(path, XlsxFrame(), QStringLiteral("xl/worksheets/sheet1.xml"), [=](QByteArray &out) mutable {
        if (!started) out += kSheetHead;
        started = true;
        for (int i = 0; i < 4096; ++i) {
            const QByteArray text = row(++next);
            if (text.isEmpty()) {
                out += kSheetTail;
                return false;
            }
            out += text;
        }
        return true;
    });
}

QByteArray NumberRow(qint64 r, int cells)
{
    QByteArray row = "<row r=\"" + QByteArray::number(r) + "\">";
    for (int c = 0; c < cells; ++c)
        row += "<c r=\"" + QByteArray(1, char('A' + c)) + QByteArray::number(r) + "\"><v>" + QByteArray::number(r) + "</v></c>";
    return row + "</row>";
}

qint64 PeakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

QString Read(const QString &path, std::optional<SheetText> *sheet = nullptr)
{
    QString error;
    auto read = ReadWorkbook(path, &error);
    if (sheet) *sheet = std::move(read);
    return error;
}

// The large file: a few MB whose sheet XML is 496 MiB, about 13 M rows of
// a value and a styled empty cell, without references. The size it declares
// refuses it at once; read with the part limit raised above it, it is
// refused at the first row past sheet row 1,048,576, and what the read held
// stays in proportion to the million rows kept, far below the sheet's size.
TEST(WorkbookLimits, A496MiBSheetIsRefusedWithBoundedMemory)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("大表.xlsx"));
    const qint64 sheetBytes = 496ll * 1024 * 1024;
    qint64 written = 0, rows = 0;
    ASSERT_TRUE(WriteGeneratedXlsx(path, [&](qint64 r) {
        if (written >= sheetBytes) return QByteArray();
        static const QByteArray text = "<row><c><v>7</v></c><c s=\"1\"/></row>";
        written += text.size();
        rows = r;
        return text;
    }));
    ASSERT_GE(written, sheetBytes);
    ASSERT_GT(rows, 10 * 1048576);
    const qint64 fileSize = QFileInfo(path).size();

    // The default limit: refused by the size the package declares, before
    // anything is decompressed.
    QElapsedTimer timer;
    timer.start();
    const qint64 before = PeakRssKb();
    QString error = Read(path);
    EXPECT_TRUE(error.contains(QStringLiteral("部件 xl/worksheets/sheet1.xml 解压后超过 256 MB 的上限"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("大表.xlsx"))) << error.toStdString();
    const qint64 refusedBySize = timer.elapsed();

    // With the part limit above the sheet: the rows are read as they are
    // decompressed and the first row past the sheet's limit ends the read.
    {
        ScopedLimits limits({4'000'000, 1024ll * 1024 * 1024});
        error = Read(path);
    }
    EXPECT_TRUE(error.contains(QStringLiteral("工作表超过 1048576 行的上限（第 1048577 行有数据）"))) << error.toStdString();
    const qint64 grownMb = (PeakRssKb() - before) / 1024;
#if !defined(__SANITIZE_ADDRESS__)
    // A million short values kept; the sheet's XML is never held whole.
    EXPECT_LT(grownMb, 200) << "peak memory grew by " << grownMb << " MB";
#endif
    std::printf("496 MiB sheet (%lld rows, a file of %lld bytes): refused by its size in %lld ms; "
                "read to its row limit in %lld ms, peak memory +%lld MB\n",
                static_cast<long long>(rows), static_cast<long long>(fileSize), static_cast<long long>(refusedBySize),
                static_cast<long long>(timer.elapsed() - refusedBySize), static_cast<long long>(grownMb));
}

// Each limit on a small file (the limits lowered): the message names it;
// at the limit itself the sheet reads whole.
TEST(WorkbookLimits, EveryReaderRefusesASheetPastItsLimitsWithAMessage)
{
    TempDir dir;
    const QString xlsx = dir.file(QStringLiteral("cells.xlsx"));
    ASSERT_TRUE(WriteGeneratedXlsx(xlsx, [](qint64 r) { return r > 500 ? QByteArray() : NumberRow(r, 4); }));  // 2000 cells
    const QString csv = dir.file(QStringLiteral("cells.csv"));
    {
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (int r = 0; r < 500; ++r) file.write("1,2,3,4\n");
    }
    const QString ods = dir.file(QStringLiteral("cells.ods"));
    const QByteArray content =
        "<?xml version=\"1.0\"?><office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\">"
        "<office:body><office:spreadsheet><table:table table:name=\"重复\">"
        "<table:table-row table:number-rows-repeated=\"500\"><table:table-cell table:number-columns-repeated=\"4\" "
        "office:value-type=\"float\" office:value=\"1\"><text:p>1</text:p></table:table-cell></table:table-row>"
        "</table:table></office:spreadsheet></office:body></office:document-content>";
    ASSERT_TRUE(WritePackage(ods, {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", content}}));

    for (const QString &path : {xlsx, csv, ods}) {
        SCOPED_TRACE(path.toStdString());
        std::optional<SheetText> sheet;
        {
            ScopedLimits limits({2000, 256ll * 1024 * 1024});
            EXPECT_EQ(Read(path, &sheet), QString());
            ASSERT_TRUE(sheet);
            EXPECT_EQ(sheet->rows.size(), 500);
        }
        ScopedLimits limits({1999, 256ll * 1024 * 1024});
        const QString error = Read(path, &sheet);
        EXPECT_FALSE(sheet);
        EXPECT_TRUE(error.contains(QStringLiteral("工作表的单元格超过 1999 个的上限"))) << error.toStdString();
    }

    // An .ods whose repeats claim 4 × 10^12 cells: refused at once, before a cell is set.
    const QString claims = dir.file(QStringLiteral("claims.ods"));
    QByteArray huge = content;
    huge.replace("number-rows-repeated=\"500\"", "number-rows-repeated=\"1000000000\"");
    huge.replace("number-columns-repeated=\"4\"", "number-columns-repeated=\"4000\"");
    ASSERT_TRUE(WritePackage(claims, {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", huge}}));
    EXPECT_TRUE(Read(claims).contains(QStringLiteral("工作表的单元格超过 4000000 个的上限"))) << Read(claims).toStdString();

    // The part limit lowered below a sheet of about 60 KB.
    ScopedLimits limits({4'000'000, 32 * 1024});
    EXPECT_TRUE(Read(xlsx).contains(QStringLiteral("部件 xl/worksheets/sheet1.xml 解压后超过 32768 字节的上限")))
        << Read(xlsx).toStdString();
}

// Rows and columns past the sheet's limits are refused in every format
// (they were dropped without a word); empty ones past them cost nothing.
TEST(WorkbookLimits, CellsPastTheSheetsRowsOrColumnsAreRefused)
{
    TempDir dir;
    const QString rows = dir.file(QStringLiteral("rows.xlsx"));
    ASSERT_TRUE(WritePackage(rows, XlsxFrame() + QList<std::pair<QString, QByteArray>>{
        {"xl/worksheets/sheet1.xml", kSheetHead + NumberRow(1, 1) + NumberRow(1048576, 1) + "<row r=\"1048577\"><c r=\"A1048577\" s=\"2\"/></row>"
                                         + NumberRow(1048577, 1) + kSheetTail}}));
    EXPECT_TRUE(Read(rows).contains(QStringLiteral("工作表超过 1048576 行的上限（第 1048577 行有数据）"))) << Read(rows).toStdString();

    const QString columns = dir.file(QStringLiteral("columns.xlsx"));
    ASSERT_TRUE(WritePackage(columns, XlsxFrame() + QList<std::pair<QString, QByteArray>>{
        {"xl/worksheets/sheet1.xml", kSheetHead + "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"XFE1\"><v>2</v></c></row>" + kSheetTail}}));
    EXPECT_TRUE(Read(columns).contains(QStringLiteral("工作表超过 16384 列的上限（第 1 行第 16385 列有数据）"))) << Read(columns).toStdString();

    const QString csv = dir.file(QStringLiteral("columns.csv"));
    {
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(16384, ',') + "x\n");
    }
    EXPECT_TRUE(Read(csv).contains(QStringLiteral("16384 列的上限"))) << Read(csv).toStdString();

    // The same sheets without the cells past the limits read.
    const QString within = dir.file(QStringLiteral("within.xlsx"));
    ASSERT_TRUE(WritePackage(within, XlsxFrame() + QList<std::pair<QString, QByteArray>>{
        {"xl/worksheets/sheet1.xml", kSheetHead + NumberRow(1048576, 1) + "<row r=\"1048577\"><c r=\"A1048577\" s=\"2\"/></row>" + kSheetTail}}));
    std::optional<SheetText> sheet;
    EXPECT_EQ(Read(within, &sheet), QString());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->rows, (QList<QStringList>{{"1048576"}}));
}

// An .xls whose DIMENSION record claims 65536 rows × 256 columns: refused
// before libfreexl makes room for them; the file as written reads.
TEST(WorkbookLimits, AnXlsClaimingMoreCellsThanTheLimitIsRefusedBeforeItIsRead)
{
    QFile fixture(qEnvironmentVariable("GOODSBACK_SOURCE_DIR") + QStringLiteral("/tests/fixtures/workbooks/xlwt_active1.xls"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray plain = fixture.readAll();
    const qsizetype dimension = plain.indexOf(QByteArray("\x00\x02\x0E\x00", 4));
    ASSERT_GE(dimension, 0);
    QByteArray claims = plain;
    claims.replace(dimension + 4 + 4, 4, QByteArray("\x00\x00\x01\x00", 4));  // rows: 65536
    claims.replace(dimension + 4 + 10, 2, QByteArray("\x00\x01", 2));           // columns: 256
    TempDir dir;
    const QString path = dir.file(QStringLiteral("claims.xls"));
    for (const auto &[bytes, message] : {std::pair{claims, "工作表的数据区域过大（65536 行 × 256 列，超过 4000000 个单元格的上限）"},
                                         std::pair{plain, ""}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        const QString error = Read(path);
        EXPECT_TRUE(QString::fromUtf8(message).isEmpty() ? error.isEmpty() : error.contains(QString::fromUtf8(message)))
            << error.toStdString();
    }
}

} // namespace workbook_limits
