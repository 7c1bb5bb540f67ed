#include "entry/EntryPage.h"

#include "entry/BillStatements.h"
#include "entry/PageColumns.h"
#include "common/GbkText.h"
#include "common/SqlText.h"
#include "dataservice/DataServiceClient.h"

#include <QDate>

using namespace ReturnSettings;
using namespace PageColumns;

namespace {
const QString kDuplicateGoods = QStringLiteral("该商品的设置记录已经存在!");
const QString kDuplicateDeptGoods = QStringLiteral("该部门该商品的设置记录已经存在!");
const QString kDuplicateDept = QStringLiteral("该部门的设置记录已经存在!");
const QString kGoodsMissing = QStringLiteral("商品信息未录入，不能保存!");
const QString kDeptMissing = QStringLiteral("部门信息未录入，不能保存!");
const QString kEndBeforeStart = QStringLiteral("结束日期应大于起始日期!");
} // namespace

QString CheckDateMessage(const QString &date, const QString &currentDate)
{
    if (date.size() != 8)
        return QStringLiteral("日期未输入或输入格式错误(格式如：20050706)!");
    bool digits = true;
    for (const QChar c : date)
        digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    const QStringView d(date);
    if (!digits || !QDate(d.left(4).toInt(), d.mid(4, 2).toInt(), d.mid(6, 2).toInt()).isValid())
        return QStringLiteral("日期输入格式错误(格式如：20050706)!");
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

EntryPage::EntryPage(int page, EntryGridAccess &grid, EntryFeedback &feedback)
    : m_page(page), m_grid(grid), m_feedback(feedback), m_rows(RowFields())
{
}

bool EntryPage::isLookupColumn(int col) const
{
    return PageColumns::IsLookupColumn(m_page, col);
}

int EntryPage::operationColumn() const
{
    return PageColumns::OperationColumn(m_page);
}

bool EntryPage::canEditCell(int col, int row) const
{
    if (col == operationColumn())
        return false;
    if (m_page == PageThsp && (col == Thsp::Dept || col == Thsp::DeptName) && m_grid.cell(Thsp::DeptType, row) == kDeptAll)
        return false;
    return true;
}

QString EntryPage::text(int row, const char *field) const
{
    return m_rows.asString(row, QLatin1String(field));
}

void EntryPage::set(int row, const char *field, const QString &value)
{
    m_rows.setValue(row, QLatin1String(field), value);
}

int EntryPage::recordFor(int row)
{
    while (m_rows.recordCount() < row)
        m_rows.appendRecord();
    return row;
}

QString EntryPage::editTypeOf(const QString &sql) const
{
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
    m_notedColumn = 0;
    if (!isLookupColumn(col))
        return false;
    if (dcCode.isEmpty()) {
        m_feedback.centreMissing();
        return true;
    }
    switch (m_page) {
    case PageFthsp: return handleFthspEnter(col, lookups);
    case PageThsp:
        return col <= Thsp::DeptName ? handleThspDepartmentEnter(col, lookups) : handleThspGoodsEnter(col, lookups);
    default: return handleThrqEnter(col, lookups);
    }
}

bool EntryPage::handleFthspEnter(int col, EntryLookups &lookups)
{
    const int r = m_grid.currentRow();
    m_grid.setAdvanceOnEnter(false);
    if (hasRecord(r) && text(r, "f_spbm") == m_grid.cell(Fthsp::Goods, r) && text(r, "f_spmc") == m_grid.cell(Fthsp::GoodsName, r)) {
        m_grid.setAdvanceOnEnter(true);
        return false; // nothing changed: the grid advances as usual
    }
    m_notedColumn = col;
    const GoodsChoice choice = lookups.lookupGoods(col, m_grid.cell(col, r));
    if (choice.spbm.isEmpty()) {
        RestoreFthspRow();
        return true;
    }
    for (int rec = 1; rec <= m_rows.recordCount(); ++rec) {
        if (rec != r && text(rec, "f_spbm") == choice.spbm) {
            m_feedback.error(kDuplicateGoods);
            RestoreFthspRow();
            return true;
        }
    }
    recordFor(r);
    set(r, "f_spbm", choice.spbm);
    set(r, "f_spmc", choice.spmc);
    set(r, "f_EditType", FthspEditType(choice.spbm));
    m_grid.setCell(Fthsp::Goods, r, text(r, "f_spbm"));
    m_grid.setCell(Fthsp::GoodsName, r, text(r, "f_spmc"));
    m_grid.setCell(Fthsp::Operation, r, text(r, "f_EditType"));
    m_grid.nextEditableCell(col + 2); // past the name column, whichever was typed in
    m_grid.setAdvanceOnEnter(true);
    return true;
}

bool EntryPage::thspDuplicate(int row, const QString &typeText, const QString &dept, const QString &goods) const
{
    for (int rec = 1; rec <= m_rows.recordCount(); ++rec)
        if (rec != row && ThspDeptTypeText(text(rec, "f_bmlx")) == typeText && text(rec, "f_bmbm") == dept
            && text(rec, "f_spbm") == goods)
            return true;
    return false;
}

bool EntryPage::handleThspDepartmentEnter(int col, EntryLookups &lookups)
{
    const int r = m_grid.currentRow();
    const QString typeText = m_grid.cell(Thsp::DeptType, r);
    if (typeText != kDeptClass && typeText != kDeptSpecific) {
        RestoreThspRow(ThspPart::Department);
        return true;
    }
    m_grid.setAdvanceOnEnter(false);
    const QString t = DeptTypeCode(typeText);
    m_notedColumn = col;
    const auto [code, name] = lookupDepartmentColumn(t, col, m_grid.cell(col, r), lookups);
    if (code.isEmpty()) {
        RestoreThspRow(ThspPart::Department);
        return true;
    }
    // The new department with this row's type and goods must not repeat
    // another row; a row without goods yet repeats nothing.
    const QString goods = hasRecord(r) ? text(r, "f_spbm") : QString();
    if (!goods.isEmpty() && thspDuplicate(r, typeText, code, goods)) {
        m_feedback.error(kDuplicateDeptGoods);
        RestoreThspRow(ThspPart::Department);
        return true;
    }
    storeDepartment(r, t, code, name);
    return true;
}

bool EntryPage::handleThspGoodsEnter(int col, EntryLookups &lookups)
{
    const int r = m_grid.currentRow();
    m_grid.setAdvanceOnEnter(false);
    m_notedColumn = col;
    const GoodsChoice choice = lookups.lookupGoods(col - Thsp::Goods, m_grid.cell(col, r));
    if (choice.spbm.isEmpty()) {
        RestoreThspRow(ThspPart::Goods);
        return true;
    }
    const QString typeText = m_grid.cell(Thsp::DeptType, r);
    if (thspDuplicate(r, typeText, m_grid.cell(Thsp::Dept, r), choice.spbm)) {
        m_feedback.error(kDuplicateDeptGoods);
        RestoreThspRow(ThspPart::Goods);
        return true;
    }
    recordFor(r);
    set(r, "f_bmlx", ThspDeptTypeCode(typeText));
    set(r, "f_spbm", choice.spbm);
    set(r, "f_spmc", choice.spmc);
    set(r, "f_EditType", ThspEditType(text(r, "f_bmlx"), text(r, "f_bmbm"), choice.spbm));
    m_grid.setCell(Thsp::Goods, r, text(r, "f_spbm"));
    m_grid.setCell(Thsp::GoodsName, r, text(r, "f_spmc"));
    m_grid.setCell(Thsp::Operation, r, text(r, "f_EditType"));
    m_grid.moveToEditableCol(Thsp::StartDate);
    m_grid.setAdvanceOnEnter(true);
    return true;
}

bool EntryPage::handleThrqEnter(int col, EntryLookups &lookups)
{
    const int r = m_grid.currentRow();
    const QString typeText = m_grid.cell(Thrq::DeptType, r);
    if (typeText != kDeptClass && typeText != kDeptSpecific) {
        RestoreThrqRow();
        return true;
    }
    if (hasRecord(r) && ThrqDeptTypeText(text(r, "f_bmlx")) == typeText && text(r, "f_bmbm") == m_grid.cell(Thrq::Dept, r)
        && text(r, "f_bmmc") == m_grid.cell(Thrq::DeptName, r)) {
        RestoreThrqRow();
        return false; // unchanged: the grid treats the Enter as usual
    }
    m_grid.setAdvanceOnEnter(false);
    const QString t = DeptTypeCode(typeText);
    m_notedColumn = col;
    const auto [code, name] = lookupDepartmentColumn(t, col, m_grid.cell(col, r), lookups);
    if (code.isEmpty()) {
        RestoreThrqRow();
        return true;
    }
    // A class and a department with the same code count as the same setting.
    for (int rec = 1; rec <= m_rows.recordCount(); ++rec) {
        if (rec != r && text(rec, "f_bmbm") == code) {
            m_feedback.error(kDuplicateDept);
            RestoreThrqRow();
            return true;
        }
    }
    storeDepartment(r, t, code, name);
    return true;
}

void EntryPage::storeDepartment(int r, const QString &deptType, const QString &code, const QString &name)
{
    recordFor(r);
    set(r, "f_bmlx", deptType);
    set(r, "f_bmbm", code);
    set(r, "f_bmmc", name);
    const QString editType =
        m_page == PageThsp ? ThspEditType(deptType, text(r, "f_bmbm"), text(r, "f_spbm")) : ThrqEditType(deptType, code);
    set(r, "f_EditType", editType);
    m_grid.setCell(Thsp::Dept, r, text(r, "f_bmbm"));
    m_grid.setCell(Thsp::DeptName, r, text(r, "f_bmmc"));
    m_grid.setCell(operationColumn(), r, text(r, "f_EditType"));
    m_grid.moveToEditableCol(m_page == PageThsp ? int(Thsp::Goods) : int(Thrq::ReturnDate));
    m_grid.setAdvanceOnEnter(true);
}

std::pair<QString, QString> EntryPage::lookupDepartmentColumn(const QString &deptType, int col, const QString &text,
                                                             EntryLookups &lookups)
{
    // Classes by code (kind 0) or name (1); departments by code (2) or name (3).
    const int byName = col - Thsp::Dept; // the department columns sit at the same place on both pages
    if (deptType == QLatin1String("0")) {
        const DepartmentClassChoice choice = lookups.lookupDepartmentClass(byName, text);
        return {choice.bmflbm, choice.bmflmc};
    }
    const DepartmentChoice choice = lookups.lookupDepartment(byName + 2, text);
    return {choice.bmbm, choice.bmmc};
}

void EntryPage::beginRestore()
{
    m_grid.setAdvanceOnEnter(true);
    m_grid.nextEditableCell(m_notedColumn != 0 ? 1 : 0);
}

void EntryPage::RestoreFthspRow()
{
    beginRestore();
    const int r = m_grid.currentRow();
    const bool has = hasRecord(r);
    m_grid.setCell(Fthsp::Goods, r, has ? text(r, "f_spbm") : QString());
    m_grid.setCell(Fthsp::GoodsName, r, has ? text(r, "f_spmc") : QString());
    m_grid.setCell(Fthsp::Operation, r, has ? text(r, "f_EditType") : QString());
}

void EntryPage::RestoreThspRow(ThspPart part)
{
    beginRestore();
    const int r = m_grid.currentRow();
    const bool has = hasRecord(r);
    if (part == ThspPart::Department) {
        m_grid.setCell(Thsp::DeptType, r, has ? ThspDeptTypeText(text(r, "f_bmlx")) : QString());
        m_grid.setCell(Thsp::Dept, r, has ? text(r, "f_bmbm") : QString());
        m_grid.setCell(Thsp::DeptName, r, has ? text(r, "f_bmmc") : QString());
    } else {
        m_grid.setCell(Thsp::Goods, r, has ? text(r, "f_spbm") : QString());
        m_grid.setCell(Thsp::GoodsName, r, has ? text(r, "f_spmc") : QString());
    }
    m_grid.setCell(Thsp::Operation, r, has ? text(r, "f_EditType") : QString());
}

void EntryPage::RestoreThrqRow()
{
    beginRestore();
    const int r = m_grid.currentRow();
    const bool has = hasRecord(r);
    m_grid.setCell(Thrq::DeptType, r, has ? ThrqDeptTypeText(text(r, "f_bmlx")) : QString());
    m_grid.setCell(Thrq::Dept, r, has ? text(r, "f_bmbm") : QString());
    m_grid.setCell(Thrq::DeptName, r, has ? text(r, "f_bmmc") : QString());
    m_grid.setCell(Thrq::Operation, r, has ? text(r, "f_EditType") : QString());
}

bool EntryPage::CheckDate(const QString &date)
{
    const QString message = CheckDateMessage(date, currentDate);
    if (!message.isEmpty())
        m_feedback.error(message);
    return message.isEmpty();
}

bool EntryPage::ThspRowCommit(int r)
{
    if (!hasRecord(r))
        return false;
    if (text(r, "f_spbm").isEmpty()) {
        m_feedback.error(kGoodsMissing);
        m_grid.moveToEditableCol(Thsp::Goods);
        return false;
    }
    if (text(r, "f_bmlx") != QLatin1String("2") && text(r, "f_bmbm").isEmpty()) {
        m_feedback.error(kDeptMissing);
        m_grid.moveToEditableCol(Thsp::Goods);
        return false;
    }
    if (text(r, "f_EditType") == kEditDelete) {
        m_grid.setCell(Thsp::StartDate, r, QString());
        m_grid.setCell(Thsp::EndDate, r, QString());
    } else {
        if (!CheckDate(m_grid.cell(Thsp::StartDate, r))) {
            m_grid.moveToEditableCol(Thsp::StartDate);
            return false;
        }
        if (!CheckDate(m_grid.cell(Thsp::EndDate, r))) {
            m_grid.moveToEditableCol(Thsp::EndDate);
            return false;
        }
        if (m_grid.cell(Thsp::EndDate, r) < m_grid.cell(Thsp::StartDate, r)) {
            m_feedback.error(kEndBeforeStart);
            m_grid.moveToEditableCol(Thsp::StartDate);
            return false;
        }
    }
    if (thspDuplicate(r, m_grid.cell(Thsp::DeptType, r), m_grid.cell(Thsp::Dept, r), m_grid.cell(Thsp::Goods, r))) {
        m_feedback.error(kDuplicateDeptGoods);
        m_grid.moveToEditableCol(Thsp::DeptType);
        return false;
    }
    // The row table would cut a long remark without a word.
    if (const QString problem = CheckRemarkMessage(m_grid.cell(Thsp::Remark, r)); !problem.isEmpty()) {
        m_feedback.error(problem);
        m_grid.moveToEditableCol(Thsp::Remark);
        return false;
    }
    set(r, "f_qsrq", m_grid.cell(Thsp::StartDate, r));
    set(r, "f_jsrq", m_grid.cell(Thsp::EndDate, r));
    set(r, "f_bz", m_grid.cell(Thsp::Remark, r));
    return true;
}

bool EntryPage::ThrqRowCommit(int r)
{
    if (!hasRecord(r))
        return false;
    if (text(r, "f_EditType") == kEditDelete)
        m_grid.setCell(Thrq::ReturnDate, r, QString());
    else if (!CheckDate(m_grid.cell(Thrq::ReturnDate, r)))
        return false;
    if (text(r, "f_bmbm").isEmpty()) {
        m_feedback.error(kDeptMissing);
        m_grid.moveToEditableCol(Thrq::Dept);
        return false;
    }
    set(r, "f_thrq", m_grid.cell(Thrq::ReturnDate, r));
    return true;
}

bool EntryPage::commitCurrentRow()
{
    const int r = m_grid.currentRow();
    if (m_rows.isEmpty() || r > m_rows.recordCount())
        return true;
    if (m_page == PageThsp)
        return ThspRowCommit(r);
    if (m_page == PageThrq)
        return ThrqRowCommit(r);
    return true;
}

bool EntryPage::handleDown()
{
    const int r = m_grid.currentRow();
    if (m_rows.recordCount() != r)
        return false; // the grid moves down as usual
    if (m_page == PageThsp && !ThspRowCommit(r))
        return true;
    if (m_page == PageThrq && !ThrqRowCommit(r))
        return true;
    if (m_grid.rowCount() == r + 2)
        m_grid.appendRow(); // a second Down then moves onto the new row
    else
        m_grid.setCurrentRow(r + 1);
    return true;
}

bool EntryPage::allowCellMove(int fromRow, int toRow)
{
    if (toRow != fromRow) {
        if (m_page == PageThrq && hasRecord(fromRow) && !ThrqRowCommit(fromRow))
            return false;
        if (m_page == PageThsp && hasRecord(fromRow) && !ThspRowCommit(fromRow))
            return false;
    }
    if (m_page == PageThsp && fromRow >= 1 && fromRow < m_grid.rowCount() - 1) {
        // Goods typed without a completed lookup are dropped on every move.
        const bool has = hasRecord(fromRow);
        m_grid.setCell(Thsp::Goods, fromRow, has ? text(fromRow, "f_spbm") : QString());
        m_grid.setCell(Thsp::GoodsName, fromRow, has ? text(fromRow, "f_spmc") : QString());
        m_grid.setCell(Thsp::Operation, fromRow, has ? text(fromRow, "f_EditType") : QString());
    }
    if (toRow > m_rows.recordCount() + 1) {
        m_grid.moveToEditableCol(0);
        return false;
    }
    return true;
}

void EntryPage::typeChanged(int row, int index)
{
    if (!hasRecord(row) || text(row, "f_bmlx").trimmed().toInt() == index)
        return;
    set(row, "f_bmlx", QString::number(index));
    set(row, "f_bmbm", QString());
    set(row, "f_bmmc", QString());
    m_grid.setCell(Thsp::Dept, row, QString());
    m_grid.setCell(Thsp::DeptName, row, QString());
}

void EntryPage::deleteCurrentRow()
{
    const int r = m_grid.currentRow();
    if (r <= 0)
        return;
    if (r <= m_rows.recordCount()) {
        if (m_grid.rowCount() == 3) {
            m_grid.clearRow(r);
            m_rows.deleteRecord(r);
        } else {
            m_rows.deleteRecord(r);
            m_grid.removeRow(r);
        }
    } else if (!m_rows.isEmpty()) {
        m_grid.removeRow(r);
    }
}

bool EntryPage::toggleDelete()
{
    const int r = m_grid.currentRow();
    if (!hasRecord(r))
        return isMarkedForDeletion(r);
    const QString editType = text(r, "f_EditType");
    if (editType == kEditAdd)
        return false;
    const QString next = editType == kEditModify ? kEditDelete : kEditModify;
    set(r, "f_EditType", next);
    m_grid.setCell(operationColumn(), r, next);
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
    m_rows.clearRows();
    for (int row = 1; row <= m_grid.rowCount() - 2; ++row)
        m_grid.clearRow(row);
}

int EntryPage::appendReplacedRow()
{
    const int row = m_rows.recordCount() + 1;
    if (m_grid.rowCount() == row + 1) // the footer follows the last row
        m_grid.appendRow();
    return m_rows.appendRecord();
}

void EntryPage::writeTotal()
{
    const int count = m_rows.recordCount();
    m_grid.setCell(0, count + 1, QStringLiteral("合计:%1条").arg(count));
}
