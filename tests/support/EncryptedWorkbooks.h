// Encrypted workbooks made from a committed .xls fixture: the same file with
// a FILEPASS record in its globals (as a spreadsheet program writes a
// password-protected .xls), and the same file whose workbook stream is an
// EncryptedPackage (as an encrypted .xlsx or .ods is stored, in a compound
// file whatever its name).
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace encrypted_workbooks {

inline QByteArray PlainXls()
{
    QFile file(qEnvironmentVariable("GOODSBACK_SOURCE_DIR") + QStringLiteral("/tests/fixtures/workbooks/xlwt_active1.xls"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The record after the globals' BOF (INTERFACEHDR) becomes a FILEPASS of the same size.
inline QByteArray XlsWithFilePass()
{
    QByteArray bytes = PlainXls();
    const qsizetype bof = bytes.indexOf(QByteArray("\x09\x08\x10\x00\x00\x06\x05\x00", 8));
    if (bof < 0) return {};
    bytes[bof + 20] = '\x2F';
    bytes[bof + 21] = '\x00';
    return bytes;
}

// The directory entry "Workbook" renamed "EncryptedPackage".
inline QByteArray CompoundFileWithEncryptedPackage()
{
    QByteArray bytes = PlainXls();
    const QString from = QStringLiteral("Workbook");
    const qsizetype entry = bytes.indexOf(QByteArray(reinterpret_cast<const char *>(from.utf16()), from.size() * 2));
    if (entry < 0) return {};
    const QString to = QStringLiteral("EncryptedPackage");
    QByteArray name(reinterpret_cast<const char *>(to.utf16()), to.size() * 2);
    name.append(2, '\0');
    bytes.replace(entry, name.size(), name);
    bytes[entry + 0x40] = char(name.size());
    bytes[entry + 0x41] = '\0';
    return bytes;
}

} // namespace encrypted_workbooks
