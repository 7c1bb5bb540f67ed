// The in-memory table the query forms work with: a view over one shared
// result table that holds only row numbers, in the filtered and sorted
// order. Records count from 1.
//
// - The filter expression and its switch survive a new table: rows of a new
//   query are filtered by the filter last set.
// - Named indexes: each over ";"-separated fields, some of them descending,
//   optionally without regard to letter case (RowSorter.h tells the order).
//   A new table keeps the definitions and shows its rows in their own order
//   (no current index).
// - Faults throw: FilterError for a filter that cannot be read or does not fit
//   the table; IndexError for an index fault. A failed call leaves the view as
//   it was, except setTable(), which installs the table, switches filtering
//   off and then throws when the kept filter does not fit it.
#pragma once

#include "dataservice/FilterExpression.h"
#include "dataservice/ResultTable.h"
#include "dataservice/RowSorter.h"

#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

class IndexError : public std::runtime_error {
public:
    explicit IndexError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

struct IndexDef {
    QString name;
    QStringList fields;
    QStringList descendingFields;
    bool caseInsensitive = false;
};

class TableView {
public:
    TableView() = default;
    explicit TableView(ResultTablePtr table);

    void setTable(ResultTablePtr table);
    const ResultTablePtr &table() const { return m_table; }

    // Reads the expression now; with a table present it is also checked
    // against the table's fields, filtering on or off.
    void setFilterText(const QString &text);
    const QString &filterText() const { return m_filter.text(); }
    void setFiltered(bool on);
    bool isFiltered() const { return m_filtered; }

    // Index names are matched without regard to letter case. Adding a name
    // that exists, or fields the table lacks, throws; so does deleting or
    // choosing a name that does not exist. "" chooses the table's own order.
    void addIndex(const QString &name, const QString &fields, const QString &descendingFields = QString(),
                  bool caseInsensitive = false);
    void deleteIndex(const QString &name);
    QStringList indexNames() const;
    const IndexDef *index(const QString &name) const;
    void setCurrentIndex(const QString &name);
    const QString &currentIndex() const { return m_currentIndex; }

    // Rows the view shows.
    int recordCount() const { return int(m_rows.size()); }
    // The table row of record `recNo` (1-based), or -1 when there is none.
    int rowAt(int recNo) const;
    const std::vector<int> &rows() const { return m_rows; }

private:
    std::vector<IndexDef>::const_iterator findIndex(const QString &name) const;
    std::vector<SortKey> sortKeys(const IndexDef &def) const;
    void installFilter(FilterExpression expression, bool filtered);
    void sortBy(const QString &indexName);
    void rebuildRows();

    ResultTablePtr m_table;
    FilterExpression m_filter;
    bool m_filtered = false;
    std::vector<unsigned char> m_passes; // per table row; empty: every row passes
    std::vector<IndexDef> m_indexes;
    QString m_currentIndex;
    std::vector<int> m_sorted; // the current index's order; empty: table order
    std::vector<int> m_rows;
};
