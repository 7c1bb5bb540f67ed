/*
 * Implements the page rules shared by the three page classes on top of PageRows, which holds the
 * ClientDataSet of records together with the grid texts and cursor. Records and grid rows are both
 * 1-based and share their numbers. The cursor may stand at most one row past the last record,
 * where new entry starts. Subclasses supply enterLookup, recordEditType and commitRow, which the
 * base calls from handleEnter, storeDepartment, handleDown, allowCellMove and commitCurrentRow.
 * Edit types come from data-service queries: a key found for the page's centre is a modification,
 * anything else an addition.
 */
#include "entry/EntryPage.h"

#include "entry/BillStatements.h"
#include "entry/EntryPages.h"
#include "entry/PageColumns.h"
#include "common/GbkText.h"
#include "common/SqlText.h"
#include "dataservice/DataServiceClient.h"

#include <QDate>

using namespace ReturnSettings;
using namespace PageColumns;

namespace {
const QString kTotalFormat = QStringLiteral("合计:%1条");
} // namespace

QString CheckDateMessage(const QString &date, const QString &currentDate)
{
    // The length check runs first, so the substrings below always have eight characters to read.
    if (date.size() != 8)
        return QStringLiteral("日期未输入或输入格式错误(格式如：20050706)!");
    bool digits = true;
    for (const QChar c : date)
        digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    const QStringView d(date);
    // QDate rejects dates that do not exist, so "20050230" fails here even though every character
    // is a digit.
    if (!digits || !QDate(d.left(4).toInt(), d.mid(4, 2).toInt(), d.mid(6, 2).toInt()).isValid())
        return QStringLiteral("日期输入格式错误(格式如：20050706)!");
    // Fixed-width YYYYMMDD strings sort like the dates they hold. With currentDate "20050706",
    // "20050705" is refused and "20050706" accepted.
    if (date < currentDate)
        return QStringLiteral("日期应大于等于当前日期!");
    return QString();
}

QString CheckRemarkMessage(const QString &remark)
{
    // The size of the row table's remark field, which is that of the column.
    static const int limit = [] {
        for (const FieldDef &f : RowFields())
            if (f.name == QLatin1String("f_bz"))
                return f.size;
        return 0;
    }();
    if (!SqlAcceptable(remark))
        return QStringLiteral("备注中不能含有NUL等无法保存的字符!");
    if (GbkLength(remark) > limit)
        return QStringLiteral("备注不能超过%1个字节(%2个汉字)!").arg(limit).arg(limit / 2);
    return QString();
}

std::unique_ptr<EntryPage> MakeEntryPage(int page, EntryFeedback &feedback)
{
    switch (page) {
    case KindNonReturnable: return std::make_unique<FthspPage>(feedback);
    case KindReturnable: return std::make_unique<ThspPage>(feedback);
    // Every page value other than 0 and 1 gets the return-date page.
    default: return std::make_unique<ThrqPage>(feedback);
    }
}

// The row table is built with the page's column count and the shared row fields.
EntryPage::EntryPage(int page, EntryFeedback &feedback)
    : m_page(page), m_feedback(feedback), m_table(int(PageColumns::OfPage(page).size()), RowFields())
{
}

EntryPage::~EntryPage() = default;

bool EntryPage::isLookupColumn(int col) const
{
    return PageColumns::IsLookupColumn(m_page, col);
}

int EntryPage::operationColumn() const
{
    return PageColumns::OperationColumn(m_page);
}

bool EntryPage::canEditCell(int col, int) const
{
    return col != operationColumn();
}

QString EntryPage::text(int row, const char *field) const
{
    return records().asString(row, QLatin1String(field));
}

void EntryPage::set(int row, const char *field, const QString &value)
{
    records().setValue(row, QLatin1String(field), value);
}

void EntryPage::showField(int col, int row, const char *field)
{
    setCell(col, row, hasRecord(row) ? text(row, field) : QString());
}

int EntryPage::recordFor(int row)
{
    // With 2 records and row 4, two empty records are appended. A row at or below the count
    // appends nothing.
    while (records().recordCount() < row)
        records().appendRecord();
    return row;
}

bool EntryPage::otherRecordHas(int row, const char *field, const QString &value) const
{
    for (int rec = 1; rec <= records().recordCount(); ++rec)
        if (rec != row && text(rec, field) == value)
            return true;
    return false;
}

QString EntryPage::editTypeOf(const QString &sql) const
{
    // Without a service, every key counts as new.
    if (!service)
        return kEditAdd;
    ClientDataSet found;
    // A failed query counts as "not in force".
    return service->QueryData(sql, found) && !found.isEmpty() ? kEditModify : kEditAdd;
}

QString EntryPage::FthspEditType(const QString &goods) const
{
    return editTypeOf(BillStatements::FthspEditTypeQuery(goods, dcCode));
}

QString EntryPage::ThspEditType(const QString &deptType, const QString &dept, const QString &goods) const
{
    // A key lacking its type or goods is treated as new, and no query runs.
    if (deptType.isEmpty() || goods.isEmpty())
        return kEditAdd;
    return editTypeOf(BillStatements::ThspEditTypeQuery(deptType, dept, goods, dcCode));
}

QString EntryPage::ThrqEditType(const QString &deptType, const QString &dept) const
{
    return editTypeOf(BillStatements::ThrqEditTypeQuery(deptType, dept, dcCode));
}

bool EntryPage::handleEnter(int col, EntryLookups &lookups)
{
    // Cleared on every Enter, so beginRestore sees only a column noted during this lookup.
    m_notedColumn = 0;
    if (!isLookupColumn(col))
        return false;
    // The key is consumed even though no lookup runs, so the grid does not act on it.
    if (dcCode.isEmpty()) {
        m_feedback.centreMissing();
        return true;
    }
    return enterLookup(col, lookups);
}

void EntryPage::storeDepartment(int r, const QString &deptType, const QString &code, const QString &name, int nextCol)
{
    recordFor(r);
    set(r, "f_bmlx", deptType);
    set(r, "f_bmbm", code);
    set(r, "f_bmmc", name);
    set(r, "f_EditType", recordEditType(r));
    // The department columns sit at the same place on both pages that have them.
    setCell(Thsp::Dept, r, text(r, "f_bmbm"));
    setCell(Thsp::DeptName, r, text(r, "f_bmmc"));
    // The edit type shown here is computed after the new keys are stored, so it reflects the
    // chosen department.
    setCell(operationColumn(), r, text(r, "f_EditType"));
    cursor().moveToEditableCol(nextCol);
    cursor().setAdvanceOnEnter(true);
}

std::pair<QString, QString> EntryPage::lookupDepartmentColumn(const QString &deptType, int col, const QString &text,
                                                             EntryLookups &lookups)
{
    // Classes by code (kind 0) or name (1); departments by code (2) or name (3).
    const int byName = col - Thsp::Dept;
    // Type "0" means a department class, looked up through the class lookup.
    if (deptType == QLatin1String("0")) {
        const DepartmentClassChoice choice = lookups.lookupDepartmentClass(byName, text);
        return {choice.bmflbm, choice.bmflmc};
    }
    const DepartmentChoice choice = lookups.lookupDepartment(byName + 2, text);
    return {choice.bmbm, choice.bmmc};
}

void EntryPage::beginRestore()
{
    cursor().setAdvanceOnEnter(true);
    cursor().nextEditableCell(m_notedColumn != 0 ? 1 : 0);
}

bool EntryPage::CheckDate(const QString &date)
{
    const QString message = CheckDateMessage(date, currentDate);
    if (!message.isEmpty())
        m_feedback.error(message);
    return message.isEmpty();
}

bool EntryPage::commitRow(int)
{
    return true;
}

bool EntryPage::commitCurrentRow()
{
    const int r = currentRow();
    // There is nothing to commit when there are no records or the cursor stands on the row past
    // the last one.
    if (records().isEmpty() || r > records().recordCount())
        return true;
    return commitRow(r);
}

bool EntryPage::handleDown()
{
    const int r = currentRow();
    // Only Down on the last record is handled here.
    if (records().recordCount() != r)
        return false; // the grid moves down as usual
    // A refused commit still consumes the key, so the cursor stays on the incomplete row.
    if (!commitRow(r))
        return true;
    // When no data row lies below, one is appended instead of moving.
    if (r == m_table.dataRows())
        m_table.appendRow(); // a second Down then moves onto the new row
    else
        cursor().setCurrentRow(r + 1);
    return true;
}

bool EntryPage::allowCellMove(int fromRow, int toRow)
{
    // A row is committed only when the cursor leaves it and it holds a record; moves within the
    // row skip the check.
    if (toRow != fromRow && hasRecord(fromRow) && !commitRow(fromRow))
        return false;
    // leaveRow runs for every data row left, even one without a record.
    if (m_table.isDataRow(fromRow))
        leaveRow(fromRow);
    // With 3 records, a move to row 4 is allowed and a move to row 5 is refused, sending the
    // cursor to the first editable column.
    if (toRow > records().recordCount() + 1) {
        cursor().moveToEditableCol(0);
        return false;
    }
    return true;
}

void EntryPage::typeChanged(int row, int index)
{
    // Picking the type already stored changes nothing. A new type empties the department, since
    // its code belonged to the old type.
    if (!hasRecord(row) || text(row, "f_bmlx").trimmed().toInt() == index)
        return;
    set(row, "f_bmlx", QString::number(index));
    set(row, "f_bmbm", QString());
    set(row, "f_bmmc", QString());
    setCell(Thsp::Dept, row, QString());
    setCell(Thsp::DeptName, row, QString());
}

void EntryPage::deleteCurrentRow()
{
    const int r = currentRow();
    if (r <= 0)
        return;
    if (r <= records().recordCount()) {
        // The last data row is emptied rather than removed, so the grid keeps one row. A row past
        // the records is removed only when some records exist.
        if (m_table.dataRows() == 1) {
            m_table.clearRow(r);
            records().deleteRecord(r);
        } else {
            records().deleteRecord(r);
            m_table.removeRow(r);
        }
    } else if (!records().isEmpty()) {
        m_table.removeRow(r);
    }
}

bool EntryPage::toggleDelete()
{
    const int r = currentRow();
    // A row without a record is never marked, so this returns false.
    if (!hasRecord(r))
        return isMarkedForDeletion(r);
    const QString editType = text(r, "f_EditType");
    // A newly added row cannot be marked; only modify and delete toggle.
    if (editType == kEditAdd)
        return false;
    const QString next = editType == kEditModify ? kEditDelete : kEditModify;
    set(r, "f_EditType", next);
    setCell(operationColumn(), r, next);
    return next == kEditDelete;
}

bool EntryPage::isMarkedForDeletion(int row) const
{
    return hasRecord(row) && text(row, "f_EditType") == kEditDelete;
}

void EntryPage::reset()
{
    dcCode.clear();
    dcName.clear();
    beginReplace();
}

void EntryPage::beginReplace()
{
    records().clearRows();
    const RowsBulkChange bulk(m_table);
    for (int row = 1; row <= m_table.dataRows(); ++row)
        m_table.clearRow(row);
}

int EntryPage::appendReplacedRow()
{
    if (records().recordCount() == m_table.dataRows()) // the footer follows the last row
        m_table.appendRow();
    // Returns the number of the record just appended.
    return records().appendRecord();
}

void EntryPage::writeTotal()
{
    const int count = records().recordCount();
    // With 5 records, "合计:5条" goes into column 0 of row 6.
    setCell(0, count + 1, kTotalFormat.arg(count));
}
