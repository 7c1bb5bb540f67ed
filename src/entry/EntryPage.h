// The rules of one page of the entry form, without widgets: what Enter in a
// lookup column does with the user's choice, the row checks and commits, the
// restoring of a row, Down on the last row, cell moves, the type drop-down,
// deleting rows and marking them for deletion. The rules work on the page's
// rows and move its cursor; the form shows the rows in its grid and supplies
// the messages and the lookups through the small interfaces below. Each of
// the three pages is a class of its own over this base (EntryPages.h).
#pragma once

#include "entry/PageRows.h"
#include "entry/ReturnSettings.h"
#include "lookup/LookupChoices.h"

#include <QString>

#include <memory>
#include <utility>

class DataServiceClient;

// Messages to the user: errors (caption "错误") and warnings ("警告").
class EntryFeedback {
public:
    virtual ~EntryFeedback() = default;
    virtual void error(const QString &text) = 0;
    virtual void warning(const QString &text) = 0;
    // The grid was used on a page without a distribution centre. The form
    // also puts the focus back into the centre's code edit.
    virtual void centreMissing() { error(CentreRequiredMessage()); }
    static QString CentreRequiredMessage() { return QStringLiteral("配送中心不能为空!"); }
};

// The lookups of the grid columns; each returns when the user has chosen or
// cancelled (an empty code: nothing chosen).
class EntryLookups {
public:
    virtual ~EntryLookups() = default;
    virtual GoodsChoice lookupGoods(int kind, const QString &text) = 0;
    virtual DepartmentChoice lookupDepartment(int kind, const QString &text) = 0;
    virtual DepartmentClassChoice lookupDepartmentClass(int kind, const QString &text) = 0;
};

// "" when the date is acceptable, else the message to show.
QString CheckDateMessage(const QString &date, const QString &currentDate);
// "" when the remark can be stored as typed, else the message to show: a
// remark longer than its column (counted in GBK bytes) or holding a NUL (or
// another character SqlAcceptable refuses) is
// refused rather than cut or changed on its way to the database.
QString CheckRemarkMessage(const QString &remark);

class EntryPage {
public:
    EntryPage(int page, EntryFeedback &feedback);
    virtual ~EntryPage();
    EntryPage(const EntryPage &) = delete;
    EntryPage &operator=(const EntryPage &) = delete;

    int page() const { return m_page; }
    // The page's rows: the records entered and the texts shown of them.
    PageRows &rows() { return m_table; }
    const PageRows &rows() const { return m_table; }
    ClientDataSet &records() { return m_table.records(); }
    const ClientDataSet &records() const { return m_table.records(); }

    // The page's distribution centre; empty when none is chosen.
    QString dcCode;
    QString dcName;
    // The service asked for edit types, and today's date for the date checks.
    const DataServiceClient *service = nullptr;
    QString currentDate;

    // Columns in which Enter runs a lookup, and the operation column.
    bool isLookupColumn(int col) const;
    int operationColumn() const;
    // Editability on top of the grid's own: never the operation column.
    virtual bool canEditCell(int col, int row) const;

    // Enter in a lookup column. Returns true when the key is consumed, false
    // when the grid should treat it in its usual way. No lookup runs while the
    // page has no distribution centre.
    bool handleEnter(int col, EntryLookups &lookups);
    // Down: true when the key is consumed.
    bool handleDown();
    // Before the cursor moves from `fromRow` to `toRow`: false refuses the move.
    bool allowCellMove(int fromRow, int toRow);
    // The type drop-down of column 0 picked entry `index` in `row`.
    void typeChanged(int row, int index);

    // Checks row `row` (a record) and takes its typed dates and remark into
    // the record; false, with the message shown, when the row is incomplete.
    // The goods page has nothing to take.
    virtual bool commitRow(int row);
    // Commits the current row where the page has dates (saving); true on the
    // goods page or when there is nothing to commit.
    bool commitCurrentRow();
    bool CheckDate(const QString &date);

    // The row commands of the toolbar.
    void deleteCurrentRow();
    // Marks or unmarks the current row; returns whether it is now marked.
    bool toggleDelete();
    bool isMarkedForDeletion(int row) const;

    // Empties the page: its centre, its records and the cells of its data rows.
    void reset();

    // Replacing the page's rows in one go (a workbook import, goods loaded by
    // supplier): beginReplace empties the records and the cells of the data
    // rows; each appendReplacedRow adds a record and returns its row, adding
    // a data row above the footer when none is left; writeTotal puts "合计:"
    // + the record count + "条" into column 0 under the last row.
    void beginReplace();
    int appendReplacedRow();
    void writeTotal();
    // Sets a field of a record (1-based).
    void setField(int record, const char *field, const QString &value) { set(record, field, value); }

    // The edit-type lookups: "修改" when the key is in force for the page's centre.
    QString FthspEditType(const QString &goods) const;
    QString ThspEditType(const QString &deptType, const QString &dept, const QString &goods) const;
    QString ThrqEditType(const QString &deptType, const QString &dept) const;

protected:
    // Enter in lookup column `col` of the current row, with a centre chosen.
    virtual bool enterLookup(int col, EntryLookups &lookups) = 0;
    // The cursor leaves data row `row` (committed already where needed).
    virtual void leaveRow(int /*row*/) {}
    // The edit type of record `r` as its keys stand now.
    virtual QString recordEditType(int r) const = 0;

    PageCursor &cursor() { return m_table.cursor(); }
    int currentRow() const { return m_table.cursor().currentRow(); }
    QString cell(int col, int row) const { return m_table.cell(col, row); }
    void setCell(int col, int row, const QString &text) { m_table.setCell(col, row, text); }
    // Record `row`, appended when the table has fewer records.
    int recordFor(int row);
    bool hasRecord(int row) const { return row >= 1 && row <= records().recordCount(); }
    QString text(int row, const char *field) const;
    void set(int row, const char *field, const QString &value);
    // Shows `field` of record `row` in `col`, or "" when the row has no record.
    void showField(int col, int row, const char *field);
    void error(const QString &message) { m_feedback.error(message); }
    // Before a row is put back as its record holds it.
    void beginRestore();
    // Writes a chosen department (or class) into record `r` and its cells,
    // asks for the edit type and moves on to `nextCol`.
    void storeDepartment(int r, const QString &deptType, const QString &code, const QString &name, int nextCol);
    // The department-type lookup of a department column: the chosen code and name.
    std::pair<QString, QString> lookupDepartmentColumn(const QString &deptType, int col, const QString &text,
                                                       EntryLookups &lookups);
    // Records other than `row` whose field `field` holds `value`.
    bool otherRecordHas(int row, const char *field, const QString &value) const;
    // The column a lookup was started from (0: none), for the restore.
    int m_notedColumn = 0;

private:
    QString editTypeOf(const QString &sql) const;

    int m_page;
    EntryFeedback &m_feedback;
    PageRows m_table;
};

// The page of kind `page` (0 non-returnable goods, 1 returnable goods,
// 2 return dates).
std::unique_ptr<EntryPage> MakeEntryPage(int page, EntryFeedback &feedback);
