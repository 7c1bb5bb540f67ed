/*
 * Rules of the returnable-goods page, where each row pairs a department (by class, a specific
 * department or all departments) with a goods item and a date range. Enter on a department column
 * or a goods column runs the matching lookup. A choice that would repeat another record's type,
 * department and goods is refused; any other choice is written to the record and the cells.
 * restoreRow rewrites either half of the row from the record. commitRow checks goods, department,
 * dates, duplicates and remark length before copying the dates and remark into the record, and
 * leaveRow rewrites the goods cells from the record.
 */
#include "entry/EntryPages.h"

#include "entry/PageColumns.h"

using namespace ReturnSettings;
using namespace PageColumns;

namespace {
const QString kThspDuplicate = QStringLiteral("该部门该商品的设置记录已经存在!");
const QString kThspDeptMissing = QStringLiteral("部门信息未录入，不能保存!");
} // namespace

ThspPage::ThspPage(EntryFeedback &feedback) : EntryPage(KindReturnable, feedback) {}

QString ThspPage::recordEditType(int r) const
{
    return ThspEditType(text(r, "f_bmlx"), text(r, "f_bmbm"), text(r, "f_spbm"));
}

bool ThspPage::canEditCell(int col, int row) const
{
    if (!EntryPage::canEditCell(col, row))
        return false;
    // When the type is all departments, the department code and name cells are locked, because
    // such a row has no single department.
    return !((col == Thsp::Dept || col == Thsp::DeptName) && cell(Thsp::DeptType, row) == kDeptAll);
}

bool ThspPage::enterLookup(int col, EntryLookups &lookups)
{
    // Columns 0 to 2 (type, code, name) go to the department lookup; any later column goes to the
    // goods lookup.
    return col <= Thsp::DeptName ? enterDepartment(col, lookups) : enterGoods(col, lookups);
}

bool ThspPage::duplicate(int row, const QString &typeText, const QString &dept, const QString &goods) const
{
    // Skips the row itself and compares each record's type through its caption, so stored codes "
    // 1" and "1" match the same type.
    for (int rec = 1; rec <= records().recordCount(); ++rec)
        if (rec != row && ThspDeptTypeText(text(rec, "f_bmlx")) == typeText && text(rec, "f_bmbm") == dept
            && text(rec, "f_spbm") == goods)
            return true;
    return false;
}

bool ThspPage::enterDepartment(int col, EntryLookups &lookups)
{
    const int r = currentRow();
    const QString typeText = cell(Thsp::DeptType, r);
    // The all-departments type is refused here along with unknown text: its rows have no
    // department to look up.
    if (typeText != kDeptClass && typeText != kDeptSpecific) {
        restoreRow(Part::Department);
        return true;
    }
    cursor().setAdvanceOnEnter(false);
    const QString t = DeptTypeCode(typeText);
    m_notedColumn = col;
    const auto [code, name] = lookupDepartmentColumn(t, col, cell(col, r), lookups);
    if (code.isEmpty()) {
        restoreRow(Part::Department);
        return true;
    }
    // The new department with this row's type and goods must not repeat
    // another row; a row without goods yet repeats nothing.
    const QString goods = hasRecord(r) ? text(r, "f_spbm") : QString();
    if (!goods.isEmpty() && duplicate(r, typeText, code, goods)) {
        error(kThspDuplicate);
        restoreRow(Part::Department);
        return true;
    }
    storeDepartment(r, t, code, name, Thsp::Goods);
    return true;
}

bool ThspPage::enterGoods(int col, EntryLookups &lookups)
{
    const int r = currentRow();
    cursor().setAdvanceOnEnter(false);
    m_notedColumn = col;
    // Passes 0 for the goods code column and 1 for the name column.
    const GoodsChoice choice = lookups.lookupGoods(col - Thsp::Goods, cell(col, r));
    if (choice.spbm.isEmpty()) {
        restoreRow(Part::Goods);
        return true;
    }
    const QString typeText = cell(Thsp::DeptType, r);
    if (duplicate(r, typeText, cell(Thsp::Dept, r), choice.spbm)) {
        error(kThspDuplicate);
        restoreRow(Part::Goods);
        return true;
    }
    // The type code is stored together with the goods, so an all-departments row, which never
    // passes through the department lookup, still gets f_bmlx. The edit type is then worked out
    // from the stored type, department and goods.
    recordFor(r);
    set(r, "f_bmlx", ThspDeptTypeCode(typeText));
    set(r, "f_spbm", choice.spbm);
    set(r, "f_spmc", choice.spmc);
    set(r, "f_EditType", recordEditType(r));
    showGoods(r);
    // The cursor goes straight to the start date, and automatic advance is turned back on for the
    // date cells.
    cursor().moveToEditableCol(Thsp::StartDate);
    cursor().setAdvanceOnEnter(true);
    return true;
}

void ThspPage::showGoods(int row)
{
    showField(Thsp::Goods, row, "f_spbm");
    showField(Thsp::GoodsName, row, "f_spmc");
    showField(Thsp::Operation, row, "f_EditType");
}

void ThspPage::restoreRow(Part part)
{
    beginRestore();
    const int r = currentRow();
    if (part == Part::Department) {
        // With no record behind the row, the type cell is cleared rather than given a default.
        setCell(Thsp::DeptType, r, hasRecord(r) ? ThspDeptTypeText(text(r, "f_bmlx")) : QString());
        showField(Thsp::Dept, r, "f_bmbm");
        showField(Thsp::DeptName, r, "f_bmmc");
        showField(Thsp::Operation, r, "f_EditType");
    } else {
        showGoods(r);
    }
}

bool ThspPage::commitRow(int r)
{
    if (!hasRecord(r))
        return false;
    const auto refuse = [this](const QString &message, int col) {
        error(message);
        cursor().moveToEditableCol(col);
        return false;
    };
    if (text(r, "f_spbm").isEmpty())
        return refuse(QStringLiteral("商品信息未录入，不能保存!"), Thsp::Goods);
    // Type code "2" (all departments) needs no department code; every other type does.
    if (text(r, "f_bmlx") != QLatin1String("2") && text(r, "f_bmbm").isEmpty())
        return refuse(kThspDeptMissing, Thsp::Goods);
    if (text(r, "f_EditType") == kEditDelete) {
        setCell(Thsp::StartDate, r, QString());
        setCell(Thsp::EndDate, r, QString());
    } else {
        if (!CheckDate(cell(Thsp::StartDate, r))) {
            cursor().moveToEditableCol(Thsp::StartDate);
            return false;
        }
        if (!CheckDate(cell(Thsp::EndDate, r))) {
            cursor().moveToEditableCol(Thsp::EndDate);
            return false;
        }
        // An end date equal to the start date passes; only an earlier end is refused, by plain
        // text comparison.
        if (cell(Thsp::EndDate, r) < cell(Thsp::StartDate, r))
            return refuse(QStringLiteral("结束日期应大于起始日期!"), Thsp::StartDate);
    }
    // Checks the type, department and goods shown in the cells rather than those in the record.
    if (duplicate(r, cell(Thsp::DeptType, r), cell(Thsp::Dept, r), cell(Thsp::Goods, r)))
        return refuse(kThspDuplicate, Thsp::DeptType);
    // The record would cut a long remark without a word.
    if (const QString problem = CheckRemarkMessage(cell(Thsp::Remark, r)); !problem.isEmpty())
        return refuse(problem, Thsp::Remark);
    set(r, "f_qsrq", cell(Thsp::StartDate, r));
    set(r, "f_jsrq", cell(Thsp::EndDate, r));
    set(r, "f_bz", cell(Thsp::Remark, r));
    return true;
}

void ThspPage::leaveRow(int row)
{
    // Goods typed without a completed lookup are dropped on every move.
    showGoods(row);
}
