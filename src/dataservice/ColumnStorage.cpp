#include "dataservice/ColumnStorage.h"

#include <QHashFunctions>

#include <limits>
#include <stdexcept>

void NullMask::append(bool null)
{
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

qsizetype TextColumn::byteSize() const
{
    return qsizetype(m_pool.capacity() * sizeof(char16_t) + m_starts.capacity() * sizeof(quint32)
                     + m_ids.capacity() * sizeof(quint32));
}

namespace {

constexpr std::size_t initialTableSize = 1024;

std::size_t slotOf(QStringView text, std::size_t mask)
{
    return qHash(text, 0) & mask;
}

} // namespace

TextColumnBuilder::TextColumnBuilder()
    : m_table(initialTableSize, 0)
{
    // The empty text is id 0 from the start.
    m_table[slotOf(QStringView(), initialTableSize - 1)] = TextColumn::EmptyId + 1;
}

quint32 TextColumnBuilder::intern(QStringView text)
{
    if (text.isEmpty())
        return TextColumn::EmptyId;
    // Results often repeat a value over a run of rows (a centre, a department,
    // a constant column): one comparison instead of a hash and a probe.
    if (!m_column.m_ids.empty()) {
        const quint32 previous = m_column.m_ids.back();
        if (m_column.distinctValue(previous) == text)
            return previous;
    }
    const std::size_t mask = m_table.size() - 1;
    for (std::size_t slot = slotOf(text, mask);; slot = (slot + 1) & mask) {
        const quint32 entry = m_table[slot];
        if (entry == 0) {
            const quint32 id = addDistinct(text);
            m_table[slot] = id + 1;
            if (std::size_t(m_column.distinctCount()) * 2 > m_table.size())
                growTable();
            return id;
        }
        if (m_column.distinctValue(entry - 1) == text)
            return entry - 1;
    }
}

quint32 TextColumnBuilder::addDistinct(QStringView text)
{
    auto &pool = m_column.m_pool;
    if (pool.size() + std::size_t(text.size()) > std::numeric_limits<quint32>::max())
        throw std::length_error("text column holds more than 4G characters");
    pool.insert(pool.end(), text.utf16(), text.utf16() + text.size());
    m_column.m_starts.push_back(quint32(pool.size()));
    return quint32(m_column.m_starts.size() - 2);
}

void TextColumnBuilder::growTable()
{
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

TextColumn TextColumnBuilder::finish()
{
    TextColumn done = std::move(m_column);
    done.m_pool.shrink_to_fit();
    done.m_starts.shrink_to_fit();
    done.m_ids.shrink_to_fit();
    m_column = TextColumn();
    m_table.assign(initialTableSize, 0);
    m_table[slotOf(QStringView(), initialTableSize - 1)] = TextColumn::EmptyId + 1;
    return done;
}
