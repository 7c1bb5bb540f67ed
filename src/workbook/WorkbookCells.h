// What the workbook readers share: the sparse cell collector that yields the
// used rectangle, and the texts of numbers and dates.
#pragma once

#include "workbook/WorkbookSheet.h"

#include <QDate>
#include <QHash>
#include <QMap>

#include <optional>
#include <vector>

class QXmlStreamReader;

// How much of a workbook the readers take in. A reader holds memory in
// proportion to the cells it keeps, so these bound what any file, whatever
// it claims, can cost; a sheet beyond them is refused with a message naming
// the limit, never cut short.
struct WorkbookLimits {
    // Non-empty cells of a sheet, and cells of its used rectangle.
    qint64 maxCells = 4'000'000;
    // The uncompressed size of one part of an .xlsx or .ods package.
    qint64 maxPartBytes = 256ll * 1024 * 1024;
};
// The limits in force (tests lower them to show a refusal on a small file).
WorkbookLimits &ActiveWorkbookLimits();

// Collects the non-empty cells of one sheet and turns them into the rectangle
// from the first to the last non-empty row and column.
class SheetCells {
public:
    // Sets a cell (0-based); empty texts are not stored. False, with a
    // message naming the limit, when a non-empty cell lies beyond the
    // sheet's rows or columns or would make more cells than the limit.
    bool set(qint64 row, qint64 column, const QString &text, QString *error);
    bool isEmpty() const { return m_rows.empty(); }
    // The used rectangle, or nothing (with a message) when it is too large to
    // hold, so that a stray cell far away cannot exhaust the memory.
    std::optional<QList<QStringList>> rectangle(QString *error) const;

    // The limits of a spreadsheet.
    static constexpr qint64 MaxRows = 1048576;
    static constexpr qint64 MaxColumns = 16384;

private:
    // Rows in ascending order, each with its cells in ascending column order.
    // Writers store cells in reading order, so nearly every cell is appended.
    using Row = std::vector<std::pair<qint64, QString>>;
    std::vector<std::pair<qint64, Row>> m_rows;
    qint64 m_firstColumn = -1;
    qint64 m_lastColumn = -1;
    qint64 m_count = 0;  // non-empty cells held
};

// The messages of the limits.
QString TooManyCellsMessage();
QString PartTooLargeMessage(const QString &part);

// A number as plain decimal text: integers without a decimal point or
// exponent (20050706), others with at most 15 significant digits, as a
// spreadsheet shows them (0.1 + 0.2 gives 0.3), never with an exponent.
QString NumberText(double value);

// YYYYMMDD of a date, the form in which dates are typed into the settings.
QString DateText(const QDate &date);

// The date of a spreadsheet serial day number (days since 1899-12-30, or since
// 1904-01-01 in workbooks that use the 1904 date system); invalid when out of range.
QDate SerialDate(double serial, bool date1904);

// YYYYMMDD of an ISO 8601 date or date-time text ("2005-07-06",
// "2005-07-06T10:00:00"); empty when the text is not such a date.
QString IsoDateText(QStringView iso);

// Sets `*error` when the caller asked for it.
inline void SetError(QString *error, const QString &message)
{
    if (error) *error = message;
}

// What a reader says of a workbook a password encrypted: it cannot be read
// until the password is taken off in the spreadsheet program.
QString EncryptedWorkbookMessage();

// Whether a workbook part was well-formed XML; if not, a message naming it.
bool CheckXml(const QXmlStreamReader &xml, const QString &part, QString *error);
