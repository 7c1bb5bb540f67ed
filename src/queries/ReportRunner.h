// Preview, printing and export of a grid report, and the two calls the query
// forms make from their preview and print buttons.
//
// The preview is a modal window of our own: zoom, page navigation, page
// setup, print and an export menu. Printing goes to the default printer
// without a print dialog; a machine without a printer says so and offers the
// PDF export instead. Exports ask for the file name and ask again before an
// existing file is replaced.
#pragma once

#include "queries/GridReport.h"
#include "queries/ReportExport.h"

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QPrinter;
class QPrintPreviewWidget;
class DataServiceClient;
class TAdvDBGridEh;
struct SessionParams;

// Asks for the file an export writes to; empty when the user cancels.
using FileNameAsker =
    std::function<QString(QWidget *parent, const ExportFormatInfo &format, const QString &suggested)>;
// The file dialog (it does not ask about an existing file: the caller does).
QString AskExportFileName(QWidget *parent, const ExportFormatInfo &format, const QString &suggested);

struct ReportUiOptions {
    FileNameAsker askFileName = AskExportFileName;
    // Prints here instead of on the default printer (a file, a test).
    QPrinter *printer = nullptr;
    // The INI section (ReportPageSection) that keeps what 页面设置 chooses;
    // empty: the choice lasts as long as the preview.
    QString pageSection;
};

// What a query form hands over for its report.
struct QueryReportParams {
    QString operatorName;    // "Oper"
    QString currentDate;     // "Date", YYYYMMDD
    QString currentDateTime; // "Time" is its characters 9 to 16
    QString title;           // "Title": the form's title of the current kind
    QString conditionPrefix; // the form's prefix for GetConditionText
    bool conditionShown = false; // the condition pane is visible
    int conditionLines = 0;      // the lines the pane holds (ConditionPaneLines)
    QString pageSection;         // the INI section of the page setup; empty: the default pages

    // The operator, date and time of the session, and the title.
    static QueryReportParams FromSession(const SessionParams &session, const QString &title);
    // The date and time of the moment the report is made, asked of the data
    // service; a value the service cannot give keeps the one held.
    void readClock(const DataServiceClient &service);
};

// The report of what `grid` shows with the variables, the page header
// height and the kept page setup of `params`: "Condi" is the grid's
// condition text of the prefix while the condition pane is shown, else empty.
GridReport BuildQueryReport(const TAdvDBGridEh &grid, const QueryReportParams &params);

// The preview button: nothing unless the grid shows a loaded table; the
// grid's titles are black while the report runs and white afterwards.
void PreviewQueryGrid(QWidget *owner, TAdvDBGridEh &grid, const QueryReportParams &params,
                      const ReportUiOptions &options = {});
// The print button: nothing unless the grid shows a loaded table and the user
// answers OK to "请准备好打印机，进行打印!"; then prints the rows, or with
// `totalsOnly` the header and the count only. True when pages were printed.
bool PrintQueryGrid(QWidget *owner, TAdvDBGridEh &grid, const QueryReportParams &params, bool totalsOnly,
                    const ReportUiOptions &options = {});

// The modal preview of `report`.
void PreviewReport(QWidget *owner, const GridReport &report, const ReportUiOptions &options = {});
// Prints `report` without a print dialog on options.printer or the default
// printer; without a printer, offers the PDF export. True when printed.
bool PrintReport(QWidget *owner, const GridReport &report, const ReportUiOptions &options = {});
// Asks for the file, asks before replacing an existing one, writes, and shows
// a failure in a box "错误". The result's `ok` is false when cancelled too
// (with an empty error).
ExportResult ExportReportAsked(QWidget *owner, const GridReport &report, ExportFormat format,
                               const FileNameAsker &askFileName);

// The preview window.
class ReportPreviewDialog : public QDialog {
    Q_OBJECT
public:
    ReportPreviewDialog(const GridReport &report, const ReportUiOptions &options, QWidget *parent = nullptr);
    ~ReportPreviewDialog() override;

    const GridReport &report() const { return m_report; }
    QPrintPreviewWidget *previewWidget() const { return m_preview; }
    QPrinter *previewPrinter() const { return m_printer.get(); }
    // The page shown, from 1.
    int currentPage() const;
    void setFileNameAsker(FileNameAsker asker) { m_options.askFileName = std::move(asker); }

    // The buttons' actions.
    void showPage(int page);
    ExportResult exportAs(ExportFormat format);
    bool printReport();
    void pageSetup();

private:
    void paintPages(QPrinter *printer);
    void updatePageLabel();

    GridReport m_report;
    ReportUiOptions m_options;
    std::unique_ptr<QPrinter> m_printer;
    QPrintPreviewWidget *m_preview = nullptr;
    QLabel *m_pageLabel = nullptr;
    QLabel *m_status = nullptr;
};
