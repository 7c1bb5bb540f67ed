// The sheet that was active when a legacy Excel workbook (.xls) was saved.
// libfreexl reads the cells but does not say which sheet was active, so this
// reads just enough of the file to tell: the OLE compound file's "Workbook"
// (BIFF8) or "Book" (BIFF5) stream, and in its globals the sheet records
// (BOUNDSHEET, in tab order) and the window record (WINDOW1) whose itabCur
// names the active tab. The file comes from a user: every read is checked,
// and any doubt or damage gives no answer, so that the caller falls back to
// the first sheet.
#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

struct XlsActiveTab {
    // Position among all the workbook's sheets in tab order (worksheets,
    // charts, macro sheets), which is how libfreexl numbers its sheets.
    int index = 0;
    // The sheet's name; empty when it cannot be decoded here (BIFF5 names
    // in a code page other than ASCII).
    QString name;
};

// Nothing when the workbook names no active tab, the active tab is not a
// worksheet, the file is encrypted, or anything in it is out of place.
std::optional<XlsActiveTab> XlsActiveSheet(QByteArrayView file);
std::optional<XlsActiveTab> XlsActiveSheetOfFile(const QString &path);

// Whether the compound file is encrypted: a workbook stream whose globals
// hold a FILEPASS record, or the EncryptionInfo and EncryptedPackage streams
// of an encrypted Office Open XML or OpenDocument package.
bool XlsIsEncrypted(QByteArrayView file);

// The largest extent the DIMENSION records of the workbook stream give its
// sheets (rows, columns, each counted from the first), which libfreexl
// takes as the size of a sheet to hold; nothing when the stream cannot be
// read. `damaged` when a directory entry's name or a record is longer than
// the format allows, or the text of a label, format, formula result or sheet
// name runs past its record (all of which libfreexl would read beyond).
struct XlsExtent {
    qint64 rows = 0;
    qint64 columns = 0;
    bool damaged = false;
};
std::optional<XlsExtent> XlsLargestExtent(QByteArrayView file);
