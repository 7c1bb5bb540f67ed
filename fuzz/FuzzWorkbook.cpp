// Fuzz targets of the workbook readers: an .xlsx or .ods package (built from
// parts, or a ZIP file as it is), a CSV text, and a legacy .xls file, each
// read as the import reads a file. What comes back must be a rectangle
// within the limits, or a message.
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "workbook/WorkbookCells.h"
#include "workbook/WorkbookReader.h"
#include "workbook/XlsActiveSheet.h"

namespace {

void CheckWorkbookResult(const std::optional<SheetText> &sheet, const QString &error)
{
    if (!sheet) {
        FUZZ_CHECK(!error.isEmpty());
        return;
    }
    const qsizetype width = sheet->rows.isEmpty() ? 0 : sheet->rows.front().size();
    FUZZ_CHECK(qint64(sheet->rows.size()) <= SheetCells::MaxRows);
    FUZZ_CHECK(width <= SheetCells::MaxColumns);
    FUZZ_CHECK(qint64(sheet->rows.size()) * width <= ActiveWorkbookLimits().maxCells);
    for (const QStringList &row : sheet->rows) FUZZ_CHECK(row.size() == width);
}

void ReadFuzzedWorkbook(const QByteArray &bytes, const QString &fileName)
{
    QString error;
    const std::optional<SheetText> sheet = ReadWorkbookContent(bytes, fileName, &error);
    CheckWorkbookResult(sheet, error);
}

} // namespace

int FuzzXlsx(const uint8_t *data, size_t size)
{
    ReadFuzzedWorkbook(FuzzPackage(FuzzBytes(data, size)), QStringLiteral("fuzz.xlsx"));
    return 0;
}

int FuzzOds(const uint8_t *data, size_t size)
{
    ReadFuzzedWorkbook(FuzzPackage(FuzzBytes(data, size)), QStringLiteral("fuzz.ods"));
    return 0;
}

int FuzzCsv(const uint8_t *data, size_t size)
{
    ReadFuzzedWorkbook(FuzzBytes(data, size), QStringLiteral("fuzz.csv"));
    return 0;
}

int FuzzXls(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzBytes(data, size);
    (void)XlsActiveSheet(bytes);
    // libfreexl reads from a file.
    const QString path = FuzzScratchFile(QStringLiteral("fuzz.xls"), bytes);
    QString error;
    const std::optional<SheetText> sheet = ReadWorkbook(path, &error);
    CheckWorkbookResult(sheet, error);
    return 0;
}
