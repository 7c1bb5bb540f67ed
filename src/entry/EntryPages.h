// The three pages of the entry form over their common rules (EntryPage):
// non-returnable goods, returnable goods (a department type, a department or
// class, goods and two dates a row) and return dates (a department type, a
// department or class and a date a row).
#pragma once

#include "entry/EntryPage.h"

class FthspPage : public EntryPage {
public:
    explicit FthspPage(EntryFeedback &feedback);

protected:
    bool enterLookup(int col, EntryLookups &lookups) override;
    QString recordEditType(int r) const override;

private:
    void restoreRow();
};

class ThspPage : public EntryPage {
public:
    explicit ThspPage(EntryFeedback &feedback);

    // Not the department columns of an "所有" row either.
    bool canEditCell(int col, int row) const override;
    bool commitRow(int row) override;

protected:
    bool enterLookup(int col, EntryLookups &lookups) override;
    void leaveRow(int row) override;
    QString recordEditType(int r) const override;

private:
    enum class Part { Department, Goods };
    bool enterDepartment(int col, EntryLookups &lookups);
    bool enterGoods(int col, EntryLookups &lookups);
    void restoreRow(Part part);
    // Another row with this department type text, department and goods.
    bool duplicate(int row, const QString &typeText, const QString &dept, const QString &goods) const;
    // The goods cells and the operation as the record holds them.
    void showGoods(int row);
};

class ThrqPage : public EntryPage {
public:
    explicit ThrqPage(EntryFeedback &feedback);

    bool commitRow(int row) override;

protected:
    bool enterLookup(int col, EntryLookups &lookups) override;
    QString recordEditType(int r) const override;

private:
    void restoreRow();
};
