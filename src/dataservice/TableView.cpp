/*
 * Keeps a view of a shared result table. An optional filter gives a pass mask per row, an optional
 * named index gives a sorted order, and rebuildRows joins the two into the list of visible table
 * rows. Filter masks, sort orders and index fields are worked out before any member changes, so a
 * call that throws leaves the view as it was. setTable differs: it always drops the current index,
 * and it turns filtering off when the kept filter cannot bind to the new table. Records are
 * numbered from 1 over the visible rows.
 */
#include "dataservice/TableView.h"

#include <numeric>

namespace {

// Splits a list such as "a; b;;c " into a, b and c; parts that are empty or only blanks are
// dropped.
QStringList splitFieldList(const QString &list)
{
    QStringList names;
    for (const QString &part : list.split(u';', Qt::SkipEmptyParts)) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

} // namespace

TableView::TableView(ResultTablePtr table)
{
    setTable(std::move(table));
}

void TableView::setTable(ResultTablePtr table)
{
    m_table = std::move(table);
    // The old table's sort order no longer applies, so the current index is dropped and rows start
    // in table order; the index definitions stay.
    m_currentIndex.clear();
    m_sorted.clear();
    m_passes.clear();
    try {
        installFilter(m_filter, m_filtered);
    } catch (const FilterError &) {
        // When the kept filter does not bind, the view still shows the new table, unfiltered,
        // before the error is passed on; m_filter keeps the expression.
        m_filtered = false;
        rebuildRows();
        throw;
    }
}

void TableView::setFilterText(const QString &text)
{
    // If parsing throws, nothing has changed yet.
    installFilter(FilterExpression::parse(text), m_filtered);
}

void TableView::setFiltered(bool on)
{
    installFilter(m_filter, on);
}

// Binds first and changes the view only when that succeeded.
void TableView::installFilter(FilterExpression expression, bool filtered)
{
    RowFilter bound;
    if (m_table)
        bound = expression.bind(m_table);
    // An empty mask means every row passes, and rebuildRows relies on that.
    m_passes = filtered ? bound.passMask() : std::vector<unsigned char>();
    m_filter = std::move(expression);
    m_filtered = filtered;
    rebuildRows();
}

std::vector<IndexDef>::const_iterator TableView::findIndex(const QString &name) const
{
    return std::find_if(m_indexes.begin(), m_indexes.end(), [&name](const IndexDef &def) {
        return def.name.compare(name, Qt::CaseInsensitive) == 0;
    });
}

const IndexDef *TableView::index(const QString &name) const
{
    const auto it = findIndex(name);
    // The pointer refers into m_indexes, so adding or deleting an index can leave it dangling.
    return it == m_indexes.end() ? nullptr : &*it;
}

QStringList TableView::indexNames() const
{
    QStringList names;
    for (const IndexDef &def : m_indexes)
        names << def.name;
    return names;
}

void TableView::addIndex(const QString &name, const QString &fields, const QString &descendingFields,
                         bool caseInsensitive)
{
    if (name.trimmed().isEmpty())
        throw IndexError(QStringLiteral("索引名不能为空"));
    if (findIndex(name) != m_indexes.end())
        throw IndexError(QStringLiteral("索引“%1”已经存在").arg(name));
    IndexDef def{name, splitFieldList(fields), splitFieldList(descendingFields), caseInsensitive};
    if (def.fields.isEmpty())
        throw IndexError(QStringLiteral("索引“%1”没有字段").arg(name));
    // With a table, the fields are resolved now, so an index that names a missing field is refused
    // before it is stored. Without a table, they are checked only when the index is used for
    // sorting.
    if (m_table)
        sortKeys(def); // throws for a field the table lacks
    m_indexes.push_back(std::move(def));
}

void TableView::deleteIndex(const QString &name)
{
    const auto it = findIndex(name);
    if (it == m_indexes.end())
        throw IndexError(QStringLiteral("索引“%1”不存在").arg(name));
    // Decided before erase(), which invalidates the iterator.
    const bool wasCurrent = it->name.compare(m_currentIndex, Qt::CaseInsensitive) == 0;
    m_indexes.erase(it);
    if (wasCurrent)
        sortBy(QString());
}

void TableView::setCurrentIndex(const QString &name)
{
    // An empty name selects no index, which means table order.
    if (!name.isEmpty() && findIndex(name) == m_indexes.end())
        throw IndexError(QStringLiteral("索引“%1”不存在").arg(name));
    sortBy(name);
}

std::vector<SortKey> TableView::sortKeys(const IndexDef &def) const
{
    const auto columnOf = [this, &def](const QString &field) {
        const int column = m_table->fieldIndex(field);
        if (column < 0)
            throw IndexError(QStringLiteral("索引“%1”的字段“%2”不存在").arg(def.name, field));
        return column;
    };
    std::vector<int> descending;
    // Descending fields are matched to sort fields by column, not by spelling, so "NAME" marks the
    // field listed as "name". Each must exist, even one that is not a sort field.
    for (const QString &field : def.descendingFields)
        descending.push_back(columnOf(field));
    std::vector<SortKey> keys;
    for (const QString &field : def.fields) {
        const int column = columnOf(field);
        const bool down = std::find(descending.begin(), descending.end(), column) != descending.end();
        keys.push_back({column, down, def.caseInsensitive});
    }
    return keys;
}

void TableView::sortBy(const QString &indexName)
{
    std::vector<int> sorted;
    QString current;
    if (m_table && !indexName.isEmpty()) {
        // Callers pass only names that exist or an empty name, so the iterator is not end() here.
        const IndexDef &def = *findIndex(indexName);
        sorted = sortRows(*m_table, sortKeys(def));
        current = def.name;
    }
    m_sorted = std::move(sorted);
    // The stored name takes the index's own spelling; with no table, the name is kept as given and
    // no sort is done.
    m_currentIndex = current.isEmpty() ? indexName : current;
    rebuildRows();
}

void TableView::rebuildRows()
{
    m_rows.clear();
    if (!m_table)
        return;
    // Filtering runs after sorting, so a filter change reuses m_sorted instead of sorting again.
    const auto passes = [this](int row) { return m_passes.empty() || m_passes[std::size_t(row)] != 0; };
    // m_sorted is empty when no index is current or the table has no rows, and rows are then taken
    // in table order.
    if (m_sorted.empty()) {
        m_rows.reserve(std::size_t(m_table->rowCount()));
        for (int row = 0; row < m_table->rowCount(); ++row) {
            if (passes(row))
                m_rows.push_back(row);
        }
        return;
    }
    m_rows.reserve(m_sorted.size());
    for (const int row : m_sorted) {
        if (passes(row))
            m_rows.push_back(row);
    }
}

int TableView::rowAt(int recNo) const
{
    // recNo counts from 1: recNo 1 is m_rows[0], and anything outside 1 to recordCount() gives -1.
    if (recNo < 1 || recNo > recordCount())
        return -1;
    return m_rows[std::size_t(recNo - 1)];
}
