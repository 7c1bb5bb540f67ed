// The rules of one page of the entry form, without widgets: what Enter in a
// lookup column does with the user's choice, the row checks and commits, the
// restoring of a row, Down on the last row, cell moves, the type drop-down,
// deleting rows and marking them for deletion. The form supplies the grid,
// the messages and the lookups through the small interfaces below.
#pragma once

#include "entry/ReturnSettings.h"
#include "dataservice/ClientDataSet.h"
#include "lookup/LookupChoices.h"

#include <QString>

#include <utility>

class DataServiceClient;

// What the page needs of its grid. Rows count the header (0) and the footer
// (the last row); data row r shows record r.
class EntryGridAccess {
public:
    virtual ~EntryGridAccess() = default;
    virtual QString cell(int col, int row) const = 0;
    virtual void setCell(int col, int row, const QString &text) = 0;
    virtual int rowCount() const = 0;
    virtual int currentRow() const = 0;
    virtual void setCurrentRow(int row) = 0;
    virtual void removeRow(int row) = 0;
    // Adds an empty row above the footer; the cursor stays.
    virtual void appendRow() = 0;
    virtual void clearRow(int row) = 0;
    virtual void moveToEditableCol(int col) = 0;
    virtual void nextEditableCell(int startCol) = 0;
    virtual void setAdvanceOnEnter(bool on) = 0;
    // Many rows are about to be filled: a grid on screen may redraw once at
    // the end instead of once a cell. Calls nest.
    virtual void beginBulkChange() {}
    virtual void endBulkChange() {}
};

// Holds a grid in a bulk change for the life of the object.
class GridBulkChange {
public:
    explicit GridBulkChange(EntryGridAccess &grid) : m_grid(grid) { m_grid.beginBulkChange(); }
    ~GridBulkChange() { m_grid.endBulkChange(); }
    GridBulkChange(const GridBulkChange &) = delete;
    GridBulkChange &operator=(const GridBulkChange &) = delete;

private:
    EntryGridAccess &m_grid;
};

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
    EntryPage(int page, EntryGridAccess &grid, EntryFeedback &feedback);

    int page() const { return m_page; }
    ClientDataSet &rows() { return m_rows; }
    const ClientDataSet &rows() const { return m_rows; }
    EntryGridAccess &grid() { return m_grid; }

    // The page's distribution centre; empty when none is chosen.
    QString dcCode;
    QString dcName;
    // The service asked for edit types, and today's date for the date checks.
    const DataServiceClient *service = nullptr;
    QString currentDate;

    // Columns in which Enter runs a lookup, and the operation column.
    bool isLookupColumn(int col) const;
    int operationColumn() const;
    // Editability on top of the grid's own: never the operation column; on the
    // returnable-goods page not the department columns of an "所有" row.
    bool canEditCell(int col, int row) const;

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

    bool ThspRowCommit(int row);
    bool ThrqRowCommit(int row);
    // Commits the current row where the page has dates (saving); true on the
    // goods page or when there is nothing to commit.
    bool commitCurrentRow();
    bool CheckDate(const QString &date);

    void RestoreFthspRow();
    enum class ThspPart { Department, Goods };
    void RestoreThspRow(ThspPart part);
    void RestoreThrqRow();

    // The row commands of the toolbar.
    void deleteCurrentRow();
    // Marks or unmarks the current row; returns whether it is now marked.
    bool toggleDelete();
    bool isMarkedForDeletion(int row) const;

    // Empties the page: its centre, its records and the cells of its data rows.
    void reset();

    // Replacing the page's rows in one go (a workbook import, goods loaded by
    // supplier): beginReplace empties the row table and the cells of the data
    // rows; each appendReplacedRow adds a record and returns its grid row,
    // adding a grid row above the footer when none is left; writeTotal puts
    // "合计:" + the record count + "条" into column 0 under the last row.
    void beginReplace();
    int appendReplacedRow();
    void writeTotal();
    // Sets a field of a record (1-based) of the row table.
    void setField(int record, const char *field, const QString &value) { set(record, field, value); }

    // The edit-type lookups: "修改" when the key is in force for the page's centre.
    QString FthspEditType(const QString &goods) const;
    QString ThspEditType(const QString &deptType, const QString &dept, const QString &goods) const;
    QString ThrqEditType(const QString &deptType, const QString &dept) const;

private:
    bool handleFthspEnter(int col, EntryLookups &lookups);
    bool handleThspDepartmentEnter(int col, EntryLookups &lookups);
    bool handleThspGoodsEnter(int col, EntryLookups &lookups);
    bool handleThrqEnter(int col, EntryLookups &lookups);
    // Record `row`, appended when the table has fewer records.
    int recordFor(int row);
    bool hasRecord(int row) const { return row >= 1 && row <= m_rows.recordCount(); }
    QString text(int row, const char *field) const;
    void set(int row, const char *field, const QString &value);
    bool thspDuplicate(int row, const QString &typeText, const QString &dept, const QString &goods) const;
    void beginRestore();
    // Writes a chosen department (or class) into record `r` and its cells,
    // asks for the edit type and moves on to the next column to fill.
    void storeDepartment(int r, const QString &deptType, const QString &code, const QString &name);
    // The department-type lookup of a department column: the chosen code and name.
    std::pair<QString, QString> lookupDepartmentColumn(const QString &deptType, int col, const QString &text,
                                                       EntryLookups &lookups);
    QString editTypeOf(const QString &sql) const;

    int m_page;
    EntryGridAccess &m_grid;
    EntryFeedback &m_feedback;
    ClientDataSet m_rows;
    int m_notedColumn = 0;
};
