/*
 * Turns a query grid into a GridReport and drives what is done with it: a modal preview, printing
 * without a dialog, and export to a file the user picks. BuildQueryReport fills the report's
 * header variables and page setup from QueryReportParams; PreviewQueryGrid and PrintQueryGrid
 * first check that the grid shows an active dataset, then hand the report to PreviewReport or
 * PrintReport. ReportPreviewDialog holds its own copy of the report and a high-resolution printer
 * whose layout drives the preview; page setup changes both and, given an INI section, stores the
 * choice. Exports from the preview menu and from a machine without a printer both go through
 * ExportReportAsked.
 */
#include "queries/ReportRunner.h"

#include "dataservice/DataServiceClient.h"
#include "common/global.h"
#include "lookup/SessionParams.h"
#include "queries/GridReportSource.h"
#include "queries/ReportPageSettings.h"
#include "ui/AdvDBEh.h"
#include "ui/MessageBoxes.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// ---- Params and the form's two calls ---------------------------------------------

QueryReportParams QueryReportParams::FromSession(const SessionParams &session, const QString &title)
{
    QueryReportParams params;
    params.operatorName = session.OperatorName;
    params.currentDate = session.CurrentDate;
    params.currentDateTime = session.CurrentDateTime;
    params.title = title;
    return params;
}

void QueryReportParams::readClock(const DataServiceClient &service)
{
    // Each value is replaced only when the service call reports success, so a failed call keeps
    // the value the session gave.
    if (QString date; service.GetCurrentDate(&date))
        currentDate = date;
    if (QString dateTime; service.GetCurrentDateTime(&dateTime))
        currentDateTime = dateTime;
}

GridReport BuildQueryReport(const TAdvDBGridEh &grid, const QueryReportParams &params)
{
    GridReport report = ReportOfGrid(grid);
    ReportVariables variables;
    variables.oper = params.operatorName;
    variables.date = params.currentDate;
    variables.time = TimeOfDateTime(params.currentDateTime);
    variables.title = params.title;
    variables.condi = params.conditionShown ? grid.GetConditionText(params.conditionPrefix) : QString();
    report.setVariables(variables);
    report.setHeaderHeight(PageHeaderHeight(params.conditionShown, params.conditionLines));
    // Without a section the layout from ReportOfGrid stays; with one, the kept layout replaces it,
    // falling back to the default for whatever the INI section lacks.
    if (!params.pageSection.isEmpty())
        report.setPageLayout(LoadReportPageLayout(IniFilePath(QString::fromLatin1(kIniFileName), QString()),
                                                  params.pageSection));
    return report;
}

namespace {

bool showsTable(const TAdvDBGridEh &grid)
{
    // A grid with no dataset, or with a closed one, has nothing to report, so both buttons stop
    // here.
    return grid.DataSet() && grid.DataSet()->isActive();
}

QString suggestedFileName(const GridReport &report, const ExportFormatInfo &format)
{
    QString name;
    // Keeps the title minus the characters file names reject and all white space; e.g. "销售 明细/日报"
    // becomes "销售明细日报", and a title of nothing else gives "report".
    for (const QChar ch : report.pageHeaderTitle())
        if (!QStringLiteral("/\\:*?\"<>|").contains(ch) && !ch.isSpace())
            name += ch;
    if (name.isEmpty())
        name = QStringLiteral("report");
    // The documents folder when it exists, else the home folder.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    return QDir(folder).filePath(name + QLatin1Char('.') + format.suffix);
}

} // namespace

void PreviewQueryGrid(QWidget *owner, TAdvDBGridEh &grid, const QueryReportParams &params,
                      const ReportUiOptions &options)
{
    if (!showsTable(grid))
        return;
    // The guard lives until the preview closes, since the preview dialog runs modally inside this
    // call.
    GridTitleColorGuard blackTitles(grid);
    GridReport report = BuildQueryReport(grid, params);
    // Preview passes false where printing passes totalsOnly, so the preview never shows the
    // totals-only form.
    report.setShowMasterData(false);
    // The options are copied so the params' page section reaches the dialog, which then stores its
    // page setup there; the caller's options are left as they are.
    ReportUiOptions kept = options;
    kept.pageSection = params.pageSection;
    PreviewReport(owner, report, kept);
}

bool PrintQueryGrid(QWidget *owner, TAdvDBGridEh &grid, const QueryReportParams &params, bool totalsOnly,
                    const ReportUiOptions &options)
{
    if (!showsTable(grid))
        return false;
    // The question comes before the report is built, so a cancel costs no work.
    if (ShowMessageBox(owner, QMessageBox::Information, QStringLiteral("提示"), QStringLiteral("请准备好打印机，进行打印!"),
                       QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return false;
    GridTitleColorGuard blackTitles(grid);
    GridReport report = BuildQueryReport(grid, params);
    report.setShowMasterData(totalsOnly);
    return PrintReport(owner, report, options);
}

// ---- Printing and exporting ----------------------------------------------------------

QString AskExportFileName(QWidget *parent, const ExportFormatInfo &format, const QString &suggested)
{
    // DontConfirmOverwrite leaves the replace question to ExportReportAsked, which can then ask
    // about every file a per-page format writes, not only the name typed.
    return QFileDialog::getSaveFileName(parent, QStringLiteral("导出为%1").arg(format.name), suggested,
                                        format.filter(), nullptr, QFileDialog::DontConfirmOverwrite);
}

ExportResult ExportReportAsked(QWidget *owner, const GridReport &report, ExportFormat format,
                               const FileNameAsker &askFileName)
{
    const ExportFormatInfo &info = ExportFormatOf(format);
    // A null asker counts as a cancel.
    const QString chosen = askFileName ? askFileName(owner, info, suggestedFileName(report, info)) : QString();
    if (chosen.isEmpty())
        return {};
    // The suffix is fixed before the existence check, so the files checked are those written; e.g.
    // "月报" chosen for PDF becomes "月报.pdf".
    const QString path = WithExportSuffix(chosen, format);
    QStringList existing;
    // For a per-page format this checks base-1.ext to base-N.ext; the question names the first
    // existing file and how many exist.
    for (const QString &file : ExportFiles(report, format, path))
        if (QFileInfo::exists(file))
            existing.append(QDir::toNativeSeparators(file));
    if (!existing.isEmpty()) {
        const QString question = existing.size() == 1
                                     ? QStringLiteral("文件 %1 已存在，是否替换？").arg(existing.first())
                                     : QStringLiteral("文件 %1 等 %2 个文件已存在，是否替换？")
                                           .arg(existing.first())
                                           .arg(existing.size());
        if (ShowMessageBox(owner, QMessageBox::Question, QStringLiteral("提示"), question,
                           QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            return {};
    }
    // Only a failure is shown here; success is left to the caller, such as the preview's status
    // line.
    ExportResult result = ExportReport(report, format, path);
    if (!result.ok)
        ShowMessageBox(owner, QMessageBox::Critical, QStringLiteral("错误"), result.error);
    return result;
}

bool PrintReport(QWidget *owner, const GridReport &report, const ReportUiOptions &options)
{
    // own holds a printer made here so it is deleted on every return; a printer passed in options
    // stays the caller's.
    std::unique_ptr<QPrinter> own;
    QPrinter *printer = options.printer;
    if (!printer) {
        // Falls back to the first installed printer when none is the default.
        QPrinterInfo target = QPrinterInfo::defaultPrinter();
        if (target.isNull() && !QPrinterInfo::availablePrinters().isEmpty())
            target = QPrinterInfo::availablePrinters().first();
        if (target.isNull()) {
            // The PDF export's result is not passed on: this returns false because nothing was
            // printed, even when the PDF was written.
            if (ShowMessageBox(owner, QMessageBox::Warning, QStringLiteral("警告"),
                               QStringLiteral("本机没有安装打印机，无法打印。\n是否改为导出为 PDF 文件？"),
                               QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
                ExportReportAsked(owner, report, ExportFormat::Pdf, options.askFileName);
            return false;
        }
        // HighResolution renders at the printer's resolution rather than the screen's.
        own = std::make_unique<QPrinter>(target, QPrinter::HighResolution);
        printer = own.get();
    }
    // The document name is the report title, so the print queue shows which report it is.
    printer->setDocName(report.pageHeaderTitle());
    if (!report.print(*printer)) {
        ShowMessageBox(owner, QMessageBox::Critical, QStringLiteral("错误"),
                       QStringLiteral("打印失败：打印机 %1 无法打印。").arg(printer->printerName()));
        return false;
    }
    return true;
}

void PreviewReport(QWidget *owner, const GridReport &report, const ReportUiOptions &options)
{
    // exec blocks until the dialog closes; the dialog lives on the stack and ends with this call.
    ReportPreviewDialog dialog(report, options, owner);
    dialog.exec();
}

// ---- The preview window ----------------------------------------------------------------

ReportPreviewDialog::ReportPreviewDialog(const GridReport &report, const ReportUiOptions &options, QWidget *parent)
    : QDialog(parent), m_report(report), m_options(options), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(QStringLiteral("打印预览 - %1").arg(report.pageHeaderTitle()));
    setModal(true);
    resize(900, 700);
    // The report's layout seeds the printer the preview renders on, so the first pages shown
    // already use the kept setup.
    m_printer->setPageLayout(m_report.pageLayout());

    auto *toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("PreviewToolBar"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_preview = new QPrintPreviewWidget(m_printer.get(), this);
    m_preview->setObjectName(QStringLiteral("PreviewPages"));
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("PageLabel"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("ExportStatus"));

    // Adds a named toolbar action wired to a slot; an empty key sequence means no shortcut.
    auto add = [&](const char *name, const QString &text, const QKeySequence &key, auto &&slot) {
        QAction *action = toolBar->addAction(text);
        action->setObjectName(QLatin1String(name));
        if (!key.isEmpty())
            action->setShortcut(key);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    add("actZoomIn", QStringLiteral("放大"), QKeySequence::ZoomIn, [this] { m_preview->zoomIn(); });
    add("actZoomOut", QStringLiteral("缩小"), QKeySequence::ZoomOut, [this] { m_preview->zoomOut(); });
    add("actFitWidth", QStringLiteral("适合宽度"), QKeySequence(), [this] { m_preview->fitToWidth(); });
    add("actFitPage", QStringLiteral("整页"), QKeySequence(), [this] { m_preview->fitInView(); });
    toolBar->addSeparator();
    add("actFirst", QStringLiteral("首页"), QKeySequence(Qt::Key_Home), [this] { showPage(1); });
    // showPage clamps, so 上页 on the first page and 下页 on the last one leave the page as it is.
    add("actPrevious", QStringLiteral("上页"), QKeySequence(Qt::Key_PageUp), [this] { showPage(currentPage() - 1); });
    toolBar->addWidget(m_pageLabel);
    add("actNext", QStringLiteral("下页"), QKeySequence(Qt::Key_PageDown), [this] { showPage(currentPage() + 1); });
    add("actLast", QStringLiteral("末页"), QKeySequence(Qt::Key_End), [this] { showPage(m_preview->pageCount()); });
    toolBar->addSeparator();
    add("actPageSetup", QStringLiteral("页面设置"), QKeySequence(), [this] { pageSetup(); });
    add("actPrint", QStringLiteral("打印"), QKeySequence::Print, [this] { printReport(); });

    auto *exportMenu = new QMenu(this);
    exportMenu->setObjectName(QStringLiteral("ExportMenu"));
    // One menu entry per format in ExportFormats order, labelled with its dialog filter and named
    // actExport followed by the suffix.
    for (const ExportFormatInfo &format : ExportFormats()) {
        QAction *action = exportMenu->addAction(format.filter());
        action->setObjectName(QStringLiteral("actExport") + format.suffix);
        const ExportFormat which = format.format;
        connect(action, &QAction::triggered, this, [this, which] { exportAs(which); });
    }
    auto *exportButton = new QToolButton(this);
    exportButton->setObjectName(QStringLiteral("btnExport"));
    exportButton->setText(QStringLiteral("导出"));
    exportButton->setMenu(exportMenu);
    exportButton->setPopupMode(QToolButton::InstantPopup);
    toolBar->addWidget(exportButton);
    toolBar->addSeparator();
    add("actClose", QStringLiteral("关闭"), QKeySequence(), [this] { reject(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(m_preview, 1);
    layout->addWidget(m_status);

    // The preview asks for its pages through paintRequested on every update; previewChanged
    // follows each render, so the label's page count stays current.
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter *printer) { paintPages(printer); });
    connect(m_preview, &QPrintPreviewWidget::previewChanged, this, [this] { updatePageLabel(); });
    // updatePreview renders once now, so the page label has a count before the window shows.
    m_preview->fitToWidth();
    m_preview->updatePreview();
    updatePageLabel();
}

ReportPreviewDialog::~ReportPreviewDialog() = default;

void ReportPreviewDialog::paintPages(QPrinter *printer)
{
    // The printer handed in carries the layout page setup may have changed, so the report takes it
    // before painting and lays out its pages for exactly that printer.
    m_report.setPageLayout(printer->pageLayout());
    m_report.print(*printer);
}

int ReportPreviewDialog::currentPage() const
{
    return m_preview->currentPage();
}

void ReportPreviewDialog::showPage(int page)
{
    // Clamped to 1..pageCount, e.g. page 0 or 9 of 5 becomes 1 or 5; max(1, …) keeps the range
    // valid while the preview has no pages.
    m_preview->setCurrentPage(std::clamp(page, 1, std::max(1, m_preview->pageCount())));
    updatePageLabel();
}

void ReportPreviewDialog::updatePageLabel()
{
    m_pageLabel->setText(QStringLiteral(" 第%1页/共%2页 ").arg(m_preview->currentPage()).arg(m_preview->pageCount()));
}

void ReportPreviewDialog::pageSetup()
{
    // The dialog edits m_printer directly; only on accept is its layout copied into the report and
    // saved.
    QPageSetupDialog dialog(m_printer.get(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_report.setPageLayout(m_printer->pageLayout());
    // A failed save shows only in the status line; the new layout still holds for the rest of this
    // preview.
    if (!m_options.pageSection.isEmpty()
        && !SaveReportPageLayout(IniFilePath(QString::fromLatin1(kIniFileName), QString()), m_options.pageSection,
                                 m_report.pageLayout()))
        m_status->setText(QStringLiteral("页面设置无法保存到 %1").arg(QString::fromLatin1(kIniFileName)));
    // Re-renders through paintPages with the new layout.
    m_preview->updatePreview();
}

bool ReportPreviewDialog::printReport()
{
    // Prints the dialog's copy of the report, the one holding any layout chosen in page setup, on
    // options.printer or the default printer as PrintReport chooses.
    return PrintReport(this, m_report, m_options);
}

ExportResult ReportPreviewDialog::exportAs(ExportFormat format)
{
    ExportResult result = ExportReportAsked(this, m_report, format, m_options.askFileName);
    // Only success is reported in the status line; ExportReportAsked has already shown any
    // failure, and a cancel shows nothing.
    if (result.ok)
        m_status->setText(result.files.size() == 1
                              ? QStringLiteral("已导出：%1").arg(QDir::toNativeSeparators(result.files.first()))
                              : QStringLiteral("已导出：%1 等 %2 个文件")
                                    .arg(QDir::toNativeSeparators(result.files.first()))
                                    .arg(result.files.size()));
    return result;
}
