/*
 * Runtime helpers shared by the fuzz targets. FuzzCheck stops the process with abort, so libFuzzer
 * records a crash and a corpus replay fails. FuzzScratchFile rewrites one file in a single
 * per-process folder. FuzzPackage turns "!PART" text into a stored, uncompressed ZIP package:
 * SplitParts finds the parts, and each part gets a local header, a central-directory entry with
 * its CRC-32, and a closing end record. FuzzLiteralsClosed scans SQL outside its quoted literals,
 * and ReplayFuzzCorpus feeds the committed files to a target in name order.
 */
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <array>
#include <cstdio>
#include <cstdlib>

void FuzzCheck(bool condition, const char *text, const char *file, int line)
{
    if (condition) return;
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, text);
    std::abort();
}

QString FuzzScratchFile(const QString &fileName, const QByteArray &bytes)
{
    // In memory where the system has such a folder: the INI file is saved
    // (and synced) on every input.
    static const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    // Static, so the folder is created once per process and removed when the process ends; every
    // call with the same `fileName` truncates and rewrites the same file.
    static QTemporaryDir folder(base + QStringLiteral("/goodsback-fuzz-XXXXXX"));
    const QString path = folder.filePath(fileName);
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(bytes) == bytes.size());
    return path;
}

namespace {

quint32 PackageCrc32(const QByteArray &bytes)
{
    // The standard CRC-32 table, built once on first use, as the ZIP format stores it in both
    // headers of each entry.
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char ch : bytes) crc = table[(crc ^ quint8(ch)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Writes little-endian, as ZIP requires, and keeps only the low 16 bits of `value`.
void PutU16(QByteArray &out, quint32 value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

void PutU32(QByteArray &out, quint32 value)
{
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

struct PackagePart {
    QByteArray name;
    QByteArray content;
};

QList<PackagePart> SplitParts(const QByteArray &input)
{
    static const QByteArray marker("\n!PART ");
    QList<PackagePart> parts;
    qsizetype at = 0;  // just past "!PART "
    // The added newline makes an input that begins with "!PART " start with the full marker, and
    // `at` = 7 (the marker's size) points just past it. Example: "!PART a\nxy\n!PART b\nz" gives
    // part "a" with content "xy" and part "b" with content "z". The newline before each later
    // marker belongs to the marker, not to the content, and a name line with no newline gets empty
    // content.
    const QByteArray text = '\n' + input;
    at = 7;
    while (at <= text.size()) {
        const qsizetype lineEnd = text.indexOf('\n', at);
        const qsizetype nameEnd = lineEnd < 0 ? text.size() : lineEnd;
        const qsizetype next = lineEnd < 0 ? -1 : text.indexOf(marker, lineEnd);
        const qsizetype contentEnd = next < 0 ? text.size() : next;
        PackagePart part{text.mid(at, nameEnd - at), lineEnd < 0 ? QByteArray() : text.mid(lineEnd + 1, contentEnd - lineEnd - 1)};
        parts.append(part);
        if (next < 0) break;
        at = next + marker.size();
    }
    return parts;
}

} // namespace

QByteArray FuzzPackage(const QByteArray &input)
{
    // Input without the leading marker passes through unchanged, so a corpus file that is already
    // a ZIP still reaches the reader.
    if (!input.startsWith("!PART ")) return input;
    QByteArray out, directory;
    const QList<PackagePart> parts = SplitParts(input);
    for (const PackagePart &part : parts) {
        const quint32 crc = PackageCrc32(part.content);
        // The offset of this part's local header, recorded so that its central-directory entry can
        // point back to it.
        const quint32 offset = quint32(out.size());
        PutU32(out, 0x04034b50);
        PutU16(out, 20);
        PutU16(out, 0);      // flags
        PutU16(out, 0);      // stored
        PutU16(out, 0);      // time
        PutU16(out, 0x21);   // 1980-01-01
        PutU32(out, crc);
        // Method 0 stores the data uncompressed, so the compressed and uncompressed sizes are both
        // the content's size.
        PutU32(out, quint32(part.content.size()));
        PutU32(out, quint32(part.content.size()));
        PutU16(out, quint32(part.name.size()));
        PutU16(out, 0);
        out += part.name;
        out += part.content;

        PutU32(directory, 0x02014b50);
        PutU16(directory, 20);
        PutU16(directory, 20);
        PutU16(directory, 0);
        PutU16(directory, 0);
        PutU16(directory, 0);
        PutU16(directory, 0x21);
        PutU32(directory, crc);
        PutU32(directory, quint32(part.content.size()));
        PutU32(directory, quint32(part.content.size()));
        PutU16(directory, quint32(part.name.size()));
        PutU16(directory, 0);  // extra
        PutU16(directory, 0);  // comment
        PutU16(directory, 0);  // disk
        PutU16(directory, 0);  // internal attributes
        PutU32(directory, 0);  // external attributes
        PutU32(directory, offset);
        directory += part.name;
    }
    // The central directory follows the last part. The end record then gives the entry count twice
    // (this disk and all disks), the directory's size and its offset.
    const quint32 directoryOffset = quint32(out.size());
    out += directory;
    PutU32(out, 0x06054b50);
    PutU16(out, 0);
    PutU16(out, 0);
    PutU16(out, quint32(parts.size()));
    PutU16(out, quint32(parts.size()));
    PutU32(out, quint32(directory.size()));
    PutU32(out, directoryOffset);
    PutU16(out, 0);
    return out;
}

bool FuzzLiteralsClosed(const QString &sql)
{
    QString outside;
    bool inLiteral = false;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar ch = sql[i];
        if (inLiteral) {
            if (ch == u'\'') {
                // A doubled quote inside a literal is an escaped quote: the loop skips the second
                // quote and stays inside the literal.
                if (i + 1 < sql.size() && sql[i + 1] == u'\'') ++i;
                else inLiteral = false;
            }
        } else if (ch == u'\'') {
            inLiteral = true;
            // Each literal is replaced by a single space, so text on either side cannot join;
            // "-'x'-" scans as "- -" and not as "--".
            outside += u' ';
        } else {
            outside += ch;
        }
    }
    return !inLiteral && !outside.contains(u';') && !outside.contains(QLatin1String("--"))
           && !outside.contains(QLatin1String("/*"));
}

int ReplayFuzzCorpus(const QString &name, FuzzTarget target)
{
    // A folder that does not exist lists no files, so the count comes back 0. Each target's own
    // return value is ignored.
    const QDir folder(qEnvironmentVariable("GOODSBACK_SOURCE_DIR") + QStringLiteral("/fuzz/corpus/") + name);
    int fed = 0;
    for (const QString &entry : folder.entryList(QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(entry));
        FUZZ_CHECK(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        target(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
        ++fed;
    }
    return fed;
}
