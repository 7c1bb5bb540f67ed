// The choice logic of the lookup service: which statements a department,
// department-class or goods lookup sends, level by level, what it lists, how
// an accepted entry descends one level or completes the caller's result
// record, and how the list's keys and focus loss end a lookup. It holds no
// widgets: the popup list is reached through LookupView.
#pragma once

#include "dataservice/ClientDataSet.h"
#include "dataservice/DataServiceClient.h"
#include "lookup/LookupChoices.h"
#include "lookup/LookupStatements.h"
#include "lookup/LookupView.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// How a lookup call returned.
enum class LookupOutcome {
    Completed,    // a single leaf matched: the result record is filled
    NothingFound, // nothing to list: the result code stays empty
    Listing,      // the list is showing; the caller waits until it hides
    Failed,       // a message was shown; the result code stays empty
};

class LookupEngine {
public:
    enum class Kind { None, Department, DepartmentClass, Goods };

    LookupEngine(DataServiceClient client, const QString &databaseType, LookupView &view);

    const DataServiceClient &client() const { return m_client; }
    const QString &databaseType() const { return m_databaseType; }
    const LookupStatements &statements() const { return m_statements; }
    ClientDataSet &resultSet() { return m_resultSet; }

    // "department", "departmentclass", "goods" or empty before the first lookup.
    QString lookupKindText() const;
    Kind lookupKind() const { return m_kind; }
    int lookupLevel() const { return m_level; }
    bool choicePending() const { return m_pending; }
    const QString &searchText() const { return m_searchText; }
    const QString &typeFilter() const { return m_typeFilter; }
    const QString &systemYearMonth() const { return m_systemYearMonth; }
    const QString &stockMode() const { return m_stockMode; }

    // Start a lookup. Even kinds of departments search by code, odd kinds by
    // name; department class and goods kind 1 searches by name, any other by
    // code. `controlFlag` is the value f_kzbz must have (blank: any).
    LookupOutcome startDepartment(int kind, DepartmentChoice &result, const QString &searchText,
                                  const QString &controlFlag);
    LookupOutcome startDepartmentClass(int kind, DepartmentClassChoice &result, const QString &searchText);
    LookupOutcome startGoods(int kind, GoodsChoice &result, const QString &searchText);

    // Events of the list.
    void keyPressed() { m_pending = true; }
    // Enter or double-click; `selectedRow` holds the texts of the selected row.
    void enter(const std::optional<QStringList> &selectedRow);
    void escape();
    void focusLost();
    // Re-reads the entry of the selected row and either descends one level
    // (it has children) or writes it into the result record.
    void acceptSelection(const QStringList &row);

private:
    void reset();
    bool query(const QString &sql);
    void endLookup();
    LookupOutcome nothingFound();
    LookupOutcome refuseSearchText();
    LookupOutcome complete();
    LookupOutcome showList(const QList<QStringList> &rows);
    // The smallest level among the codes that begin with the search text;
    // sets m_level, or returns the outcome that ends the lookup.
    std::optional<LookupOutcome> findFirstLevel(const QString &sql);
    void descend(int level, const QString &code);
    // Loads the rows of the current call: the name search (`byName`, at
    // level 0) or the rows of one level, found first at level 0. Returns the
    // outcome that ends the call when there is nothing to list.
    std::optional<LookupOutcome> search(bool byName, const QString &nameSql, const QString &minLevelSql,
                                        const std::function<QString(int)> &levelSql);
    // Re-reads the chosen entry with `sql`. An entry with children is
    // descended into (`relist` lists them); a vanished entry ends the lookup.
    // True when the entry is a leaf to write into the result record.
    bool readChosen(const QString &sql, const QString &code, const std::function<void()> &relist);
    bool singleLeaf() const;
    QList<QStringList> codeAndNameRows(const QString &codeField, const QString &nameField) const;

    LookupOutcome runDepartment();
    LookupOutcome runDepartmentClass();
    LookupOutcome runGoods();
    LookupOutcome listGoods();
    double stockOf(const QString &code) const;

    void acceptDepartment(const QStringList &row);
    void acceptDepartmentClass(const QStringList &row);
    void acceptGoods(const QStringList &row);

    DataServiceClient m_client;
    QString m_databaseType;
    LookupStatements m_statements;
    LookupView &m_view;
    ClientDataSet m_resultSet;

    Kind m_kind = Kind::None;
    int m_level = 0;
    bool m_pending = false;
    QString m_searchText;
    QString m_typeFilter;
    QString m_systemYearMonth;
    QString m_stockMode = QStringLiteral("0");

    // The arguments of the call that started the lookup, for the descent.
    int m_departmentKind = 0;
    QString m_controlFlag;
    DepartmentChoice *m_department = nullptr;
    int m_departmentClassKind = 0;
    DepartmentClassChoice *m_departmentClass = nullptr;
    int m_goodsKind = 0;
    GoodsChoice *m_goods = nullptr;
};

// Copies a goods row of `rows` into `choice`, applying the pack rule: a barcode
// with a unit ratio above 1 brings its unit, ratio and price; any other gives
// ratio 1. The sub-code fields are copied only when `withSubCode`.
void FillGoodsChoice(const ClientDataSet &rows, int recNo, bool withSubCode, GoodsChoice &choice);
