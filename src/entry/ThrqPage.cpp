/*
 * Rules of the return-date page. A row's department is chosen through a lookup once its type is
 * picked, and no two records may hold the same department code. Committing a row checks the return
 * date and the department before copying the date into the record. restoreRow writes the record's
 * values back into the cells, so a refused or abandoned lookup leaves the grid matching the
 * records.
 */
#include "entry/EntryPages.h"

#include "entry/PageColumns.h"

using namespace ReturnSettings;
using namespace PageColumns;

ThrqPage::ThrqPage(EntryFeedback &feedback) : EntryPage(KindReturnDate, feedback) {}

QString ThrqPage::recordEditType(int r) const
{
    return ThrqEditType(text(r, "f_bmlx"), text(r, "f_bmbm"));
}

bool ThrqPage::enterLookup(int col, EntryLookups &lookups)
{
    const int r = currentRow();
    const QString typeText = cell(Thrq::DeptType, r);
    // An empty or unknown type offers no lookup: the cells revert and the key is consumed.
    if (typeText != kDeptClass && typeText != kDeptSpecific) {
        restoreRow();
        return true;
    }
    if (hasRecord(r) && ThrqDeptTypeText(text(r, "f_bmlx")) == typeText && text(r, "f_bmbm") == cell(Thrq::Dept, r)
        && text(r, "f_bmmc") == cell(Thrq::DeptName, r)) {
        restoreRow();
        return false; // unchanged: the grid treats the Enter as usual
    }
    // Automatic advance is switched off before the lookup, so the Enter that opened it does not
    // also move the cursor.
    cursor().setAdvanceOnEnter(false);
    const QString t = DeptTypeCode(typeText);
    m_notedColumn = col;
    const auto [code, name] = lookupDepartmentColumn(t, col, cell(col, r), lookups);
    if (code.isEmpty()) {
        restoreRow();
        return true;
    }
    // A class and a department with the same code count as the same setting.
    if (otherRecordHas(r, "f_bmbm", code)) {
        error(QStringLiteral("该部门的设置记录已经存在!"));
        restoreRow();
        return true;
    }
    storeDepartment(r, t, code, name, Thrq::ReturnDate);
    return true;
}

void ThrqPage::restoreRow()
{
    beginRestore();
    const int r = currentRow();
    setCell(Thrq::DeptType, r, hasRecord(r) ? ThrqDeptTypeText(text(r, "f_bmlx")) : QString());
    showField(Thrq::Dept, r, "f_bmbm");
    showField(Thrq::DeptName, r, "f_bmmc");
    showField(Thrq::Operation, r, "f_EditType");
}

bool ThrqPage::commitRow(int r)
{
    if (!hasRecord(r))
        return false;
    // A row marked for deletion keeps no date and skips the date check.
    if (text(r, "f_EditType") == kEditDelete)
        setCell(Thrq::ReturnDate, r, QString());
    else if (!CheckDate(cell(Thrq::ReturnDate, r)))
        return false;
    if (text(r, "f_bmbm").isEmpty()) {
        error(QStringLiteral("部门信息未录入，不能保存!"));
        cursor().moveToEditableCol(Thrq::Dept);
        return false;
    }
    set(r, "f_thrq", cell(Thrq::ReturnDate, r));
    return true;
}
