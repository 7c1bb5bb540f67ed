#include "workbook/XlsReader.h"

#include "workbook/WorkbookCells.h"
#include "workbook/XlsActiveSheet.h"

#include <QFile>

#include <freexl.h>

namespace {

// Closes the handle however the read ends (freexl wants that even after a failed open).
struct FreexlHandle {
    const void *handle = nullptr;
    ~FreexlHandle()
    {
        if (handle) freexl_close(handle);
    }
};

QString FreexlErrorText(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("文件不存在或无法打开");
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("内存不足");
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return QStringLiteral("文件不是 Excel 97-2003 工作簿");
    case FREEXL_UNSUPPORTED_CHARSET:
    case FREEXL_INVALID_CHARACTER:
        return QStringLiteral("文件的字符编码无法识别");
    default:
        // Any other code, including unlisted failures, is shown by number so the message still
        // tells them apart.
        return QStringLiteral("文件已损坏（错误 %1）").arg(code);
    }
}

QString CellText(const FreeXL_CellValue &cell)
{
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return QString::number(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return NumberText(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        return QString::fromUtf8(cell.value.text_value);
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME: {
        // "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS": the date as YYYYMMDD.
        const QString text = QString::fromUtf8(cell.value.text_value);
        // When IsoDateText gives nothing, the raw text libfreexl produced is kept.
        const QString date = IsoDateText(text);
        return date.isEmpty() ? text : date;
    }
    case FREEXL_CELL_TIME:
        return QString::fromUtf8(cell.value.text_value);
    default:
        return QString();  // empty, and the error values
    }
}

QString SheetName(const void *handle, unsigned short index)
{
    const char *name = nullptr;
    // A failed lookup or a null name gives an empty string, which never equals a non-empty active
    // name.
    if (freexl_get_worksheet_name(handle, index, &name) != FREEXL_OK || !name)
        return QString();
    return QString::fromUtf8(name);
}

// The sheet that was active when the workbook was saved, as libfreexl numbers
// its sheets (every sheet in tab order). libfreexl does not tell, so the
// file's own records are read; the name they give confirms the position, or
// finds the sheet should the numbering differ. Any doubt: the first sheet.
unsigned short ActiveSheetIndex(const void *handle, unsigned int sheets, const QString &path)
{
    const auto active = XlsActiveSheetOfFile(path);
    if (!active)
        return 0;
    // Example: the records give index 2 named "Data" and there are 3 sheets. If libfreexl's sheet
    // 2 is "Data", 2 is returned; otherwise the name search below runs. An empty name lets the
    // position stand alone.
    if (unsigned(active->index) < sheets
        && (active->name.isEmpty() || SheetName(handle, (unsigned short)active->index) == active->name))
        return (unsigned short)active->index;
    // The search stops at 0xFFFF because libfreexl takes sheet indexes as unsigned short.
    if (!active->name.isEmpty())
        for (unsigned int i = 0; i < sheets && i <= 0xFFFF; ++i)
            if (SheetName(handle, (unsigned short)i) == active->name)
                return (unsigned short)i;
    return 0;
}

} // namespace

std::optional<SheetText> ReadXls(const QString &path, QString *error)
{
    FreexlHandle xls;
    const int opened = freexl_open(QFile::encodeName(path).constData(), &xls.handle);
    if (opened != FREEXL_OK) {
        SetError(error, FreexlErrorText(opened));
        return std::nullopt;
    }
    unsigned int info = 0;
    if (freexl_get_info(xls.handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
        SetError(error, EncryptedWorkbookMessage());
        return std::nullopt;
    }
    unsigned int sheets = 0;
    if (freexl_get_info(xls.handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0) {
        SetError(error, QStringLiteral("工作簿中没有工作表"));
        return std::nullopt;
    }
    // The result is always below `sheets`, and `sheets` is at least 1 here, so 0 is a valid
    // fallback.
    const unsigned short index = ActiveSheetIndex(xls.handle, sheets, path);
    const char *name = nullptr;
    unsigned int rowCount = 0;
    unsigned short columnCount = 0;
    // Each call runs only if the previous one succeeded, so the first failing code is the one
    // reported.
    int rc = freexl_select_active_worksheet(xls.handle, index);
    if (rc == FREEXL_OK) rc = freexl_get_worksheet_name(xls.handle, index, &name);
    if (rc == FREEXL_OK) rc = freexl_worksheet_dimensions(xls.handle, &rowCount, &columnCount);
    if (rc != FREEXL_OK) {
        SetError(error, FreexlErrorText(rc));
        return std::nullopt;
    }
    SheetCells cells;
    // Cells are read row by row; one unreadable cell or a refused set() abandons the whole sheet.
    for (unsigned int r = 0; r < rowCount; ++r) {
        for (unsigned short c = 0; c < columnCount; ++c) {
            FreeXL_CellValue cell;
            rc = freexl_get_cell_value(xls.handle, r, c, &cell);
            if (rc != FREEXL_OK) {
                SetError(error, FreexlErrorText(rc));
                return std::nullopt;
            }
            if (!cells.set(r, c, CellText(cell), error)) return std::nullopt;
        }
    }
    auto rows = cells.rectangle(error);
    if (!rows) return std::nullopt;
    // A null name from libfreexl becomes an empty sheet name.
    return SheetText{QString::fromUtf8(name ? name : ""), *rows};
}
