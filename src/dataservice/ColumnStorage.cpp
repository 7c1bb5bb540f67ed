/*
 * Builds columns for result tables: a null bitmap appended one row at a time, and a text column
 * that stores each distinct text once. TextColumn keeps distinct texts back to back in a UTF-16
 * pool, with m_starts marking where each id's text begins and ends, and holds one id per row.
 * TextColumnBuilder interns texts into it through an open-addressing hash table of id + 1 entries.
 * It can also intern raw UTF-8 bytes through a second table keyed on those bytes, so each distinct
 * byte string is decoded only once. finish hands over the column and resets the builder for the
 * next one.
 */
#include "dataservice/ColumnStorage.h"

#include <cstring>
#include <limits>
#include <stdexcept>

void NullMask::appendBit(bool null)
{
    // Bits are packed 64 per word. No word is stored until the first null; from then on the words
    // grow with the rows. Example: a null at row 70 sets bit 6 of word 1.
    const auto word = std::size_t(m_size) / 64;
    if (null) {
        if (m_bits.size() <= word)
            m_bits.resize(word + 1, 0);
        m_bits[word] |= quint64(1) << (m_size % 64);
    } else if (!m_bits.empty() && m_bits.size() <= word) {
        m_bits.resize(word + 1, 0);
    }
    ++m_size;
}

TextColumn::TextColumn()
    : m_starts{0, 0} // id 0: the empty text
{
}

// Counts capacity rather than size, so reserved but unused space is included; finish shrinks the
// pool and the starts to bring the two closer.
qsizetype TextColumn::byteSize() const
{
    return qsizetype(m_pool.capacity() * sizeof(char16_t) + m_starts.capacity() * sizeof(quint32)
                     + m_ids.capacity() * sizeof(quint32));
}

namespace {

constexpr std::size_t initialTableSize = 1024;

quint64 load64(const unsigned char *p)
{
    // memcpy reads an unaligned word without breaking aliasing rules.
    quint64 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

quint64 load32(const unsigned char *p)
{
    // Widened to 64 bits so that the caller can shift it left by 32.
    quint32 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// A hash for short byte strings (codes, names, dates): eight bytes at a time,
// each step a multiply; the tail is read as an overlapping word. The tables
// live only while a column is built, so the hash need not be stable.
quint64 hashBytes(const void *data, std::size_t size)
{
    constexpr quint64 k0 = 0x9E3779B97F4A7C15ull;
    constexpr quint64 k1 = 0xBF58476D1CE4E5B9ull;
    constexpr quint64 k2 = 0x94D049BB133111EBull;
    const auto *p = static_cast<const unsigned char *>(data);
    // Seeding with the length gives byte strings of different lengths different starting values.
    quint64 h = (size + 1) * k0;
    if (size >= 8) {
        const unsigned char *last = p + size - 8;
        // The loop stops before the final word, which is then read so that it ends at the last
        // byte and may overlap bytes already mixed. Example: 12 bytes mix bytes 0–7, then 4–11;
        // exactly 8 bytes skip the loop.
        for (; p < last; p += 8) {
            h = (h ^ load64(p)) * k1;
            h ^= h >> 32;
        }
        h = (h ^ load64(last)) * k1;
    } else if (size >= 4) {
        // For 4 to 7 bytes, the first and last four bytes are combined, overlapping when there are
        // fewer than 8. For 1 to 3 bytes, the first, middle and last bytes are used.
        h = (h ^ (load32(p) << 32 | load32(p + size - 4))) * k1;
    } else if (size > 0) {
        h = (h ^ (quint64(p[0]) << 16 | quint64(p[size / 2]) << 8 | p[size - 1])) * k1;
    }
    // The final mixing moves high bits down, because slots take only the low bits through the
    // mask.
    h ^= h >> 31;
    h *= k2;
    h ^= h >> 29;
    return h;
}

std::size_t slotOf(QStringView text, std::size_t mask)
{
    // Table sizes are powers of two, so masking with size - 1 picks the slot; the UTF-16 units are
    // hashed as bytes.
    return hashBytes(text.utf16(), std::size_t(text.size()) * sizeof(char16_t)) & mask;
}

// Equal bytes; short values (codes, dates) without a call to memcmp.
bool sameBytes(const char *a, const char *b, std::size_t size)
{
    const auto *x = reinterpret_cast<const unsigned char *>(a);
    const auto *y = reinterpret_cast<const unsigned char *>(b);
    // For 8 to 16 bytes, two overlapping 64-bit loads cover every byte; for example, 10 bytes
    // compare 0–7 and 2–9. For 4 to 7 bytes, two 32-bit loads work the same way.
    if (size >= 8 && size <= 16)
        return load64(x) == load64(y) && load64(x + size - 8) == load64(y + size - 8);
    if (size >= 4 && size < 8)
        return load32(x) == load32(y) && load32(x + size - 4) == load32(y + size - 4);
    return std::memcmp(x, y, size) == 0;
}

} // namespace

// Slots hold id + 1, which leaves 0 to mark a free slot. The table starts at 1024 slots, a power
// of two.
TextColumnBuilder::TextColumnBuilder()
    : m_table(initialTableSize, 0)
{
    // The empty text is id 0 from the start.
    m_table[slotOf(QStringView(), initialTableSize - 1)] = TextColumn::EmptyId + 1;
}

quint32 TextColumnBuilder::intern(QStringView text)
{
    // The empty text never reaches the table probe or the pool; it is always id 0.
    if (text.isEmpty())
        return TextColumn::EmptyId;
    // Results often repeat a value over a run of rows (a centre, a department,
    // a constant column): one comparison instead of a hash and a probe.
    if (!m_ids.empty()) {
        const quint32 previous = m_ids.back();
        if (m_column.distinctValue(previous) == text)
            return previous;
    }
    // Linear probing: the probe ends at the text's entry or at the first free slot, where the text
    // is then added.
    const std::size_t mask = m_table.size() - 1;
    for (std::size_t slot = slotOf(text, mask);; slot = (slot + 1) & mask) {
        const quint32 entry = m_table[slot];
        if (entry == 0) {
            const quint32 id = addDistinct(text);
            m_table[slot] = id + 1;
            // The table doubles once distinct values pass half the slots, which leaves a free slot
            // for every probe to stop at. Example: with 1024 slots, the distinct count reaching
            // 513, empty text included, triggers doubling to 2048.
            if (std::size_t(m_column.distinctCount()) * 2 > m_table.size())
                growTable();
            return id;
        }
        if (m_column.distinctValue(entry - 1) == text)
            return entry - 1;
    }
}

bool TextColumnBuilder::utf8Equals(quint32 entry, const char *text, qsizetype bytes) const
{
    // An entry's length comes from the next entry's start; the sentinel entry at the back supplies
    // the end of the last one.
    const quint32 start = m_utf8Entries[entry].start;
    return m_utf8Entries[entry + 1].start - start == quint64(bytes)
        && sameBytes(m_utf8Pool.data() + start, text, std::size_t(bytes));
}

quint32 TextColumnBuilder::internUtf8(const char *text, qsizetype bytes)
{
    if (bytes <= 0)
        return TextColumn::EmptyId;
    // m_lastUtf8 is the previous call's entry + 1, or 0 before the first call. A repeat of the
    // same bytes returns its id without hashing.
    const quint32 last = m_lastUtf8;
    if (last != 0 && utf8Equals(last - 1, text, bytes))
        return m_utf8Entries[last - 1].id;
    const quint64 hash = hashBytes(text, std::size_t(bytes));
    quint32 entry;
    // Each entry remembers the entry that followed it last time, with the low 32 bits of that
    // entry's hash; when the same successor comes again, the table probe is skipped. The hash
    // comparison screens out most misses before the byte comparison.
    if (last != 0 && m_utf8Entries[last - 1].next != 0 && m_utf8Entries[last - 1].nextHash == quint32(hash)
        && utf8Equals(m_utf8Entries[last - 1].next - 1, text, bytes)) {
        entry = m_utf8Entries[last - 1].next;
    } else {
        entry = findUtf8(text, bytes, hash);
        if (last != 0) {
            // Relinks the previous entry to whatever followed it this time.
            m_utf8Entries[last - 1].next = entry;
            m_utf8Entries[last - 1].nextHash = quint32(hash);
        }
    }
    m_lastUtf8 = entry;
    return m_utf8Entries[entry - 1].id;
}

// The entry + 1 of the byte string, added when it is new.
quint32 TextColumnBuilder::findUtf8(const char *text, qsizetype bytes, quint64 hash)
{
    // The UTF-8 table and the sentinel entry at start 0 are created on first use, so a builder fed
    // only QString text carries neither.
    if (m_utf8Table.empty()) {
        m_utf8Table.assign(initialTableSize, 0);
        m_utf8Entries.assign(1, Utf8Entry{0, 0, 0, 0});
    }
    const std::size_t mask = m_utf8Table.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const quint32 entry = m_utf8Table[slot];
        if (entry == 0) {
            const quint32 added = addUtf8(text, bytes) + 1;
            m_utf8Table[slot] = added;
            // The entry count excludes the sentinel; growth follows the same half-full rule as the
            // text table.
            if ((m_utf8Entries.size() - 1) * 2 > m_utf8Table.size())
                growUtf8Table();
            return added;
        }
        if (utf8Equals(entry - 1, text, bytes))
            return entry;
    }
}

quint32 TextColumnBuilder::addDistinct(QStringView text)
{
    auto &pool = m_column.m_pool;
    // Offsets in m_starts are 32-bit, so the pool may not pass 2^32 - 1 UTF-16 units.
    if (pool.size() + std::size_t(text.size()) > std::numeric_limits<quint32>::max())
        throw std::length_error("text column holds more than 4G characters");
    pool.insert(pool.end(), text.utf16(), text.utf16() + text.size());
    m_column.m_starts.push_back(quint32(pool.size()));
    // The new text's end offset is pushed, so its id is the second-last index. Example: starts {0,
    // 0} plus "ab" gives {0, 0, 2} and id 1.
    return quint32(m_column.m_starts.size() - 2);
}

quint32 TextColumnBuilder::addUtf8(const char *text, qsizetype bytes)
{
    // Entry starts are 32-bit offsets into m_utf8Pool, hence this limit.
    if (m_utf8Pool.size() + std::size_t(bytes) > std::numeric_limits<quint32>::max())
        throw std::length_error("text column holds more than 4G bytes of distinct text");
    // Decoded once per distinct byte string. Byte strings that decode alike
    // (malformed UTF-8 becomes U+FFFD) share the value id.
    const quint32 id = intern(QString::fromUtf8(text, bytes));
    m_utf8Pool.insert(m_utf8Pool.end(), text, text + bytes);
    // The old sentinel becomes this text's entry: it already holds the start and now receives the
    // id, and a new sentinel holding the pool's end follows it.
    m_utf8Entries.back().id = id;
    m_utf8Entries.push_back(Utf8Entry{quint32(m_utf8Pool.size()), 0, 0, 0});
    return quint32(m_utf8Entries.size() - 2);
}

void TextColumnBuilder::growTable()
{
    // Doubling keeps the size a power of two. Every distinct id, including the empty text's, is
    // placed again from its text, because slots depend on the mask.
    std::vector<quint32> bigger(m_table.size() * 2, 0);
    const std::size_t mask = bigger.size() - 1;
    const auto count = quint32(m_column.distinctCount());
    for (quint32 id = 0; id < count; ++id) {
        std::size_t slot = slotOf(m_column.distinctValue(id), mask);
        while (bigger[slot] != 0)
            slot = (slot + 1) & mask;
        bigger[slot] = id + 1;
    }
    m_table.swap(bigger);
}

void TextColumnBuilder::growUtf8Table()
{
    std::vector<quint32> bigger(m_utf8Table.size() * 2, 0);
    const std::size_t mask = bigger.size() - 1;
    const auto count = quint32(m_utf8Entries.size() - 1);
    // Each entry's bytes are rehashed from the pool; the sentinel is left out.
    for (quint32 entry = 0; entry < count; ++entry) {
        const quint32 start = m_utf8Entries[entry].start;
        std::size_t slot = hashBytes(m_utf8Pool.data() + start, m_utf8Entries[entry + 1].start - start) & mask;
        while (bigger[slot] != 0)
            slot = (slot + 1) & mask;
        bigger[slot] = entry + 1;
    }
    m_utf8Table.swap(bigger);
}

TextColumn TextColumnBuilder::finish()
{
    // The finished column is moved out, and shrinking drops spare capacity that byteSize would
    // otherwise count.
    TextColumn done = std::move(m_column);
    done.m_pool.shrink_to_fit();
    done.m_starts.shrink_to_fit();
    done.m_ids = m_ids.take();
    // Everything returns to the constructor's state, with the empty text placed again and the
    // UTF-8 tables released, so the builder can start the next column.
    m_column = TextColumn();
    m_table.assign(initialTableSize, 0);
    m_table[slotOf(QStringView(), initialTableSize - 1)] = TextColumn::EmptyId + 1;
    m_utf8Pool = {};
    m_utf8Entries = {};
    m_utf8Table = {};
    m_lastUtf8 = 0;
    return done;
}
