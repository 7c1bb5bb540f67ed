// Column storage of the result table: a null bit per cell, and text columns
// interned per distinct value.
//
// Text layout. Each distinct value of a column is stored once, as UTF-16, in
// one contiguous pool; a row holds only the 32-bit id of its value. Measured
// on 1,000,000 rows with ~30 % distinct values (13-digit codes and 8-character
// Chinese names, 17 MiB of UTF-8; bench/storage_choice.cpp):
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

#include <cstdint>
#include <vector>

// One bit per cell, set for a null. Holds no memory until the first null.
class NullMask {
public:
    void append(bool null);
    bool isNull(qsizetype row) const
    {
        return !m_bits.empty() && (m_bits[std::size_t(row) / 64] >> (row % 64) & 1u);
    }
    bool hasNulls() const { return !m_bits.empty(); }
    qsizetype size() const { return m_size; }
    qsizetype byteSize() const { return qsizetype(m_bits.capacity() * sizeof(quint64)); }
    void squeeze() { m_bits.shrink_to_fit(); }

private:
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

// Fills a TextColumn row by row, interning each value through an
// open-addressing hash table that lives only while the column is built.
class TextColumnBuilder {
public:
    TextColumnBuilder();

    void reserve(qsizetype rows) { m_column.m_ids.reserve(std::size_t(rows)); }
    void append(QStringView text) { m_column.m_ids.push_back(intern(text)); }
    qsizetype rowCount() const { return m_column.rowCount(); }
    // The distinct values so far, id 0 (the empty text) included.
    qsizetype distinctCount() const { return m_column.distinctCount(); }
    QStringView distinctValue(quint32 id) const { return m_column.distinctValue(id); }
    // Hands over the column (trimmed to size); the builder starts again empty.
    TextColumn finish();

private:
    quint32 intern(QStringView text);
    quint32 addDistinct(QStringView text);
    void growTable();

    TextColumn m_column;
    std::vector<quint32> m_table; // value id + 1 per slot; 0 = free
};
