// The statements of the department, department-class and goods lookups.
// For "SQLSERVER" and "DB2" the texts are the established ones, blank for
// blank; the other dialects get statements of their own that do the same job.
// Every text argument (typed search text, a code taken from a list row, the
// control flag) is quoted here, so no text can change a statement's structure.
#pragma once

#include "lookup/DbDialect.h"

#include <QString>

class LookupStatements {
public:
    // Name searches return at most this many rows.
    static constexpr int kNameSearchRows = 1000;

    explicit LookupStatements(DbDialect dialect = {}) : m_dialect(std::move(dialect)) {}
    const DbDialect &dialect() const { return m_dialect; }

    // The system's current month, read by the department lookup.
    static QString departmentYearMonth();
    // The current month and the stock-column switch, read by the goods lookup.
    static QString goodsParameters();

    // Departments. `typeFilter` is one of the fixed filters of the department
    // kinds; `controlFlag` is the value f_kzbz must have (blank: any).
    QString departmentByName(const QString &typeFilter, const QString &searchText,
                             const QString &controlFlag) const;
    static QString departmentMinLevel(const QString &typeFilter, const QString &searchText,
                                      const QString &controlFlag);
    static QString departmentLevel(const QString &typeFilter, int level, const QString &searchText,
                                   const QString &controlFlag);
    static QString departmentEntry(const QString &code);

    // Department classes.
    QString departmentClassByName(const QString &searchText) const;
    static QString departmentClassMinLevel(const QString &searchText);
    static QString departmentClassLevel(int level, const QString &searchText);
    static QString departmentClassEntry(const QString &code);

    // Goods.
    QString goodsByName(const QString &searchText) const;
    static QString goodsMinLevel(const QString &searchText);
    static QString goodsLevel(int level, const QString &searchText);
    // The goods row with its barcode of the highest unit ratio and that
    // barcode's sub-code (used when a search finds a single row).
    QString goodsWithPackBarcode(const QString &code) const;
    // The goods row with a non-empty base-unit barcode (used on acceptance).
    QString goodsEntry(const QString &code) const;
    // The stock quantity of one goods item in the month's stock table; empty
    // when `yearMonth` is not six digits (it becomes part of a table name).
    QString goodsStock(const QString &yearMonth, const QString &code) const;

private:
    DbDialect m_dialect;
};
