// The workbook reader on files of several writers per format, on CSV text,
// and on files it must refuse with a message.
#include "workbook/WorkbookCells.h"
#include "workbook/WorkbookReader.h"
#include "workbook/XlsActiveSheet.h"

#include "support/EncryptedWorkbooks.h"
#include "support/TempDir.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace {

QString FixtureDir()
{
    const QString fromEnv = qEnvironmentVariable("GOODSBACK_SOURCE_DIR");
    const QString root = fromEnv.isEmpty() ? QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../..")
                                           : fromEnv;
    return QDir::cleanPath(root + QStringLiteral("/tests/fixtures/workbooks")) + u'/';
}

QList<QStringList> Rows(std::initializer_list<QStringList> rows)
{
    return QList<QStringList>(rows);
}

// The settings sheet every fixture workbook holds (see make_workbooks.py).
const QList<QStringList> &ExpectedSettings()
{
    static const QList<QStringList> rows = Rows({
        {"部门类型", "部门编码", "部门名称", "商品编码", "商品名称", "起始日期", "结束日期", "备注"},
        {"具体", "000123", "一号门店", "0012345", "可口可乐", "20050706", "20301231", "首行"},
        {"分类", "01", "食品类", "6901234567890", "矿泉水 500ml", "20310101", "20310102", ""},
        {"所有", "", "", "000777", "中文名称（全角）", "20301231", "20320229", "12.5"},
        {"具体", "000124", "", "000888", "雪碧", "20300101", "20300102", "合并单元格"},
    });
    return rows;
}

const QList<QStringList> &ExpectedOther()
{
    static const QList<QStringList> rows = Rows({{"说明", "这不是活动工作表"}, {"1", "2"}});
    return rows;
}

QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

struct FileState {
    qint64 size;
    QDateTime modified;
    QByteArray hash;
    bool operator==(const FileState &) const = default;
};

FileState StateOf(const QString &path)
{
    const QFileInfo info(path);
    return {info.size(), info.lastModified(),
            QCryptographicHash::hash(FileBytes(path), QCryptographicHash::Sha256)};
}

// ---------------------------------------------------------------------------
// Workbooks of the writers: every file gives the same settings sheet.

struct WorkbookCase {
    const char *file;
    bool settingsActive;  // false: the reader (rightly or by its limits) takes the other sheet
};

void PrintTo(const WorkbookCase &c, std::ostream *os) { *os << c.file; }

class WorkbookFixture : public ::testing::TestWithParam<WorkbookCase> {};

TEST_P(WorkbookFixture, ReadsTheActiveSheetAsTextAndLeavesTheFileAlone)
{
    const QString path = FixtureDir() + QString::fromUtf8(GetParam().file);
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    const FileState before = StateOf(path);

    QString error;
    const auto sheet = ReadWorkbook(path, &error);
    ASSERT_TRUE(sheet) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    if (GetParam().settingsActive) {
        EXPECT_EQ(sheet->sheetName, QStringLiteral("设置"));
        EXPECT_EQ(sheet->rows, ExpectedSettings());
    } else {
        EXPECT_EQ(sheet->sheetName, QStringLiteral("其他"));
        EXPECT_EQ(sheet->rows, ExpectedOther());
    }
    EXPECT_TRUE(StateOf(path) == before) << "the workbook was changed by reading it";
}

INSTANTIATE_TEST_SUITE_P(Writers, WorkbookFixture,
                         ::testing::Values(
                             // .xlsx: openpyxl (inline strings, absolute part names), XlsxWriter
                             // (rich text, no activeTab when the first sheet is active),
                             // LibreOffice, Gnumeric.
                             WorkbookCase{"openpyxl_active1.xlsx", true}, WorkbookCase{"openpyxl_active2.xlsx", true},
                             WorkbookCase{"xlsxwriter_active1.xlsx", true}, WorkbookCase{"xlsxwriter_active2.xlsx", true},
                             WorkbookCase{"libreoffice_active1.xlsx", true}, WorkbookCase{"libreoffice_active2.xlsx", true},
                             WorkbookCase{"gnumeric_active1.xlsx", true}, WorkbookCase{"gnumeric_active2.xlsx", true},
                             // .ods: odfpy, LibreOffice, Gnumeric.
                             WorkbookCase{"odfpy_active1.ods", true}, WorkbookCase{"odfpy_active2.ods", true},
                             WorkbookCase{"libreoffice_active1.ods", true},
                             WorkbookCase{"gnumeric_active1.ods", true}, WorkbookCase{"gnumeric_active2.ods", true},
                             // .xls: xlwt (workbook stream in regular sectors), LibreOffice and
                             // Gnumeric (in the mini stream).
                             WorkbookCase{"xlwt_active1.xls", true}, WorkbookCase{"xlwt_active2.xls", true},
                             WorkbookCase{"libreoffice_active1.xls", true}, WorkbookCase{"libreoffice_active2.xls", true},
                             WorkbookCase{"gnumeric_active1.xls", true}, WorkbookCase{"gnumeric_active2.xls", true}));

// ---------------------------------------------------------------------------
// The active sheet of .xls files, read from the file's own records.

const char *const kActiveSecondXls[] = {"xlwt_active2.xls", "libreoffice_active2.xls", "gnumeric_active2.xls"};

TEST(XlsActiveSheet, TheTabEachWriterSavedAsActive)
{
    for (const char *writer : {"xlwt", "libreoffice", "gnumeric"}) {
        for (int active : {1, 2}) {
            const QString file = QStringLiteral("%1_active%2.xls").arg(QString::fromUtf8(writer)).arg(active);
            SCOPED_TRACE(file.toStdString());
            const auto tab = XlsActiveSheetOfFile(FixtureDir() + file);
            ASSERT_TRUE(tab);
            EXPECT_EQ(tab->index, active - 1);
            EXPECT_EQ(tab->name, QStringLiteral("设置"));
            const auto fromBytes = XlsActiveSheet(FileBytes(FixtureDir() + file));
            ASSERT_TRUE(fromBytes);
            EXPECT_EQ(fromBytes->index, active - 1);
        }
    }
    EXPECT_FALSE(XlsActiveSheetOfFile(FixtureDir() + QStringLiteral("missing.xls")));
    EXPECT_FALSE(XlsActiveSheetOfFile(FixtureDir() + QStringLiteral("openpyxl_active2.xlsx")));
}

// Every shortened copy and every copy with one byte overwritten, each in a
// buffer of exactly its size, so that the sanitizers see any read past it.
// A shortened copy answers correctly or not at all.
TEST(XlsActiveSheet, DamagedFilesNeverReadOutOfBounds)
{
    for (const char *file : kActiveSecondXls) {
        SCOPED_TRACE(file);
        const QByteArray bytes = FileBytes(FixtureDir() + QString::fromUtf8(file));
        ASSERT_FALSE(bytes.isEmpty());
        int answered = 0;
        for (qsizetype n = 0; n < bytes.size(); ++n) {
            const std::vector<char> cut(bytes.cbegin(), bytes.cbegin() + n);
            const auto tab = XlsActiveSheet(QByteArrayView(cut.data(), qsizetype(cut.size())));
            if (tab) {
                ++answered;
                EXPECT_EQ(tab->index, 1) << n;
                EXPECT_EQ(tab->name, QStringLiteral("设置")) << n;
            }
        }
        EXPECT_LT(answered, bytes.size() / 2) << "a file cut short in its header or directory gives no answer";
        std::vector<char> copy(bytes.cbegin(), bytes.cend());
        for (size_t i = 0; i < copy.size(); ++i) {
            const char original = copy[i];
            for (char value : {char(0x00), char(0xFF), char(original ^ 0x40)}) {
                copy[i] = value;
                const auto tab = XlsActiveSheet(QByteArrayView(copy.data(), qsizetype(copy.size())));
                if (tab) {
                    EXPECT_GE(tab->index, 0);
                }
            }
            copy[i] = original;
        }
    }
}

// Position of `pattern` in `bytes`, which must hold it once.
qsizetype Find(const QByteArray &bytes, const QByteArray &pattern)
{
    const qsizetype at = bytes.indexOf(pattern);
    EXPECT_GE(at, 0) << pattern.toHex().toStdString();
    EXPECT_EQ(bytes.indexOf(pattern, at + 1), -1) << pattern.toHex().toStdString();
    return at;
}

// Workbooks whose window record or sheet records cannot be trusted: the
// first sheet is read, as before.
TEST(XlsActiveSheet, DoubtfulRecordsFallBackToTheFirstSheet)
{
    const QByteArray window1("\x3D\x00\x12\x00", 4);
    // The active sheet's BOUNDSHEET: visible (0), a worksheet (0), then the
    // length and options of the name "设置" in UTF-16.
    const QByteArray activeSheet = QByteArray("\x00\x00\x02\x01", 4) + QByteArray("\xBE\x8B\x6E\x7F", 4);
    const struct {
        const char *name;
        std::function<void(QByteArray &)> patch;
    } cases[] = {
        {"the active tab beyond the last sheet", [&](QByteArray &b) { b[Find(b, window1) + 4 + 10] = 7; }},
        {"no window record", [&](QByteArray &b) { b[Find(b, window1) + 1] = char(0x7F); }},
        {"the active tab is a chart", [&](QByteArray &b) { b[Find(b, activeSheet) + 1] = 2; }},
    };
    TempDir dir;
    for (const char *file : kActiveSecondXls) {
        const QByteArray bytes = FileBytes(FixtureDir() + QString::fromUtf8(file));
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(file) + ": " + c.name);
            QByteArray damaged = bytes;
            c.patch(damaged);
            EXPECT_FALSE(XlsActiveSheet(damaged));
            const QString path = dir.file(QStringLiteral("damaged.xls"));
            WriteFile(path, damaged);
            QString error;
            const auto sheet = ReadWorkbook(path, &error);
            ASSERT_TRUE(sheet) << error.toStdString();
            EXPECT_EQ(sheet->sheetName, QStringLiteral("其他"));
            EXPECT_EQ(sheet->rows, ExpectedOther());
        }
    }
}

// ---------------------------------------------------------------------------
// Cases the writers above do not produce.

TEST(WorkbookReader, CellTypesAndLayoutsOfHandWrittenFiles)
{
    const struct {
        const char *file;
        const char *sheetName;
        QList<QStringList> rows;
    } cases[] = {
        // .xlsx: the rectangle begins at the first used row (3); the cells of
        // row 4 have no references and so start in column A. Dates count in
        // the 1904 date system (37077 with a Chinese date format is 2005-07-06,
        // 0 with a built-in one 1904-01-01); "0.00 d" is no date format; the
        // phonetic guide of the rich text is not part of its text; an error
        // value (G3) is empty, so column G is not used.
        {"special_types.xlsx", "类型",
         Rows({
             {"", "", "东京 ", "000123", "TRUE", "FALSE"},
             {"0042", "20050706", "20050706", "19040101", "1.5", ""},
             {"", "", "20050706", "0.3", "-0.0000001", "行内"},
         })},
        // .ods without settings: the first sheet. The full-sheet repeats of empty
        // rows and columns are trimmed; repeated values are repeated; the
        // covered cell is empty; the comment is not part of the text.
        {"special_repeats.ods", "重复",
         Rows({
             {"A  B\n第二行", "7", "7"},
             {"TRUE", "", "0.125"},
             {"TRUE", "", "0.125"},
         })},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        QString error;
        const auto sheet = ReadWorkbook(FixtureDir() + QString::fromUtf8(c.file), &error);
        ASSERT_TRUE(sheet) << error.toStdString();
        EXPECT_EQ(sheet->sheetName, QString::fromUtf8(c.sheetName));
        EXPECT_EQ(sheet->rows, c.rows);
    }
}

TEST(WorkbookCells, NumberAndDateTexts)
{
    const struct {
        double value;
        const char *text;
    } numbers[] = {
        {20050706, "20050706"}, {2.0050706e7, "20050706"}, {6901234567890, "6901234567890"},
        {12.5, "12.5"},         {0.1 + 0.2, "0.3"},         {-3, "-3"},
        {-0.0, "0"},            {1e-7, "0.0000001"},        {1e20, "100000000000000000000"},
        {123456.789, "123456.789"},
    };
    for (const auto &n : numbers) EXPECT_EQ(NumberText(n.value), QString::fromUtf8(n.text)) << n.value;

    EXPECT_EQ(SerialDate(38539, false), QDate(2005, 7, 6));
    EXPECT_EQ(SerialDate(38539.75, false), QDate(2005, 7, 6));  // a time of day does not change the date
    EXPECT_EQ(SerialDate(61, false), QDate(1900, 3, 1));
    EXPECT_EQ(SerialDate(59, false), QDate(1900, 2, 28));
    EXPECT_EQ(SerialDate(37077, true), QDate(2005, 7, 6));  // the 1904 date system
    EXPECT_FALSE(SerialDate(-1, false).isValid());
    EXPECT_FALSE(SerialDate(1e12, false).isValid());

    EXPECT_EQ(IsoDateText(u"2005-07-06"), QStringLiteral("20050706"));
    EXPECT_EQ(IsoDateText(u"2005-07-06T13:45:00"), QStringLiteral("20050706"));
    EXPECT_EQ(IsoDateText(u"2005-02-30"), QString());
    EXPECT_EQ(IsoDateText(u"2005-07-06x"), QString());
}

// ---------------------------------------------------------------------------
// CSV text.

TEST(WorkbookReader, CsvText)
{
    const struct {
        const char *name;
        QByteArray bytes;
        QList<QStringList> rows;
    } cases[] = {
        {"plain UTF-8, leading zeros kept", "商品编码,商品名称\n000123,可乐\n",
         Rows({{"商品编码", "商品名称"}, {"000123", "可乐"}})},
        {"byte-order mark, CRLF, no final line break", "\xEF\xBB\xBF商品编码,商品名称\r\n000123,可乐",
         Rows({{"商品编码", "商品名称"}, {"000123", "可乐"}})},
        {"quoted commas, quotes and line breaks", "a,b,c\n\"1,2\",\"say \"\"hi\"\"\",\"two\r\nlines\"\n",
         Rows({{"a", "b", "c"}, {"1,2", "say \"hi\"", "two\nlines"}})},
        {"ragged rows padded, empty middle cell kept", "a,b,c\n1,,3\n4\n",
         Rows({{"a", "b", "c"}, {"1", "", "3"}, {"4", "", ""}})},
        {"empty rows and columns around the data trimmed", "\n,,\n,x,y,\n,1,,\n,,,\n\n",
         Rows({{"x", "y"}, {"1", ""}})},
        {"an empty quoted field is empty", "a,\"\",c\n", Rows({{"a", "", "c"}})},
        {"GB18030 text, as Chinese spreadsheets save CSV", QByteArray("\xC9\xCC\xC6\xB7,\xB1\xE0\xC2\xEB\n001,2\n"),
         Rows({{"商品", "编码"}, {"001", "2"}})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const QString path = dir.file(QStringLiteral("导入.csv"));
        WriteFile(path, c.bytes);
        QString error;
        const auto sheet = ReadWorkbook(path, &error);
        ASSERT_TRUE(sheet) << error.toStdString();
        EXPECT_EQ(sheet->rows, c.rows);
    }
}

// A CSV file is read in pieces of 64 KB: fields and line breaks that
// straddle two pieces are read as one, and a file whose text turns out not
// to be UTF-8 only near its end is read again as GB18030.
TEST(WorkbookReader, CsvTextReadInPieces)
{
    QByteArray bytes = "编码,说明\r\n";
    QList<QStringList> rows{{"编码", "说明"}};
    for (int i = 0; bytes.size() < 3 * 1024 * 1024; ++i) {
        const QByteArray code = QByteArray::number(i);
        // A quoted field holding a CRLF and a doubled quote, on lines of
        // varying length so that the pieces end in every part of it.
        bytes += code + ",\"" + QByteArray(i % 97, 'x') + "\r\n\"\"\"\r\n";
        rows.append({QString::fromLatin1(code), QString(i % 97, u'x') + "\n\""});
    }
    QList<QStringList> gbRows = rows;
    QByteArray gb = bytes;
    gb += "\xC9\xCC\xC6\xB7,\xB1\xE0\xC2\xEB\r\n";
    gbRows.append(QStringList{"商品", "编码"});
    // Re-encoded, the first row's UTF-8 must become GB18030 too.
    QStringEncoder toGb("GB18030");
    const QByteArray gbTitles = toGb.encode(QStringLiteral("编码,说明"));
    gb.replace(QByteArray("编码,说明"), gbTitles);
    TempDir dir;
    for (const auto &[file, content, expected] : {std::tuple{"utf8.csv", bytes, rows}, std::tuple{"gb.csv", gb, gbRows}}) {
        SCOPED_TRACE(file);
        const QString path = dir.file(QString::fromLatin1(file));
        WriteFile(path, content);
        QString error;
        const auto sheet = ReadWorkbook(path, &error);
        ASSERT_TRUE(sheet) << error.toStdString();
        EXPECT_EQ(sheet->rows.size(), expected.size());
        EXPECT_TRUE(sheet->rows == expected);
    }
}

// ---------------------------------------------------------------------------
// Files that cannot be imported: a message that says why, never a crash.

TEST(WorkbookReader, RefusesWhatItCannotReadWithAMessage)
{
    TempDir dir;
    const QByteArray xlsx = FileBytes(FixtureDir() + QStringLiteral("openpyxl_active1.xlsx"));
    const QByteArray xls = FileBytes(FixtureDir() + QStringLiteral("xlwt_active1.xls"));
    // A directory entry's name length of 0xFFFF: libfreexl would read 64 KB
    // past the entry.
    QByteArray longName = xls;
    const QString workbookName = QStringLiteral("Workbook");
    const qsizetype entry = longName.indexOf(QByteArray(reinterpret_cast<const char *>(workbookName.utf16()), 16));
    longName[entry + 0x40] = '\xFF';
    longName[entry + 0x41] = '\xFF';
    ASSERT_FALSE(xlsx.isEmpty());
    ASSERT_FALSE(xls.isEmpty());

    const struct {
        const char *name;
        const char *file;
        std::optional<QByteArray> bytes;  // none: the file is not created
        const char *message;              // part of the message
    } cases[] = {
        {"missing file", "缺失.xlsx", std::nullopt, "文件不存在"},
        {"empty .xlsx", "empty.xlsx", QByteArray(), "空文件"},
        {"empty .csv", "empty.csv", QByteArray(), "空文件"},
        {"CSV of blanks only", "blank.csv", QByteArray("\xEF\xBB\xBF\n,,\n"), "没有数据"},
        {".xlsx that is text", "text.xlsx", QByteArray("a,b\n1,2\n"), "不是 .xlsx 工作簿"},
        {".xlsx cut short", "cut.xlsx", xlsx.left(xlsx.size() / 2), "损坏"},
        // The parts' data overwritten, their directory intact.
        {".xlsx with damaged parts", "bits.xlsx", xlsx.left(100) + QByteArray(xlsx.size() - 1300, 'x') + xlsx.right(1200),
         "损坏"},
        {".xls cut short", "cut.xls", xls.left(xls.size() / 3), "无法读取工作簿 cut.xls"},
        {".xls with a directory name of 64 KB", "names.xls", longName, "已损坏"},
        {".xls of random bytes", "noise.xls", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") + QByteArray(600, '\x7f'),
         "无法读取工作簿 noise.xls"},
        {"ZIP that is no workbook", "other.xlsx", FileBytes(FixtureDir() + QStringLiteral("not_a_workbook.xlsx")),
         "不是 Excel 或 OpenDocument 工作簿"},
        {"wrong extension", "settings.txt", QByteArray("a,b\n"), "不支持的文件类型"},
        {"no extension", "settings", xlsx, "不支持的文件类型"},
        {"binary .csv", "image.csv", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "不是 CSV"},
        {"unclosed quote in CSV", "quote.csv", QByteArray("a,b\n1,\"open\n2,3\n"), "第 2 行的引号没有闭合"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.file(QString::fromUtf8(c.file));
        if (c.bytes) WriteFile(path, *c.bytes);
        QString error;
        const auto sheet = ReadWorkbook(path, &error);
        EXPECT_FALSE(sheet);
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << error.toStdString();
    }
    QString error;

    EXPECT_FALSE(ReadWorkbook(dir.path() + QStringLiteral("folder.xlsx"), &error));
    QDir(dir.path()).mkdir(QStringLiteral("folder.xlsx"));
    EXPECT_FALSE(ReadWorkbook(dir.path() + QStringLiteral("folder.xlsx"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("不是文件"))) << error.toStdString();
}

// Whatever the format and whatever the file is named, an encrypted workbook
// is reported as encrypted, not as damaged or as having no sheet.
TEST(WorkbookReader, EncryptedWorkbooksSayTheyAreEncrypted)
{
    TempDir dir;
    const QByteArray filePass = encrypted_workbooks::XlsWithFilePass();
    const QByteArray package = encrypted_workbooks::CompoundFileWithEncryptedPackage();
    ASSERT_FALSE(filePass.isEmpty());
    ASSERT_FALSE(package.isEmpty());
    const struct {
        const char *file;
        QByteArray bytes;
    } cases[] = {
        {"encrypted.ods", FileBytes(FixtureDir() + QStringLiteral("encrypted.ods"))},
        {"password.xls", filePass},
        {"password renamed.xlsx", filePass},
        {"package.xlsx", package},
        {"package.xls", package},
        {"package.ods", package},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = dir.file(QString::fromUtf8(c.file));
        WriteFile(path, c.bytes);
        QString error;
        EXPECT_FALSE(ReadWorkbook(path, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("工作簿已加密，请先在表格程序中取消密码后再导入。"))) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.file))) << error.toStdString();
    }
    // The unencrypted original still reads.
    const QString plain = dir.file(QStringLiteral("plain.xls"));
    WriteFile(plain, encrypted_workbooks::PlainXls());
    QString error;
    EXPECT_TRUE(ReadWorkbook(plain, &error)) << error.toStdString();
}

TEST(WorkbookReader, ChooserFilterOffersEveryFormat)
{
    const QString filter = WorkbookFileFilter();
    for (const char *pattern : {"*.xlsx", "*.xls", "*.ods", "*.csv"})
        EXPECT_TRUE(filter.section(QStringLiteral(";;"), 0, 0).contains(QString::fromUtf8(pattern))) << pattern;
}

} // namespace
