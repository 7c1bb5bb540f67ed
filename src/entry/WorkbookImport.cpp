/*
 * Imports one settings page from a workbook sheet into the entry page's record table and grid
 * rows. run either reads the file or takes an already-read sheet, and then importSheet checks the
 * column count and titles against the page's columns, reads department and department-class
 * references for the pages that need them, and imports every row below the title row. Progress
 * goes to SaveProgress as log lines and four 25-percent steps. Row problems are collected and
 * reported together at the end. A failure in reading, columns, titles or references ends the
 * import before beginReplace, so the page's rows stay untouched.
 */
#include "entry/WorkbookImport.h"

#include "common/ReturnCodes.h"
#include "dataservice/ClientDataSet.h"
#include "entry/BillSaver.h"
#include "entry/EntryBill.h"
#include "entry/EntryPage.h"
#include "entry/LiveSettingKeys.h"
#include "entry/PageColumns.h"
#include "entry/ReturnSettings.h"
#include "workbook/WorkbookReader.h"

using namespace ReturnSettings;

namespace {

// Indent that sets error lines under the "错误信息" heading in the log.
const QString kErrorIndent = QStringLiteral("      ");
const QString kEnd = QStringLiteral("  Excel导入操作结束...");

// The page's columns as the sheet must repeat them: all but the operation column.
QStringList SheetTitles(int page)
{
    QStringList titles;
    for (const PageColumns::Column &column : PageColumns::OfPage(page))
        if (column.tag != -5)
            titles << column.header;
    return titles;
}

QString RowText(int n)
{
    return QStringLiteral("Excel中第%1行").arg(n);
}

} // namespace

WorkbookImport::WorkbookImport(EntryPage &page, SaveProgress &progress) : m_page(page), m_progress(progress) {}

// Accepts the caption or its digit: kDeptSpecific or "1" both give "1". Any other text gives "",
// which checkedDepartment reports as a wrong department type.
QString WorkbookImport::DeptTypeOfSheet(const QString &text)
{
    if (text == kDeptClass || text == QLatin1String("0"))
        return QStringLiteral("0");
    if (text == kDeptSpecific || text == QLatin1String("1"))
        return QStringLiteral("1");
    if (text == kDeptAll || text == QLatin1String("2"))
        return QStringLiteral("2");
    return QString();
}

QString WorkbookImport::PageName(int page)
{
    // Any other page is the return-date page, as in the entry form.
    return ReturnSchema::BillKindCaption(page == KindNonReturnable || page == KindReturnable ? page : int(KindReturnDate));
}

void WorkbookImport::log(const QString &line)
{
    m_progress.logLine(line);
}

// Row 0 marks errors that belong to no sheet row. m_errors holds the indented log text, and
// m_rowErrors keeps each row with its bare text.
void WorkbookImport::addError(int row, const QString &text)
{
    m_errors << kErrorIndent + text;
    m_rowErrors.append({row, text});
}

void WorkbookImport::reportErrors()
{
    log(QStringLiteral("  错误信息:"));
    for (const QString &line : std::as_const(m_errors))
        log(line);
    log(kEnd);
}

WorkbookImport::Outcome WorkbookImport::run(const QString &path)
{
    begin();
    QString error;
    const std::optional<SheetText> sheet = ReadWorkbook(path, &error);
    return importSheet(sheet, error);
}

// Same path as run(path) for a sheet read elsewhere, with that read's error text passed along.
WorkbookImport::Outcome WorkbookImport::run(const std::optional<SheetText> &sheet, const QString &readError)
{
    begin();
    return importSheet(sheet, readError);
}

void WorkbookImport::begin()
{
    // Everything is cleared per run, so one object can import again without earlier errors, keys
    // or counts.
    m_errors.clear();
    m_rowErrors.clear();
    m_keys.clear();
    m_imported = 0;
    m_percent = 0;
    log(PageName(m_page.page()) + QLatin1Char(':'));
    log(QStringLiteral("  Excel导入操作开始..."));
    m_progress.progress(0);
    log(QStringLiteral("  操作提示:"));
    log(QStringLiteral("      读取Excel..."));
}

WorkbookImport::Outcome WorkbookImport::importSheet(const std::optional<SheetText> &sheet, const QString &readError)
{
    if (!sheet) {
        // A file that cannot be read ends the import here; the page is untouched.
        addError(0, QStringLiteral("读取Excel文件时出错:") + readError);
        reportErrors();
        return Outcome::Unreadable;
    }
    // Each step adds 25 and reports the new total. A column or title failure stops at 25, a
    // reference failure at 50, and only a full import reaches 100.
    const auto advance = [this] { m_progress.progress(m_percent += 25); };
    advance();
    // checkColumns returns Imported to mean the columns passed and the import goes on.
    if (const Outcome outcome = checkColumns(*sheet); outcome != Outcome::Imported)
        return outcome;
    advance();
    log(QStringLiteral("      读取用于验证的档案信息..."));
    if (!readReferences())
        return Outcome::ReferencesFailed;
    advance();
    log(QStringLiteral("      验证数据是否正确并导入..."));
    importRows(*sheet);
    advance();
    if (!m_errors.isEmpty())
        reportErrors();
    else
        log(kEnd);
    return Outcome::Imported;
}

WorkbookImport::Outcome WorkbookImport::checkColumns(const SheetText &sheet)
{
    log(QStringLiteral("      察看列数是否相符..."));
    const QStringList titles = SheetTitles(m_page.page());
    // The column count is taken from the first (title) row only. An empty sheet counts 0 columns
    // and fails unless the page has no titles.
    const qsizetype columns = sheet.rows.isEmpty() ? 0 : sheet.rows.first().size();
    if (columns != titles.size()) {
        addError(0, QStringLiteral("Excel的列数不符，列数应为%1").arg(titles.size()));
        reportErrors();
        return Outcome::WrongColumns;
    }
    log(QStringLiteral("      表头信息是否正确..."));
    for (qsizetype i = 0; i < titles.size(); ++i) {
        // Both sides are trimmed, and the first mismatching column ends the check with its 1-based
        // number.
        if (sheet.rows.first().at(i).trimmed() != titles.at(i).trimmed()) {
            addError(0, QStringLiteral("第%1列应为%2!").arg(i + 1).arg(titles.at(i)));
            reportErrors();
            return Outcome::WrongTitles;
        }
    }
    return Outcome::Imported;
}

bool WorkbookImport::readReferences()
{
    // The non-returnable page needs no department references. Without a service nothing is read
    // here either.
    if (m_page.page() == KindNonReturnable || !m_page.service)
        return true;
    if (!m_references.readDepartments(*m_page.service)) {
        addError(0, QStringLiteral("读取部门档案时出错!"));
        reportErrors();
        return false;
    }
    if (!m_references.readDepartmentClasses(*m_page.service)) {
        addError(0, QStringLiteral("读取部门分类档案时出错!"));
        reportErrors();
        return false;
    }
    return true;
}

void WorkbookImport::importRows(const SheetText &sheet)
{
    const int page = m_page.page();
    // The cells as the checks see them, trimmed; rows with nothing to trim
    // stay shared with the sheet.
    QList<QStringList> rows = sheet.rows;
    for (QStringList &row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            const QString &cell = std::as_const(row).at(i);
            // Only cells with leading or trailing whitespace are rewritten.
            if (!cell.isEmpty() && (cell.front().isSpace() || cell.back().isSpace()))
                row[i] = cell.trimmed();
        }
    }
    m_keys.reserve(rows.size());
    // The goods of every row are read before the rows are checked, a few
    // hundred per statement; each row's check then gives what its own query would.
    if (page != KindReturnDate && m_page.service) {
        const int goodsColumn = page == KindNonReturnable ? int(PageColumns::Fthsp::Goods) : int(PageColumns::Thsp::Goods);
        QStringList codes;
        codes.reserve(rows.size());
        // Row 0 holds the titles, so goods codes start at row 1, from the page's goods column.
        for (qsizetype n = 1; n < rows.size(); ++n)
            codes << rows.at(n).at(goodsColumn);
        m_references.readGoods(*m_page.service, codes);
    }
    const ClientDataSet &table = m_page.records();
    // Field indexes are looked up once per import, in the order of the RowColumns members that
    // store() uses.
    m_columns = {table.fieldIndex(QStringLiteral("f_bmlx")), table.fieldIndex(QStringLiteral("f_bmbm")),
                 table.fieldIndex(QStringLiteral("f_bmmc")), table.fieldIndex(QStringLiteral("f_spbm")),
                 table.fieldIndex(QStringLiteral("f_spmc")), table.fieldIndex(QStringLiteral("f_qsrq")),
                 table.fieldIndex(QStringLiteral("f_jsrq")), table.fieldIndex(QStringLiteral("f_bz")),
                 table.fieldIndex(QStringLiteral("f_thrq")), table.fieldIndex(QStringLiteral("f_EditType"))};
    LiveSettingKeys inForce;
    if (m_page.service)
        inForce.read(*m_page.service, page, m_page.dcCode);
    // m_liveKeys points at a local and is cleared at the end of importRows, so it never outlives
    // the loop.
    m_liveKeys = &inForce;
    // The guard lives until importRows returns, so it spans every appended row and writeTotal.
    const RowsBulkChange bulk(m_page.rows());
    // The page's rows are replaced: each row that passes is appended through appendReplacedRow.
    m_page.beginReplace();
    for (qsizetype n = 1; n < rows.size(); ++n) {
        switch (page) {
        case KindNonReturnable: importFthspRow(int(n), rows.at(n)); break;
        case KindReturnable: importThspRow(int(n), rows.at(n)); break;
        // The default branch covers the return-date page and any other page number.
        default: importThrqRow(int(n), rows.at(n)); break;
        }
    }
    m_liveKeys = nullptr;
    m_page.writeTotal();
}

void WorkbookImport::store(int record, std::initializer_list<std::pair<int, QString>> values)
{
    ClientDataSet &table = m_page.records();
    for (const auto &[column, value] : values)
        table.setValue(record, column, value);
}

bool WorkbookImport::checkGoods(int n, const QString &code)
{
    // Without a service, the goods check counts as a failed read, and the row gets the read error
    // rather than "does not exist".
    switch (m_page.service ? m_references.goods(code) : ImportReferences::Goods::ReadFailed) {
    case ImportReferences::Goods::Found: return true;
    case ImportReferences::Goods::ReadFailed:
        addError(n, QStringLiteral("查看") + RowText(n) + QStringLiteral("的商品档案信息时出错!"));
        return false;
    case ImportReferences::Goods::Missing: break;
    }
    addError(n, RowText(n) + QStringLiteral("的商品在档案中不存在!"));
    return false;
}

QString WorkbookImport::checkedDepartment(int n, const QStringList &cells, bool departmentNameCompared)
{
    // The department columns stand at the same places on both pages.
    using namespace PageColumns::Thsp;
    const QString type = DeptTypeOfSheet(cells.at(DeptType));
    if (type.isEmpty()) {
        addError(n, RowText(n) + QStringLiteral("的部门类型录入错误!"));
        return QString();
    }
    const QString &dept = cells.at(Dept);
    const QString &name = cells.at(DeptName);
    // Type "0" needs a class matching both code and name. Type "1" needs a department by code and
    // name, or by code alone when departmentNameCompared is false. Type "2" passes without a
    // lookup.
    const bool known = type == QLatin1String("0") ? m_references.hasDepartmentClass(dept, name)
                       : type == QLatin1String("1")
                           ? (departmentNameCompared ? m_references.hasDepartment(dept, name)
                                                     : m_references.hasDepartmentCode(dept))
                           : true;
    if (!known) {
        addError(n, RowText(n) + QStringLiteral("的部门在档案中不存在!"));
        return QString();
    }
    return type;
}

bool WorkbookImport::checkDate(int n, const QString &which, const QString &date)
{
    // An empty message means the date passed; otherwise the row gets the message after the row
    // text and the date's label.
    const QString message = CheckDateMessage(date, m_page.currentDate);
    if (!message.isEmpty())
        addError(n, RowText(n) + which + message + QLatin1Char('!'));
    return message.isEmpty();
}

void WorkbookImport::importFthspRow(int n, const QStringList &cells)
{
    using namespace PageColumns::Fthsp;
    const QString &code = cells.at(Goods);
    if (!checkGoods(n, code))
        return;
    // The key holds only the goods code, so the second row with the same goods in one sheet is
    // refused.
    const QString key = LiveSettingKeys::Key(KindNonReturnable, {}, {}, code);
    if (m_keys.contains(key)) {
        addError(n, QStringLiteral("商品") + code + QStringLiteral("已经存在!"));
        return;
    }
    m_keys.insert(key);
    const int r = m_page.appendReplacedRow();
    // The operation text comes from the settings in force, read at the start of importRows for
    // this page and centre.
    const QString editType = m_liveKeys->editTypeOfKey(key);
    // The same values go to the record table and to the shown grid row, so the two stay aligned by
    // record r.
    store(r, {{m_columns.spbm, code}, {m_columns.spmc, cells.at(GoodsName)}, {m_columns.editType, editType}});
    PageRows &rows = m_page.rows();
    rows.setCell(Goods, r, code);
    rows.setCell(GoodsName, r, cells.at(GoodsName));
    rows.setCell(Operation, r, editType);
    ++m_imported;
}

void WorkbookImport::importThspRow(int n, const QStringList &cells)
{
    using namespace PageColumns::Thsp;
    const QString type = checkedDepartment(n, cells, true);
    if (type.isEmpty())
        return;
    QString dept = cells.at(Dept);
    QString deptName = cells.at(DeptName);
    // Type "2" stores and shows an empty department code and name. Its key therefore ignores the
    // sheet's department columns, and two type-2 rows for the same goods are duplicates.
    if (type == QLatin1String("2")) {
        dept.clear();
        deptName.clear();
    }
    const QString &start = cells.at(StartDate);
    const QString &end = cells.at(EndDate);
    // || stops at the first failing date, so a row with both dates wrong reports only the start
    // date.
    if (!checkDate(n, QStringLiteral("起始日期"), start) || !checkDate(n, QStringLiteral("结束日期"), end))
        return;
    // The form refuses a row whose window ends before it starts; an imported
    // row is held to the same rule rather than saved as a window that never
    // applies.
    if (end < start) {
        addError(n, RowText(n) + QStringLiteral("结束日期应大于起始日期!"));
        return;
    }
    if (const QString problem = CheckRemarkMessage(cells.at(Remark)); !problem.isEmpty()) {
        addError(n, RowText(n) + QStringLiteral("的") + problem);
        return;
    }
    const QString &goods = cells.at(Goods);
    if (!checkGoods(n, goods))
        return;
    const QString key = LiveSettingKeys::Key(KindReturnable, type, dept, goods);
    if (m_keys.contains(key)) {
        addError(n, QStringLiteral("商品") + goods + QLatin1Char(',') + dept + QStringLiteral("已经存在!"));
        return;
    }
    m_keys.insert(key);
    const int r = m_page.appendReplacedRow();
    const QString editType = m_liveKeys->editTypeOfKey(key);
    const RowColumns &f = m_columns;
    store(r, {{f.bmlx, type}, {f.bmbm, dept}, {f.bmmc, deptName}, {f.spbm, goods}, {f.spmc, cells.at(GoodsName)},
              {f.qsrq, start}, {f.jsrq, end}, {f.bz, cells.at(Remark)}, {f.editType, editType}});
    // The entries follow the grid's columns 0 through Operation, so the array must hold Operation
    // + 1 texts, and the type is shown as its caption.
    const QString shown[] = {ThspDeptTypeText(type), dept, deptName, goods, cells.at(GoodsName), start, end,
                             cells.at(Remark), editType};
    for (int col = 0; col <= Operation; ++col)
        m_page.rows().setCell(col, r, shown[col]);
    ++m_imported;
}

void WorkbookImport::importThrqRow(int n, const QStringList &cells)
{
    using namespace PageColumns::Thrq;
    // A department is found by its code alone here; a class by code and name.
    const QString type = checkedDepartment(n, cells, false);
    if (type.isEmpty())
        return;
    const QString &dept = cells.at(Dept);
    const QString &deptName = cells.at(DeptName);
    const QString &date = cells.at(ReturnDate);
    // An empty label puts the date message straight after the row text.
    if (!checkDate(n, QString(), date))
        return;
    // The key has no goods, so a department (or class) can carry one return date per import, and a
    // repeat is refused.
    const QString key = LiveSettingKeys::Key(KindReturnDate, type, dept, {});
    if (m_keys.contains(key)) {
        addError(n, QStringLiteral("部门") + dept + QStringLiteral("已经存在!"));
        return;
    }
    m_keys.insert(key);
    const int r = m_page.appendReplacedRow();
    const QString editType = m_liveKeys->editTypeOfKey(key);
    const RowColumns &f = m_columns;
    store(r, {{f.bmlx, type}, {f.bmbm, dept}, {f.bmmc, deptName}, {f.thrq, date}, {f.editType, editType}});
    // Type 0 shows as 分类, every other type (also 2) as 具体.
    const QString typeText = type == QLatin1String("0") ? kDeptClass : kDeptSpecific;
    const QString shown[] = {typeText, dept, deptName, date, editType};
    for (int col = 0; col <= Operation; ++col)
        m_page.rows().setCell(col, r, shown[col]);
    ++m_imported;
}
