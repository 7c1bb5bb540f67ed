#include "workbook/XlsActiveSheet.h"

#include <QFile>

#include <cstring>
#include <vector>

namespace {

// Sector numbers at or above this one are markers (end of chain, free, ...).
constexpr quint32 kMaxRegularSector = 0xFFFFFFFA;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kNoEntry = 0xFFFFFFFF;
constexpr int kHeaderDifatEntries = 109;
constexpr int kDirEntrySize = 128;

constexpr quint16 kBof = 0x0809;
constexpr quint16 kEof = 0x000A;
constexpr quint16 kFilePass = 0x002F;
constexpr quint16 kWindow1 = 0x003D;
constexpr quint16 kBoundSheet = 0x0085;
constexpr quint16 kDimension = 0x0200;
constexpr quint16 kMaxRecordSize = 8224;

quint16 U16(const unsigned char *p) { return quint16(p[0] | (p[1] << 8)); }
quint32 U32(const unsigned char *p) { return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24); }

// Where the bytes come from: the file's content in memory or the file itself.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual qint64 size() const = 0;
    // Exactly `length` bytes from `offset`, or false.
    virtual bool read(qint64 offset, void *out, qint64 length) const = 0;
};

class ViewSource : public ByteSource {
public:
    explicit ViewSource(QByteArrayView bytes) : m_bytes(bytes) {}
    qint64 size() const override { return m_bytes.size(); }
    bool read(qint64 offset, void *out, qint64 length) const override
    {
        if (offset < 0 || length < 0 || offset > m_bytes.size() || length > m_bytes.size() - offset)
            return false;
        std::memcpy(out, m_bytes.data() + offset, size_t(length));
        return true;
    }

private:
    QByteArrayView m_bytes;
};

class FileSource : public ByteSource {
public:
    explicit FileSource(QFile &file) : m_file(file), m_size(file.size()) {}
    qint64 size() const override { return m_size; }
    bool read(qint64 offset, void *out, qint64 length) const override
    {
        if (offset < 0 || length < 0 || offset > m_size || length > m_size - offset)
            return false;
        return m_file.seek(offset) && m_file.read(static_cast<char *>(out), length) == length;
    }

private:
    QFile &m_file;
    qint64 m_size;
};

// A stream of the compound file: its chunks (sectors, or mini sectors of the
// mini stream) as offsets in the file, in stream order.
struct Stream {
    const ByteSource *source = nullptr;
    std::vector<qint64> chunks;
    qint64 chunkSize = 0;
    qint64 size = 0;

    bool read(qint64 offset, void *out, qint64 length) const
    {
        if (offset < 0 || length < 0 || offset > size || length > size - offset)
            return false;
        auto *to = static_cast<unsigned char *>(out);
        while (length > 0) {
            const auto chunk = size_t(offset / chunkSize);
            const qint64 within = offset % chunkSize;
            if (chunk >= chunks.size())
                return false;
            const qint64 n = std::min(length, chunkSize - within);
            if (!source->read(chunks[chunk] + within, to, n))
                return false;
            to += n;
            offset += n;
            length -= n;
        }
        return true;
    }
};

class CompoundFile {
public:
    explicit CompoundFile(const ByteSource &source) : m_source(source) {}

    bool open()
    {
        unsigned char header[512];
        static const unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
        if (!m_source.read(0, header, sizeof header) || std::memcmp(header, signature, 8) != 0)
            return false;
        m_major = U16(header + 0x1A);
        const quint16 sectorShift = U16(header + 0x1E);
        const quint16 miniShift = U16(header + 0x20);
        if (U16(header + 0x1C) != 0xFFFE || (sectorShift != 9 && sectorShift != 12) || miniShift != 6)
            return false;
        m_sectorSize = qint64(1) << sectorShift;
        m_sectorCount = std::max<qint64>(0, (m_source.size() - m_sectorSize + m_sectorSize - 1) / m_sectorSize);
        m_miniCutoff = U32(header + 0x38);
        m_firstDirSector = U32(header + 0x30);
        m_firstMiniFatSector = U32(header + 0x3C);
        return readFat(header);
    }

    // The stream named `name` (letter case aside) among the root's children.
    std::optional<Stream> rootStream(const QString &name) const
    {
        const auto dir = chainStream(m_firstDirSector, -1);
        if (!dir)
            return std::nullopt;
        const qint64 entries = dir->size / kDirEntrySize;
        unsigned char root[kDirEntrySize];
        if (entries < 1 || !dir->read(0, root, kDirEntrySize) || root[0x42] != 5)
            return std::nullopt;
        // The root's children form a tree of siblings; walk it once.
        std::vector<bool> seen(size_t(entries), false);
        std::vector<quint32> pending{U32(root + 0x4C)};
        while (!pending.empty()) {
            const quint32 id = pending.back();
            pending.pop_back();
            if (id == kNoEntry || id == 0 || qint64(id) >= entries || seen[id])
                continue;
            seen[id] = true;
            unsigned char entry[kDirEntrySize];
            if (!dir->read(qint64(id) * kDirEntrySize, entry, kDirEntrySize))
                return std::nullopt;
            pending.push_back(U32(entry + 0x44));
            pending.push_back(U32(entry + 0x48));
            if (entry[0x42] == 2 && entryName(entry).compare(name, Qt::CaseInsensitive) == 0)
                return entryStream(entry, root);
        }
        return std::nullopt;
    }

    // Whether every directory entry's name length is one a name can have
    // (64 bytes at most): libfreexl converts the names by that length.
    bool directoryNamesFit() const
    {
        const auto dir = chainStream(m_firstDirSector, -1);
        if (!dir)
            return false;
        for (qint64 at = 0; at + kDirEntrySize <= dir->size; at += kDirEntrySize) {
            unsigned char length[2];
            if (!dir->read(at + 0x40, length, 2) || U16(length) > 64)
                return false;
        }
        return true;
    }

private:
    qint64 sectorOffset(quint32 sector) const { return (qint64(sector) + 1) * m_sectorSize; }

    bool readFat(const unsigned char *header)
    {
        const quint32 fatSectors = U32(header + 0x2C);
        if (qint64(fatSectors) > m_sectorCount)
            return false;
        std::vector<quint32> locations;
        for (int i = 0; i < kHeaderDifatEntries && locations.size() < fatSectors; ++i)
            locations.push_back(U32(header + 0x4C + 4 * i));
        // Further FAT sector numbers live in a chain of DIFAT sectors.
        quint32 difat = U32(header + 0x44);
        const qint64 perDifat = m_sectorSize / 4 - 1;
        std::vector<unsigned char> sector(static_cast<size_t>(m_sectorSize));
        qint64 hops = 0;
        while (locations.size() < fatSectors) {
            if (difat >= kMaxRegularSector || ++hops > m_sectorCount
                || !m_source.read(sectorOffset(difat), sector.data(), m_sectorSize))
                return false;
            for (qint64 i = 0; i < perDifat && locations.size() < fatSectors; ++i)
                locations.push_back(U32(sector.data() + 4 * i));
            difat = U32(sector.data() + 4 * perDifat);
        }
        const qint64 perSector = m_sectorSize / 4;
        m_fat.reserve(size_t(fatSectors * perSector));
        for (quint32 location : locations) {
            if (location >= kMaxRegularSector || !m_source.read(sectorOffset(location), sector.data(), m_sectorSize))
                return false;
            for (qint64 i = 0; i < perSector; ++i)
                m_fat.push_back(U32(sector.data() + 4 * i));
        }
        return true;
    }

    // The sectors of the chain from `start` in `table`: all of it (`needed`
    // < 0) or its first `needed`; nothing for a broken or looping chain.
    static std::optional<std::vector<quint32>> chain(const std::vector<quint32> &table, quint32 start, qint64 needed)
    {
        std::vector<quint32> sectors;
        quint32 sector = start;
        while (sector != kEndOfChain && (needed < 0 || qint64(sectors.size()) < needed)) {
            // A chain longer than the table must visit some sector twice.
            if (sector >= table.size() || sectors.size() >= table.size())
                return std::nullopt;
            sectors.push_back(sector);
            sector = table[sector];
        }
        if (needed >= 0 && qint64(sectors.size()) < needed)
            return std::nullopt;
        return sectors;
    }

    // A stream in regular sectors; `size` < 0: as long as its chain.
    std::optional<Stream> chainStream(quint32 start, qint64 size) const
    {
        const qint64 needed = size < 0 ? -1 : (size + m_sectorSize - 1) / m_sectorSize;
        if (size == 0)
            return Stream{&m_source, {}, m_sectorSize, 0};
        const auto sectors = chain(m_fat, start, needed);
        if (!sectors)
            return std::nullopt;
        Stream stream{&m_source, {}, m_sectorSize, size < 0 ? qint64(sectors->size()) * m_sectorSize : size};
        for (quint32 s : *sectors)
            stream.chunks.push_back(sectorOffset(s));
        return stream;
    }

    std::optional<Stream> entryStream(const unsigned char *entry, const unsigned char *root) const
    {
        // Version 3 files may leave garbage in the size's high half.
        const qint64 high = m_major == 3 ? 0 : qint64(U32(entry + 0x7C));
        if (high != 0)
            return std::nullopt;
        const qint64 size = U32(entry + 0x78);
        if (size >= qint64(m_miniCutoff))
            return chainStream(U32(entry + 0x74), size);
        // A small stream lives in 64-byte mini sectors inside the root's stream.
        const auto miniFatStream = chainStream(m_firstMiniFatSector, -1);
        const auto miniStream = chainStream(U32(root + 0x74), U32(root + 0x78));
        if (!miniFatStream || !miniStream)
            return std::nullopt;
        std::vector<quint32> miniFat(size_t(miniFatStream->size / 4));
        for (size_t i = 0; i < miniFat.size(); ++i) {
            unsigned char value[4];
            if (!miniFatStream->read(qint64(i) * 4, value, 4))
                return std::nullopt;
            miniFat[i] = U32(value);
        }
        const auto sectors = chain(miniFat, U32(entry + 0x74), (size + 63) / 64);
        if (!sectors)
            return std::nullopt;
        Stream stream{&m_source, {}, 64, size};
        for (quint32 s : *sectors) {
            const qint64 at = qint64(s) * 64;
            const auto big = size_t(at / m_sectorSize);
            if (at + 64 > miniStream->size || big >= miniStream->chunks.size())
                return std::nullopt;
            stream.chunks.push_back(miniStream->chunks[big] + at % m_sectorSize);
        }
        return stream;
    }

    static QString entryName(const unsigned char *entry)
    {
        const quint16 bytes = U16(entry + 0x40);
        if (bytes < 2 || bytes > 64 || bytes % 2)
            return QString();
        QString name;
        for (int i = 0; i < bytes / 2 - 1; ++i)
            name.append(QChar(U16(entry + 2 * i)));
        return name;
    }

    const ByteSource &m_source;
    quint16 m_major = 0;
    qint64 m_sectorSize = 512;
    qint64 m_sectorCount = 0;
    quint32 m_miniCutoff = 4096;
    quint32 m_firstDirSector = kEndOfChain;
    quint32 m_firstMiniFatSector = kEndOfChain;
    std::vector<quint32> m_fat;
};

struct SheetRecord {
    quint8 type = 0;  // 0 worksheet, 1 macro sheet, 2 chart, 6 VB module
    QString name;
};

// The sheet's name of a BOUNDSHEET record: BIFF8 writes Latin-1 or UTF-16LE;
// a BIFF5 name is in the workbook's code page and is kept only when ASCII.
QString BoundSheetName(const unsigned char *data, qint64 size, bool biff8)
{
    if (size < 7)
        return QString();
    const int count = data[6];
    if (!biff8) {
        if (size < 7 + count)
            return QString();
        QString name;
        for (int i = 0; i < count; ++i) {
            if (data[7 + i] >= 0x80)
                return QString();
            name.append(QLatin1Char(char(data[7 + i])));
        }
        return name;
    }
    if (size < 8)
        return QString();
    const bool wide = data[7] & 0x01;
    if (size < 8 + qint64(count) * (wide ? 2 : 1))
        return QString();
    QString name;
    for (int i = 0; i < count; ++i)
        name.append(QChar(wide ? U16(data + 8 + 2 * i) : char16_t(data[8 + i])));
    return name;
}

std::optional<XlsActiveTab> ActiveTabOf(const ByteSource &source)
{
    CompoundFile cfb(source);
    if (!cfb.open())
        return std::nullopt;
    auto workbook = cfb.rootStream(QStringLiteral("Workbook"));
    if (!workbook)
        workbook = cfb.rootStream(QStringLiteral("Book"));
    if (!workbook)
        return std::nullopt;

    // The globals begin with a BOF record of BIFF5 or BIFF8 for a workbook.
    unsigned char head[8];
    if (!workbook->read(0, head, 8) || U16(head) != kBof || U16(head + 2) < 4 || U16(head + 6) != 0x0005)
        return std::nullopt;
    const quint16 version = U16(head + 4);
    if (version != 0x0600 && version != 0x0500)
        return std::nullopt;
    const bool biff8 = version == 0x0600;

    std::vector<SheetRecord> sheets;
    std::optional<int> activeTab;
    unsigned char data[kMaxRecordSize];
    qint64 pos = 4 + U16(head + 2);
    for (;;) {
        unsigned char header[4];
        if (!workbook->read(pos, header, 4))
            return std::nullopt;  // the globals end without EOF: damaged
        const quint16 type = U16(header);
        const quint16 size = U16(header + 2);
        if (type == kEof)
            break;
        if (type == kFilePass)
            return std::nullopt;  // encrypted: the records cannot be read
        if (type == kBoundSheet || (type == kWindow1 && !activeTab)) {
            if (size > kMaxRecordSize || !workbook->read(pos + 4, data, size))
                return std::nullopt;
            if (type == kWindow1) {
                if (size < 12)
                    return std::nullopt;
                activeTab = U16(data + 10);
            } else {
                if (size < 6)
                    return std::nullopt;
                sheets.push_back({data[5], BoundSheetName(data, size, biff8)});
            }
        }
        pos += 4 + size;
    }
    if (!activeTab || *activeTab >= int(sheets.size()) || sheets[size_t(*activeTab)].type != 0)
        return std::nullopt;
    return XlsActiveTab{*activeTab, sheets[size_t(*activeTab)].name};
}

bool EncryptedCompoundFile(const ByteSource &source)
{
    CompoundFile cfb(source);
    if (!cfb.open())
        return false;
    if (cfb.rootStream(QStringLiteral("EncryptedPackage")) || cfb.rootStream(QStringLiteral("EncryptionInfo")))
        return true;
    auto workbook = cfb.rootStream(QStringLiteral("Workbook"));
    if (!workbook)
        workbook = cfb.rootStream(QStringLiteral("Book"));
    if (!workbook)
        return false;
    // The globals' records up to their EOF; every step moves on at least
    // four bytes, so the walk ends with the stream.
    for (qint64 pos = 0;;) {
        unsigned char header[4];
        if (!workbook->read(pos, header, 4))
            return false;
        const quint16 type = U16(header);
        if (type == kFilePass)
            return true;
        if (type == kEof)
            return false;
        pos += 4 + U16(header + 2);
    }
}

// Whether the text a record holds (its character count, and whether the
// characters are one or two bytes) lies within the record. libfreexl trusts
// the count and reads past the record when it does not.
bool TextFitsRecord(const Stream &stream, qint64 pos, quint16 type, quint16 size, bool biff8)
{
    qint64 countAt = -1, countBytes = 2;  // where the character count is in the record
    switch (type) {
    case 0x0204:  // LABEL
    case 0x00D6:  // RSTRING
        countAt = 6;
        break;
    case 0x041E:  // FORMAT
        countAt = 2;
        countBytes = biff8 ? 2 : 1;
        break;
    case 0x0207:  // STRING (a formula's text)
        countAt = 0;
        break;
    case kBoundSheet:
        countAt = 6;
        countBytes = 1;
        break;
    default:
        return true;
    }
    unsigned char data[3] = {0, 0, 0};
    const qint64 head = countAt + countBytes + (biff8 ? 1 : 0);  // the options byte of BIFF8 text
    if (size < head || !stream.read(pos + 4 + countAt, data, countBytes + (biff8 ? 1 : 0)))
        return false;
    const qint64 count = countBytes == 2 ? U16(data) : data[0];
    const bool wide = biff8 && (data[countBytes] & 0x01);
    return head + count * (wide ? 2 : 1) <= size;
}

std::optional<XlsExtent> LargestExtent(const ByteSource &source)
{
    CompoundFile cfb(source);
    if (!cfb.open())
        return std::nullopt;
    if (!cfb.directoryNamesFit())
        return XlsExtent{0, 0, true};
    auto workbook = cfb.rootStream(QStringLiteral("Workbook"));
    if (!workbook)
        workbook = cfb.rootStream(QStringLiteral("Book"));
    if (!workbook)
        return std::nullopt;
    XlsExtent largest;
    qint64 largestCells = 0;
    bool biff8 = true;
    // Every record of the stream, globals and sheets; each step moves on at
    // least four bytes.
    for (qint64 pos = 0;;) {
        unsigned char header[4];
        if (!workbook->read(pos, header, 4))
            break;
        const quint16 type = U16(header);
        const quint16 size = U16(header + 2);
        if (type == kBof && pos == 0) {
            unsigned char version[2];
            biff8 = workbook->read(pos + 4, version, 2) && U16(version) == 0x0600;
        }
        if (size > kMaxRecordSize) {
            largest.damaged = true;
            break;
        }
        if (!TextFitsRecord(*workbook, pos, type, size, biff8)) {
            largest.damaged = true;
            break;
        }
        if (type == kDimension) {
            unsigned char data[14];
            XlsExtent extent;
            if (size >= 14 && workbook->read(pos + 4, data, 14)) {  // BIFF8: 32-bit rows
                extent = {qint64(U32(data + 4)), qint64(U16(data + 10))};
            } else if (size >= 10 && workbook->read(pos + 4, data, 10)) {  // BIFF5
                extent = {qint64(U16(data + 2)), qint64(U16(data + 6))};
            }
            if (extent.rows * extent.columns > largestCells) {
                largestCells = extent.rows * extent.columns;
                largest = extent;
            }
        }
        pos += 4 + size;
    }
    return largest;
}

} // namespace

std::optional<XlsExtent> XlsLargestExtent(QByteArrayView file)
{
    const ViewSource source(file);
    return LargestExtent(source);
}

bool XlsIsEncrypted(QByteArrayView file)
{
    const ViewSource source(file);
    return EncryptedCompoundFile(source);
}

std::optional<XlsActiveTab> XlsActiveSheet(QByteArrayView file)
{
    const ViewSource source(file);
    return ActiveTabOf(source);
}

std::optional<XlsActiveTab> XlsActiveSheetOfFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const FileSource source(file);
    return ActiveTabOf(source);
}
