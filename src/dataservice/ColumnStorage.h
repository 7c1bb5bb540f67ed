// Column storage of the result table: a null bit per cell, and text columns
// interned per distinct value.
//
// Text layout. Each distinct value of a column is stored once, as UTF-16, in
// one contiguous pool; a row holds only the 32-bit id of its value. Measured
// on 1,000,000 rows with ~30 % distinct values (13-digit codes and 8-character
// Chinese names, 17 MiB of UTF-8; a throwaway comparison program, not kept):
//
//   layout                              build    bytes       "contains" scan
//   one QString per distinct + ids      541 ms   0.91x UTF-8   4 ms
//   UTF-16 buffer + offset per row      220 ms   1.35x UTF-8  14 ms
//   UTF-8 buffer + offset per row       240 ms   1.22x UTF-8  19 ms
//   distinct values in a UTF-16 pool    291 ms   0.46x UTF-8   2 ms   <- this
//
// The pool is the smallest (no per-string heap header), reads as QStringView
// without decoding, and gives filters and sorts what they want most: work per
// distinct value (a LIKE or a collation runs once per value, then a row costs
// one array lookup). A column whose values are all distinct and short costs
// more than its UTF-8 (2 bytes a character + 8 bytes a row); result sets of
// this system repeat their codes, names and dates heavily.
#pragma once

#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstdint>
#include <vector>

// One bit per cell, set for a null. Holds no memory until the first null.
class NullMask {
public:
    void append(bool null)
    {
        if (!null && m_bits.empty())
            ++m_size; // no null so far: no bits to keep
        else
            appendBit(null);
    }
    bool isNull(qsizetype row) const
    {
        return !m_bits.empty() && (m_bits[std::size_t(row) / 64] >> (row % 64) & 1u);
    }
    bool hasNulls() const { return !m_bits.empty(); }
    qsizetype size() const { return m_size; }
    qsizetype byteSize() const { return qsizetype(m_bits.capacity() * sizeof(quint64)); }
    void squeeze() { m_bits.shrink_to_fit(); }

private:
    void appendBit(bool null);

    std::vector<quint64> m_bits;
    qsizetype m_size = 0;
};

// A text column: the distinct values in one UTF-16 pool, an id per row.
// Id 0 is always the empty text; a null cell also carries id 0.
class TextColumn {
public:
    static constexpr quint32 EmptyId = 0;

    TextColumn();

    qsizetype rowCount() const { return qsizetype(m_ids.size()); }
    qsizetype distinctCount() const { return qsizetype(m_starts.size()) - 1; }
    quint32 idAt(qsizetype row) const { return m_ids[std::size_t(row)]; }
    QStringView distinctValue(quint32 id) const
    {
        return QStringView(m_pool.data() + m_starts[id], qsizetype(m_starts[id + 1] - m_starts[id]));
    }
    QStringView valueAt(qsizetype row) const { return distinctValue(idAt(row)); }
    const std::vector<quint32> &ids() const { return m_ids; }
    qsizetype byteSize() const;

private:
    friend class TextColumnBuilder;

    std::vector<char16_t> m_pool;
    std::vector<quint32> m_starts; // value id -> start in the pool; one extra end entry
    std::vector<quint32> m_ids;    // row -> value id
};

// Values appended one at a time into blocks, so that growing never moves
// what is held; take() copies them once into a vector of the exact size. A
// vector grown by doubling copies its values about once over while growing
// and once more when trimmed to size.
template <typename T>
class AppendBuffer {
public:
    // Room for `count` values in one block, when nothing is held yet; the
    // vector take() gives is then that block.
    void reserve(std::size_t count)
    {
        if (m_size == 0 && count > m_block.capacity())
            m_block.reserve(count);
    }
    void push_back(T value)
    {
        if (Q_UNLIKELY(m_block.size() == m_block.capacity()))
            nextBlock();
        m_block.push_back(value);
        ++m_size;
    }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T back() const { return m_block.back(); }
    // The values, in order; the buffer is empty afterwards.
    std::vector<T> take()
    {
        std::vector<T> all;
        if (m_full.empty()) {
            all.swap(m_block);
            all.shrink_to_fit();
        } else {
            all.reserve(m_size);
            for (const std::vector<T> &block : m_full)
                all.insert(all.end(), block.begin(), block.end());
            all.insert(all.end(), m_block.begin(), m_block.end());
        }
        m_full = {};
        m_block = {};
        m_size = 0;
        return all;
    }

private:
    static constexpr std::size_t firstBlock = 256;
    static constexpr std::size_t largestBlock = std::size_t(1) << 16;

    Q_NEVER_INLINE void nextBlock()
    {
        const std::size_t capacity = m_block.capacity();
        if (capacity > 0)
            m_full.push_back(std::move(m_block));
        m_block = {};
        m_block.reserve(capacity == 0 ? firstBlock : std::min(capacity * 2, std::max(capacity, largestBlock)));
    }

    std::vector<std::vector<T>> m_full;
    std::vector<T> m_block;
    std::size_t m_size = 0;
};

// Fills a TextColumn row by row, interning each value through an
// open-addressing hash table that lives only while the column is built.
//
// UTF-8 text (what a database hands over) goes through a second table keyed
// on its bytes: a value seen before costs a hash and a byte comparison, and
// only a new distinct value is decoded to UTF-16. Before the table, a value
// is compared with the previous row's (runs of one centre or department) and
// with the value that followed the previous row's value last time: results
// repeat sequences (the same goods for each centre), and a right guess saves
// the table's cache miss.
class TextColumnBuilder {
public:
    TextColumnBuilder();

    void reserve(qsizetype rows) { m_ids.reserve(std::size_t(rows)); }
    void append(QStringView text) { m_ids.push_back(intern(text)); }
    // The same value as append(QString::fromUtf8(text, bytes)).
    void appendUtf8(const char *text, qsizetype bytes) { m_ids.push_back(internUtf8(text, bytes)); }
    qsizetype rowCount() const { return qsizetype(m_ids.size()); }
    // The distinct values so far, id 0 (the empty text) included.
    qsizetype distinctCount() const { return m_column.distinctCount(); }
    QStringView distinctValue(quint32 id) const { return m_column.distinctValue(id); }
    // Hands over the column (trimmed to size); the builder starts again empty.
    TextColumn finish();

private:
    // A distinct byte string given to appendUtf8. Its bytes start in
    // m_utf8Pool at `start` and end where the next entry's start.
    struct Utf8Entry {
        quint32 start;
        quint32 id;       // the value id
        quint32 next;     // entry + 1 of the value that followed this one last time; 0 = none
        quint32 nextHash; // the hash of that value, checked before its bytes
    };

    quint32 intern(QStringView text);
    quint32 internUtf8(const char *text, qsizetype bytes);
    quint32 findUtf8(const char *text, qsizetype bytes, quint64 hash);
    quint32 addDistinct(QStringView text);
    quint32 addUtf8(const char *text, qsizetype bytes);
    bool utf8Equals(quint32 entry, const char *text, qsizetype bytes) const;
    void growTable();
    void growUtf8Table();

    TextColumn m_column; // its distinct values; the ids are in m_ids until finish()
    AppendBuffer<quint32> m_ids;
    std::vector<quint32> m_table; // value id + 1 per slot; 0 = free

    std::vector<char> m_utf8Pool;
    std::vector<Utf8Entry> m_utf8Entries; // one extra end entry
    std::vector<quint32> m_utf8Table;     // entry + 1 per slot; 0 = free; empty until the first use
    quint32 m_lastUtf8 = 0;               // entry + 1 of the previous appendUtf8 value; 0 = none
};
