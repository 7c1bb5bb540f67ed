#include "workbook/WorkbookReader.h"

#include "workbook/CsvReader.h"
#include "workbook/OdsReader.h"
#include "workbook/WorkbookCells.h"
#include "workbook/WorkbookZip.h"
#include "workbook/XlsActiveSheet.h"
#include "workbook/XlsReader.h"
#include "workbook/XlsxReader.h"

#include <QFile>
#include <QFileInfo>

namespace {

// No sheet a person fills in is larger; a larger file is refused before it is read.
constexpr qint64 MaxFileSize = 256ll * 1024 * 1024;

const QStringList &Extensions()
{
    static const QStringList list = {QStringLiteral("xlsx"), QStringLiteral("xls"), QStringLiteral("ods"),
                                     QStringLiteral("csv")};
    return list;
}

// Reads a ZIP package as .xlsx or .ods, whichever its parts say it is.
std::optional<SheetText> ReadPackage(const QByteArray &data, QString *error)
{
    WorkbookZip zip;
    if (!zip.open(data, error)) return std::nullopt;
    QString ignored;
    const auto mimetype = zip.contains(QStringLiteral("mimetype"))
                              ? zip.read(QStringLiteral("mimetype"), &ignored)
                              : std::optional<QByteArray>();
    if (mimetype && mimetype->trimmed() == "application/vnd.oasis.opendocument.spreadsheet") return ReadOds(zip, error);
    if (zip.contains(QStringLiteral("[Content_Types].xml"))) return ReadXlsx(zip, error);
    if (!mimetype && zip.contains(QStringLiteral("content.xml"))) return ReadOds(zip, error);
    SetError(error, QStringLiteral("文件不是 Excel 或 OpenDocument 工作簿"));
    return std::nullopt;
}

// A compound file is a legacy .xls, or an .xlsx or .ods that a password
// encrypted (which is stored as a compound file holding the encrypted
// package, whatever the file's name says). An encrypted .xls is told by its
// FILEPASS record: libfreexl would read no sheet from it.
std::optional<SheetText> ReadCompoundFile(const QString &path, const QByteArray &data, QString *error)
{
    static const QByteArray encrypted = QByteArray::fromRawData(
        reinterpret_cast<const char *>(u"EncryptedPackage"), qsizetype(sizeof(u"EncryptedPackage") - 2));
    if (data.contains(encrypted) || XlsIsEncrypted(data)) {
        SetError(error, EncryptedWorkbookMessage());
        return std::nullopt;
    }
    // libfreexl makes room for each sheet as large as its DIMENSION record
    // says: a sheet that claims more cells than the limit is refused first.
    // libfreexl is handed only a compound file whose workbook stream could be
    // read here: it trusts the lengths the file gives.
    const auto extent = XlsLargestExtent(data);
    if (!extent) {
        SetError(error, QStringLiteral("文件不是 Excel 97-2003 工作簿，或已损坏"));
        return std::nullopt;
    }
    if (extent->damaged) {
        SetError(error, QStringLiteral("文件已损坏（记录的长度与内容不符）"));
        return std::nullopt;
    }
    if (extent->rows * extent->columns > ActiveWorkbookLimits().maxCells) {
        SetError(error, QStringLiteral("工作表的数据区域过大（%1 行 × %2 列，超过 %3 个单元格的上限），无法读取")
                            .arg(extent->rows).arg(extent->columns).arg(ActiveWorkbookLimits().maxCells));
        return std::nullopt;
    }
    return ReadXls(path, error);
}

bool IsBinaryWorkbook(const QByteArray &head)
{
    return head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06")
           || head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
}

// The sheet read from file `name`, or the message of why there is none.
std::optional<SheetText> CheckedSheet(const std::optional<SheetText> &sheet, const QString &name, const QString &detail,
                                      QString *error)
{
    if (!sheet) {
        SetError(error, QStringLiteral("无法读取工作簿 %1：%2").arg(name, detail));
        return std::nullopt;
    }
    if (sheet->rows.isEmpty()) {
        SetError(error, sheet->sheetName.isEmpty()
                            ? QStringLiteral("文件 %1 中没有数据").arg(name)
                            : QStringLiteral("工作簿 %1 的工作表“%2”中没有数据").arg(name, sheet->sheetName));
        return std::nullopt;
    }
    return sheet;
}

} // namespace

std::optional<SheetText> ReadWorkbookContent(const QByteArray &data, const QString &path, QString *error)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    if (data.startsWith("PK\x03\x04") || data.startsWith("PK\x05\x06")) return ReadPackage(data, error);
    if (data.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) return ReadCompoundFile(path, data, error);
    if (extension == u"csv") return ReadCsv(data, error);
    SetError(error, QStringLiteral("文件内容不是 .%1 工作簿").arg(extension));
    return std::nullopt;
}

std::optional<SheetText> ReadWorkbook(const QString &path, QString *error)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const auto fail = [&](const QString &message) -> std::optional<SheetText> {
        SetError(error, message);
        return std::nullopt;
    };
    const QString extension = info.suffix().toLower();
    if (!Extensions().contains(extension))
        return fail(QStringLiteral("不支持的文件类型：%1（可以导入 .xlsx、.xls、.ods 和 .csv 文件）").arg(name));
    if (!info.exists()) return fail(QStringLiteral("文件不存在：%1").arg(path));
    if (!info.isFile()) return fail(QStringLiteral("不是文件：%1").arg(path));
    if (info.size() > MaxFileSize) return fail(QStringLiteral("文件 %1 过大，无法导入").arg(name));

    // The file is read once, read-only, and closed at once; it is neither
    // changed nor locked.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("无法打开文件 %1：%2").arg(name, file.errorString()));
    QString detail;
    std::optional<SheetText> sheet;
    if (extension == u"csv" && info.size() > 0 && !IsBinaryWorkbook(file.peek(8))) {
        // CSV text is read a piece at a time; a package or compound file is
        // read whole (it is compressed, or libfreexl reads it again).
        sheet = ReadCsv(file, &detail);
        file.close();
        return CheckedSheet(sheet, name, detail, error);
    }
    const QByteArray data = file.readAll();
    const bool readFailed = file.error() != QFileDevice::NoError;
    const QString readError = file.errorString();
    file.close();
    if (readFailed) return fail(QStringLiteral("无法读取文件 %1：%2").arg(name, readError));
    if (data.isEmpty()) return fail(QStringLiteral("文件 %1 是空文件，没有可导入的内容").arg(name));

    sheet = ReadWorkbookContent(data, path, &detail);
    return CheckedSheet(sheet, name, detail, error);
}

QString WorkbookFileFilter()
{
    return QStringLiteral("工作簿 (*.xlsx *.xls *.ods *.csv *.XLSX *.XLS *.ODS *.CSV);;"
                          "Excel 工作簿 (*.xlsx *.xls *.XLSX *.XLS);;"
                          "OpenDocument 电子表格 (*.ods *.ODS);;"
                          "CSV 文本 (*.csv *.CSV);;"
                          "所有文件 (*)");
}
