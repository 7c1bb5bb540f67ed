// Importing a workbook into a page of the entry form, without widgets: the
// sheet is read, its columns and titles checked against the page, the
// reference data read, and every sheet row checked and, when it passes,
// appended to the page. Rows that fail are skipped and listed with their
// reason; nothing is written to the database.
#pragma once

#include "entry/ImportReferences.h"
#include "workbook/WorkbookSheet.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>
#include <utility>

class EntryPage;
class LiveSettingKeys;
class SaveProgress;

class WorkbookImport {
public:
    // Imports into `page` (its centre, service and current date are used) and
    // reports its log lines and progress to `progress`.
    WorkbookImport(EntryPage &page, SaveProgress &progress);

    enum class Outcome { Imported, Unreadable, WrongColumns, WrongTitles, ReferencesFailed };
    // Reads the workbook at `path` and imports its active sheet.
    Outcome run(const QString &path);
    // The same with the sheet already read (`sheet` empty: the read failed
    // with `readError`).
    Outcome run(const std::optional<SheetText> &sheet, const QString &readError);

    // The error lines of the last run, each starting with six blanks.
    const QStringList &errorLines() const { return m_errors; }
    // The same errors as (row, reason): the row as the log numbers it (1 is
    // the first row under the titles; 0 for an error of the whole sheet) and
    // the log's line without its six leading blanks.
    struct RowError {
        int row = 0;
        QString reason;
        bool operator==(const RowError &) const = default;
    };
    const QList<RowError> &rowErrors() const { return m_rowErrors; }
    // The number of rows imported by the last run.
    int importedRows() const { return m_imported; }

    // "0", "1" or "2" for a department-type text of a sheet (分类/具体/所有 or
    // the codes themselves); "" when the text names no type.
    static QString DeptTypeOfSheet(const QString &text);
    // The name of a page in the log: 非退货商品, 退货商品, 退货日期.
    static QString PageName(int page);

private:
    void log(const QString &line);
    // Adds an error line; `row` is 0 for an error of the whole sheet.
    void addError(int row, const QString &text);
    void reportErrors();
    // The log's first lines, before the workbook is read.
    void begin();
    Outcome importSheet(const std::optional<SheetText> &sheet, const QString &readError);
    // Imported when the columns and titles match the page.
    Outcome checkColumns(const SheetText &sheet);
    bool readReferences();
    void importRows(const SheetText &sheet);
    void importFthspRow(int n, const QStringList &cells);
    void importThspRow(int n, const QStringList &cells);
    void importThrqRow(int n, const QStringList &cells);
    // The goods check shared by the two goods pages; false (with its error
    // line) when the goods cannot be used.
    bool checkGoods(int n, const QString &code);
    // The department-type and department checks of a row of the returnable
    // goods or return dates: the type code, or "" (with its error line).
    // A department (type 1) is found by code and name, or by code alone.
    QString checkedDepartment(int n, const QStringList &cells, bool departmentNameCompared);
    // A date check; false with the error line "Excel中第n行" + which + the message + "!".
    bool checkDate(int n, const QString &which, const QString &date);
    // Writes fields of record `record` by their column in the row table.
    void store(int record, std::initializer_list<std::pair<int, QString>> values);

    EntryPage &m_page;
    SaveProgress &m_progress;
    ImportReferences m_references;
    QStringList m_errors;
    QList<RowError> m_rowErrors;
    QSet<QString> m_keys; // the keys imported so far, for the duplicate checks
    const LiveSettingKeys *m_liveKeys = nullptr; // the settings in force, while rows are imported
    // The row table's columns the import writes, looked up once per import.
    struct RowColumns {
        int bmlx, bmbm, bmmc, spbm, spmc, qsrq, jsrq, bz, thrq, editType;
    } m_columns{};
    int m_imported = 0;
    int m_percent = 0;
};
