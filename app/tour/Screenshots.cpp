#include "Screenshots.h"

#include "ConnectionDialog.h"
#include "FirstOperatorDialog.h"
#include "HostMainWindow.h"
#include "SignInDialog.h"
#include "UiDriver.h"
#include "gallery/OperationGallery.h"
#include "gallery/WidgetGallery.h"

#include "common/ReturnSchema.h"
#include "dataservice/ClientDataSet.h"
#include "dataservice/DataServiceClient.h"
#include "service/SqlDataService.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QDir>
#include <QLibrary>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

bool save(QWidget &widget, const QString &path, QStringList *written, QString *error)
{
    settle();
    if (!widget.grab().save(path)) {
        *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    written->append(path);
    return true;
}

// One row of the returnable-goods page, entered cell by cell as a user does:
// the department type from the drop-down, codes looked up with Enter, dates
// and a remark typed.
struct ReturnableRow {
    int type; // 0 分类, 1 具体, 2 所有
    QString department;
    QString goods;
    QString remark;
};

void enterReturnableRow(QAbstractItemView *grid, int row, const ReturnableRow &r, const QString &from, const QString &to)
{
    using namespace UiDriver;
    clickCell(grid, row, 0);
    pickFromDropDown(grid, r.type);
    if (!r.department.isEmpty()) {
        clickCell(grid, row, 1);
        type(r.department);
        press(Qt::Key_Return);
    }
    clickCell(grid, row, 3);
    type(r.goods);
    press(Qt::Key_Return);
    const QString cells[] = {from, to, r.remark};
    for (int i = 0; i < 3; ++i) {
        clickCell(grid, row, 5 + i);
        type(cells[i]);
    }
}

// The entry form of tab 0 with its returnable-goods page showing; null when
// it is not open.
QWidget *entryFormOnReturnablePage(HostMainWindow &window)
{
    window.tabs()->setCurrentIndex(0);
    settle();
    QWidget *form = window.tabs()->widget(0)->findChild<QWidget *>(QStringLiteral("FrmGBackSetInput"));
    if (!form)
        return nullptr;
    form->findChild<QTabBar *>(QStringLiteral("PageControl"))->setCurrentIndex(1);
    settle();
    return form;
}

// The bill date the entry form shows: the data service's date.
QDate billDateOf(QWidget *form)
{
    return QDate::fromString(form->findChild<QLineEdit *>(QStringLiteral("edtRzrq"))->text(),
                             QStringLiteral("yyyy-MM-dd"));
}

// The entry form of tab 0: a few returnable-goods rows (not saved), then a
// goods lookup list open over the grid.
bool shootEntryRows(HostMainWindow &window, const QDir &out, QStringList *written, QString *error)
{
    using namespace UiDriver;
    QWidget *form = entryFormOnReturnablePage(window);
    auto *grid = form ? form->findChild<QAbstractItemView *>(QStringLiteral("GridThsp")) : nullptr;
    if (!grid) {
        *error = QStringLiteral("the entry form did not open");
        return false;
    }
    form->findChild<QLineEdit *>(QStringLiteral("EdtThpsbm"))->setFocus();
    type(QStringLiteral("0101"));
    press(Qt::Key_Return);

    const QDate today = billDateOf(form);
    const QString from = today.toString(QStringLiteral("yyyyMMdd"));
    const QString to = today.addDays(30).toString(QStringLiteral("yyyyMMdd"));
    const ReturnableRow rows[] = {
        {1, QStringLiteral("0201"), QStringLiteral("10010002"), QStringLiteral("季末清退")},
        {0, QStringLiteral("0101"), QStringLiteral("10010003"), QStringLiteral("直营门店")},
        {2, QString(), QStringLiteral("20010001"), QStringLiteral("全部门店")},
    };
    for (int i = 0; i < 3; ++i)
        enterReturnableRow(grid, i, rows[i], from, to);
    clickCell(grid, 3, 0);
    if (!save(window, out.absoluteFilePath(QStringLiteral("input-rows.png")), written, error))
        return false;

    // The goods list of the codes beginning 100100 opens and waits for the user: take the
    // picture while it shows, then leave it with Esc.
    bool saved = false;
    QTimer::singleShot(300, &window, [&] {
        saved = save(window, out.absoluteFilePath(QStringLiteral("lookup.png")), written, error);
        press(Qt::Key_Escape);
    });
    clickCell(grid, 3, 3);
    type(QStringLiteral("100100"));
    press(Qt::Key_Return);
    return saved;
}

// The file chooser that opens modal next gets `path` typed into its name box,
// as a user pastes a path, and is accepted; `picker` looks for it until then.
void pickInFileChooser(QTimer &picker, const QString &path)
{
    picker.setInterval(100);
    QObject::connect(&picker, &QTimer::timeout, &picker, [&picker, path] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *chooser = qobject_cast<QFileDialog *>(top);
            if (chooser && chooser->isVisible()) {
                picker.stop();
                if (auto *name = chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                    name->setText(path);
                QMetaObject::invokeMethod(chooser, "accept");
                return;
            }
        }
    });
    picker.start();
}

// A returnable-goods sheet of six rows, two of them wrong (a department
// the catalogue does not know, a start date before today), imported into
// the entry form through its file chooser; the picture shows the panel.
bool shootImport(HostMainWindow &window, const QDir &out, QStringList *written, QString *error)
{
    QWidget *form = entryFormOnReturnablePage(window);
    auto *import = form ? form->findChild<QToolButton *>(QStringLiteral("btnImport")) : nullptr;
    if (!import) {
        *error = QStringLiteral("the entry form has no import button");
        return false;
    }
    const QDate today = billDateOf(form);
    const QString from = today.toString(QStringLiteral("yyyyMMdd"));
    const QString to = today.addDays(60).toString(QStringLiteral("yyyyMMdd"));
    const QString yesterday = today.addDays(-1).toString(QStringLiteral("yyyyMMdd"));
    const QStringList lines{
        QStringLiteral("部门类型,部门编码,部门名称,商品编码,商品名称,起始日期,结束日期,备注"),
        QStringLiteral("具体,0201,人民路连锁店,10010001,康师傅矿泉水500ml,%1,%2,季末清退").arg(from, to),
        QStringLiteral("分类,0101,城区直营店,10010002,统一乌龙茶500ml,%1,%2,").arg(from, to),
        QStringLiteral("具体,0299,新开门店,10010003,农夫山泉可乐550ml,%1,%2,").arg(from, to),
        QStringLiteral("所有,,,20010001,,%1,%2,全部门店").arg(from, to),
        QStringLiteral("具体,0202,解放路连锁店,10010004,,%1,%2,").arg(yesterday, to),
        QStringLiteral("0,0101,城区直营店,10010005,,%1,%2,编码写作0").arg(from, to),
    };
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("退货商品.csv"));
    QFile file(path);
    if (!folder.isValid() || !file.open(QIODevice::WriteOnly) || file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()) < 0) {
        *error = QStringLiteral("cannot write the sheet to import");
        return false;
    }
    file.close();
    QTimer picker;
    pickInFileChooser(picker, path);
    import->click();
    settle();
    QWidget *panel = form->findChild<QWidget *>(QStringLiteral("pnlInfo"));
    if (!panel || !panel->isVisible()) {
        *error = QStringLiteral("the import did not run");
        return false;
    }
    const bool saved = save(window, out.absoluteFilePath(QStringLiteral("import-log.png")), written, error);
    form->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    settle();
    return saved;
}

// A goods item returnable in force at centre 0101 that the catalogue offers
// for the goods lookup; empty when there is none.
QString returnableAtEntryCentre(const DataServiceClient &client)
{
    ClientDataSet rows;
    const QString sql =
        QStringLiteral("select t.f_spbm from %1 t join %2 g on g.f_spbm=t.f_spbm and g.f_mj=1"
                       " where t.f_dcbm='0101' and not exists (select 1 from %3 n"
                       " where n.f_dcbm=t.f_dcbm and n.f_spbm=t.f_spbm) order by t.f_spbm")
            .arg(QLatin1String(ReturnSchema::kReturnableTable), QLatin1String(ReturnSchema::kGoodsTable),
                 QLatin1String(ReturnSchema::kNonReturnableTable));
    if (!client.QueryData(sql, rows) || rows.recordCount() == 0)
        return {};
    return rows.asString(1, QStringLiteral("f_spbm"));
}

// The warning before a save: a non-returnable row for a goods item that is
// returnable in force at the centre, then Ctrl+S; the picture shows the
// warning (with what the imported rows contradict), and 返回修改 leaves
// everything unsaved.
bool shootConflicts(HostMainWindow &window, const QDir &out, QStringList *written, QString *error)
{
    using namespace UiDriver;
    QWidget *form = entryFormOnReturnablePage(window);
    const QString goods = returnableAtEntryCentre(DataServiceClient(window.service()));
    if (!form || goods.isEmpty()) {
        *error = QStringLiteral("no returnable goods item to contradict in the entry form");
        return false;
    }
    // The file chooser of the import may have left the window inactive.
    window.activateWindow();
    form->findChild<QTabBar *>(QStringLiteral("PageControl"))->setCurrentIndex(0);
    settle();
    form->findChild<QLineEdit *>(QStringLiteral("EdtFthpsbm"))->setFocus();
    type(QStringLiteral("0101"));
    press(Qt::Key_Return);
    clickCell(form->findChild<QAbstractItemView *>(QStringLiteral("GridFthsp")), 0, 0);
    type(goods);
    press(Qt::Key_Return);
    press(Qt::Key_S, Qt::ControlModifier);
    settle();
    QWidget *panel = form->findChild<QWidget *>(QStringLiteral("pnlConflicts"));
    if (!panel || !panel->isVisible()) {
        *error = QStringLiteral("the entry form saved without warning of the contradiction");
        return false;
    }
    const bool saved = save(window, out.absoluteFilePath(QStringLiteral("conflicts.png")), written, error);
    QTest::mouseClick(panel->findChild<QPushButton *>(QStringLiteral("btnBackToEdit")), Qt::LeftButton);
    settle();
    return saved;
}

// The form the host opened last, found by its object name.
QWidget *openedForm(HostMainWindow &window, ModuleForm which, const char *name)
{
    window.openForm(which);
    settle();
    QWidget *page = window.tabs()->currentWidget();
    return page ? page->findChild<QWidget *>(QLatin1String(name)) : nullptr;
}

// The keyboard goes to the query form's grid.
void focusGridOf(QWidget *form)
{
    QApplication::setActiveWindow(form->window());
    form->findChild<QAbstractItemView *>(QStringLiteral("dgdView"))->setFocus();
    UiDriver::settle();
}

// F2 on a query form; the condition builder that opens gets `expression`
// (field caption, factor, value; none when empty) and is confirmed with OK.
void searchWith(QWidget *form, const QStringList &expression)
{
    using namespace UiDriver;
    QTimer::singleShot(200, form, [expression] {
        QWidget *builder = QApplication::activeModalWidget();
        if (!builder)
            return;
        if (!expression.isEmpty()) {
            const std::pair<const char *, QString> choices[] = {{"cbxField", expression.at(0)},
                                                                  {"cbxFactor", expression.at(1)}};
            for (const auto &[name, text] : choices) {
                auto *combo = builder->findChild<QComboBox *>(QLatin1String(name));
                combo->setCurrentIndex(combo->findText(text));
            }
            auto *value = builder->findChild<QLineEdit *>(QStringLiteral("editValue"));
            value->setFocus();
            value->setText(expression.at(2));
            press(Qt::Key_Return);
        }
        builder->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
    });
    focusGridOf(form);
    press(Qt::Key_F2);
    settle();
    // A closed dialog does not always hand the focus back offscreen.
    focusGridOf(form);
}

// The bill search as it opens, then kind 1 over three months with a
// condition and the condition pane shown.
bool shootBillSearch(HostMainWindow &window, const QDir &out, QStringList *written, QString *error)
{
    using namespace UiDriver;
    QWidget *form = openedForm(window, ModuleForm::BillSearch, "FrmGBackSetBillSearch");
    if (!form) {
        *error = QStringLiteral("the bill search did not open");
        return false;
    }
    if (!save(window, out.absoluteFilePath(QStringLiteral("search-empty.png")), written, error))
        return false;
    QTest::mouseClick(form->findChild<QWidget *>(QStringLiteral("Rdthsp")), Qt::LeftButton);
    auto *start = form->findChild<QDateEdit *>(QStringLiteral("edtrzrq_b"));
    const QDate first = start->date().addMonths(-2);
    start->setDate(QDate(first.year(), first.month(), 1));
    searchWith(form, {QStringLiteral("部门|类型"), QStringLiteral("等于"), QStringLiteral("具体")});
    press(Qt::Key_F4);
    return save(window, out.absoluteFilePath(QStringLiteral("search.png")), written, error);
}

// The browser with kind 1 loaded and sorted by the goods code.
bool shootBrowser(HostMainWindow &window, const QDir &out, QStringList *written, QString *error)
{
    QWidget *form = openedForm(window, ModuleForm::Info, "FrmGBackSetInfo");
    if (!form) {
        *error = QStringLiteral("the settings browser did not open");
        return false;
    }
    QTest::mouseClick(form->findChild<QWidget *>(QStringLiteral("Rdthsp")), Qt::LeftButton);
    searchWith(form, {});
    auto *grid = form->findChild<QTableView *>(QStringLiteral("dgdView"));
    QHeaderView *titles = grid->horizontalHeader();
    // The goods code is the sixth column of kind 1.
    const int column = 5;
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                      QPoint(titles->sectionViewportPosition(column) + titles->sectionSize(column) / 2,
                             titles->height() - 4));
    settle();
    // The query grid alone: the demo rows under two-level titles, the sort
    // marker on the goods code and the count in the footer.
    return save(window, out.absoluteFilePath(QStringLiteral("browse.png")), written, error)
        && save(*grid, out.absoluteFilePath(QStringLiteral("query-grid.png")), written, error);
}

// A store's own returnable row in force on the service's today (else the
// first day of one), with nothing non-returnable over it: store, goods,
// centre and date. Empty when the database holds none.
QStringList storeRowQuestion(const DataServiceClient &client)
{
    QString today;
    if (!client.GetCurrentDate(&today))
        return {};
    const QString sql =
        QStringLiteral("select t.f_bmbm,t.f_spbm,t.f_dcbm,t.f_qsrq,t.f_jsrq from %1 t"
                       " join %2 s on s.f_bmbm=t.f_bmbm and s.f_mj=1 and s.f_bmlx in ('01','02','03','04','10')"
                       " join %2 c on c.f_bmbm=t.f_dcbm and c.f_mj=1 and c.f_bmlx='00'"
                       " join %3 g on g.f_spbm=t.f_spbm and g.f_mj=1"
                       " where t.f_bmlx='1' and t.f_qsrq<>'' and not exists (select 1 from %4 n"
                       " where n.f_dcbm=t.f_dcbm and n.f_spbm=t.f_spbm) order by t.f_dcbm,t.f_bmbm,t.f_spbm")
            .arg(QLatin1String(ReturnSchema::kReturnableTable), QLatin1String(ReturnSchema::kDepartmentTable),
                 QLatin1String(ReturnSchema::kGoodsTable), QLatin1String(ReturnSchema::kNonReturnableTable));
    ClientDataSet rows;
    if (!client.QueryData(sql, rows) || rows.recordCount() == 0)
        return {};
    int chosen = (rows.recordCount() + 1) / 2;
    for (int rec = 1; rec <= rows.recordCount(); ++rec) {
        if (rows.asString(rec, QStringLiteral("f_qsrq")) <= today && today <= rows.asString(rec, QStringLiteral("f_jsrq"))) {
            chosen = rec;
            // The first one in force past the middle, so the grid scrolls to it.
            if (rec * 2 >= rows.recordCount())
                break;
        }
    }
    const QString from = rows.asString(chosen, QStringLiteral("f_qsrq"));
    const QString to = rows.asString(chosen, QStringLiteral("f_jsrq"));
    const QString date = from <= today && today <= to ? today : from;
    return {rows.asString(chosen, QStringLiteral("f_bmbm")), rows.asString(chosen, QStringLiteral("f_spbm")),
            rows.asString(chosen, QStringLiteral("f_dcbm")), date};
}

// The browser's panel "查询退货资格" answering a store-row question, with the
// deciding row shown in the grid beside it; the panel is closed after.
bool shootReturnable(HostMainWindow &window, const QDir &out, QStringList *written, QString *error)
{
    using namespace UiDriver;
    const QStringList question = storeRowQuestion(DataServiceClient(window.service()));
    if (question.size() != 4) {
        *error = QStringLiteral("the database holds no store row to ask about");
        return false;
    }
    QWidget *form = nullptr;
    for (int i = 0; i < window.tabs()->count() && !form; ++i)
        form = window.tabs()->widget(i)->findChild<QWidget *>(QStringLiteral("FrmGBackSetInfo"));
    if (form)
        window.tabs()->setCurrentWidget(form->parentWidget());
    else
        form = openedForm(window, ModuleForm::Info, "FrmGBackSetInfo");
    auto *open = form ? form->findChild<QToolButton *>(QStringLiteral("btnReturnable")) : nullptr;
    if (!open) {
        *error = QStringLiteral("the settings browser offers no returnability panel");
        return false;
    }
    QTest::mouseClick(open, Qt::LeftButton);
    settle();
    QWidget *panel = form->findChild<QWidget *>(QStringLiteral("PanelReturnability"));
    if (!panel || !panel->isVisible()) {
        *error = QStringLiteral("the returnability panel did not open");
        return false;
    }
    const char *const edits[] = {"edtStore", "edtGoods", "edtCentre"};
    for (int i = 0; i < 3; ++i)
        panel->findChild<QLineEdit *>(QLatin1String(edits[i]))->setText(question.at(i));
    panel->findChild<QDateEdit *>(QStringLiteral("dtpDate"))->setDate(QDate::fromString(question.at(3), QStringLiteral("yyyyMMdd")));
    for (const char *name : {"btnCheck", "btnShowInGrid"}) {
        QTest::mouseClick(panel->findChild<QPushButton *>(QLatin1String(name)), Qt::LeftButton);
        settle();
    }
    const bool saved = save(window, out.absoluteFilePath(QStringLiteral("returnable.png")), written, error);
    QTest::mouseClick(panel->findChild<QPushButton *>(QStringLiteral("btnClose")), Qt::LeftButton);
    settle();
    return saved;
}

// The resolution of the printer whose dots measure `sheet`: the first of the
// usual ones at which the sheet is a paper size known by name, else the
// high resolution of the preview's printer.
qreal printerDotsPerInch(const QSizeF &sheet)
{
    for (const qreal dpi : {1200.0, 600.0, 300.0, 150.0, 96.0, 72.0})
        if (QPageSize::id((sheet * 72.0 / dpi).toSize(), QPageSize::FuzzyOrientationMatch) != QPageSize::Custom)
            return dpi;
    return 1200.0;
}

// The first page as the preview paints it, at 100 dpi: the picture of the
// report when its PDF cannot be rasterised. Null when the preview shows none.
QImage paintFirstPageOf(QWidget &preview)
{
    // The preview's page view is the one graphics view in the window.
    auto *view = preview.findChild<QGraphicsView *>();
    if (!view || !view->scene())
        return {};
    // The scene holds one item per page, each a sheet with a border for its
    // shadow around it, in the printer's dots; the first page is the topmost.
    const QGraphicsItem *first = nullptr;
    for (const QGraphicsItem *item : view->scene()->items())
        if (!first || item->sceneBoundingRect().top() < first->sceneBoundingRect().top())
            first = item;
    if (!first)
        return {};
    const QRectF bounds = first->sceneBoundingRect();
    const qreal border = first->pos().x() - bounds.left();
    const QRectF sheet = bounds.adjusted(border, border, -border, -border);
    QImage page((sheet.size() * 100.0 / printerDotsPerInch(sheet.size())).toSize(), QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    view->scene()->render(&painter, QRectF(page.rect()), sheet);
    return page;
}

// The preview's export of its report to `pdf`, as a user chooses PDF in the
// export menu and names the file. An existing file is removed first, so that
// no question waits for an answer.
bool exportPdfFrom(QWidget &preview, const QString &pdf, QString *error)
{
    auto *action = preview.findChild<QAction *>(QStringLiteral("actExportpdf"));
    if (!action) {
        *error = QStringLiteral("the preview offers no PDF export");
        return false;
    }
    QFile::remove(pdf);
    QTimer picker;
    pickInFileChooser(picker, pdf);
    action->trigger();
    settle();
    if (QFileInfo(pdf).size() <= 0) {
        *error = QStringLiteral("the preview did not export its report to %1").arg(pdf);
        return false;
    }
    return true;
}

// The first page of `pdf` as a PNG of 100 dpi, by pdftoppm (poppler-utils).
// False with the reason when the tool is missing or fails.
bool rasteriseFirstPage(const QString &pdf, const QString &png, QString *why)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (tool.isEmpty()) {
        *why = QStringLiteral("pdftoppm (poppler-utils) is not on PATH");
        return false;
    }
    QFile::remove(png);
    QString prefix = png;
    prefix.chop(4); // pdftoppm adds ".png" itself
    QProcess process;
    process.start(tool, {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-f"),
                         QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"),
                         pdf, prefix});
    const bool finished = process.waitForFinished(60000);
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0
        || QImage(png).isNull()) {
        if (!finished)
            process.kill();
        *why = QStringLiteral("pdftoppm failed on %1: %2")
                   .arg(pdf, QString::fromLocal8Bit(process.readAllStandardError()).trimmed());
        return false;
    }
    return true;
}

// The preview of the bill search's rows (the condition pane shown), taken
// while the modal window waits; its report is exported to report-page1.pdf
// through the preview's export menu, and the window closed. Then the PDF's
// first page becomes report-page1.png.
// 页面设置 of the preview, as it opens, then cancelled: nothing changes.
bool savePageSetup(QWidget &preview, const QDir &out, QStringList *written, QString *error)
{
    auto *action = preview.findChild<QAction *>(QStringLiteral("actPageSetup"));
    if (!action) {
        *error = QStringLiteral("the preview has no page setup");
        return false;
    }
    bool saved = false;
    QTimer::singleShot(0, &preview, [&] {
        auto *setup = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!setup || setup == &preview) {
            *error = QStringLiteral("the page setup did not open");
            return;
        }
        saved = save(*setup, out.absoluteFilePath(QStringLiteral("page-setup.png")), written, error);
        setup->reject();
    });
    action->trigger();
    return saved;
}

bool shootPreview(HostMainWindow &window, const QDir &out, QStringList *written, QString *error)
{
    QWidget *form = nullptr;
    for (int i = 0; i < window.tabs()->count() && !form; ++i)
        form = window.tabs()->widget(i)->findChild<QWidget *>(QStringLiteral("FrmGBackSetBillSearch"));
    if (!form) {
        *error = QStringLiteral("the bill search is not open");
        return false;
    }
    window.tabs()->setCurrentWidget(form->parentWidget());
    focusGridOf(form);
    const QString pdf = out.absoluteFilePath(QStringLiteral("report-page1.pdf"));
    bool saved = false;
    QImage painted;
    QTimer::singleShot(500, &window, [&] {
        QWidget *preview = QApplication::activeModalWidget();
        if (!preview) {
            *error = QStringLiteral("the preview did not open");
            return;
        }
        preview->resize(900, 700);
        saved = save(*preview, out.absoluteFilePath(QStringLiteral("preview.png")), written, error)
            && savePageSetup(*preview, out, written, error) && exportPdfFrom(*preview, pdf, error);
        if (saved)
            painted = paintFirstPageOf(*preview);
        preview->close();
    });
    UiDriver::press(Qt::Key_V, Qt::ControlModifier);
    if (!saved)
        return false;
    written->append(pdf);

    const QString png = out.absoluteFilePath(QStringLiteral("report-page1.png"));
    QString why;
    if (!rasteriseFirstPage(pdf, png, &why)) {
        std::fprintf(stderr, "goodsback: %s; report-page1.png is painted from the preview instead\n", qPrintable(why));
        if (painted.isNull() || !painted.save(png)) {
            *error = QStringLiteral("cannot write %1").arg(png);
            return false;
        }
    }
    written->append(png);
    return true;
}

// The gallery library beside the program ($GOODSBACK_GALLERY when set), so that
// the tour links none of the module's widget code.
QString galleryLibraryPath()
{
    const QString fromEnvironment = qEnvironmentVariable("GOODSBACK_GALLERY");
    return fromEnvironment.isEmpty() ? QApplication::applicationDirPath() + QStringLiteral("/libGoodsBackGallery.so")
                                     : fromEnvironment;
}

// The pictures of the shared widgets come from the gallery library.
bool saveGallery(const QString &dir, QStringList *written, QString *error)
{
    QLibrary library(galleryLibraryPath());
    const auto save = reinterpret_cast<GalleryEntryPoint>(library.resolve(kGalleryEntryPoint));
    if (!save) {
        *error = QStringLiteral("cannot load the widget gallery: %1").arg(library.errorString());
        return false;
    }
    QString paths;
    if (save(dir.toUtf8().constData(), &paths) < 0) {
        *error = QStringLiteral("cannot write the pictures of the shared widgets into %1").arg(dir);
        return false;
    }
    written->append(paths.split(QLatin1Char('\n'), Qt::SkipEmptyParts));
    return true;
}

// The bulk deletion dialog over the host's own data service: listed and
// ticked, nothing deleted.
bool saveOperation(HostMainWindow &window, const QString &dir, QStringList *written, QString *error)
{
    QLibrary library(galleryLibraryPath());
    const auto save = reinterpret_cast<OperationGalleryEntryPoint>(library.resolve(kOperationGalleryEntryPoint));
    if (!save) {
        *error = QStringLiteral("cannot load the operation gallery: %1").arg(library.errorString());
        return false;
    }
    QString paths;
    if (save(dir.toUtf8().constData(), window.service(), &paths) < 0) {
        *error = QStringLiteral("cannot write the picture of the operation dialog into %1").arg(dir);
        return false;
    }
    written->append(paths.split(QLatin1Char('\n'), Qt::SkipEmptyParts));
    return true;
}

// The host's own dialogs: 连接数据库 on its PostgreSQL tab, filled with an
// example (the password field left empty), and the 关于 box.
bool shootHostDialogs(HostMainWindow &window, const QDir &out, QStringList *written, QString *error)
{
    // Example recent connections, never the user's own.
    const QStringList recent{QStringLiteral("postgresql:host=db1 port=5432 dbname=goodsdemo user=goods"),
                             QStringLiteral("sqlite:/home/goods/goods.sqlite"), QStringLiteral("odbc:DSN=goods;UID=goods")};
    auto dialog = std::make_unique<ConnectionDialog>(recent, QStringLiteral("001"), &window);
    dialog->setUrl(QStringLiteral("postgresql:host=db1 port=5432 dbname=goodsdemo user=goods"));
    dialog->show();
    if (!save(*dialog, out.absoluteFilePath(QStringLiteral("connection.png")), written, error))
        return false;
    dialog.reset();
    // 初始化 of a new database: the first operator, the code suggested, the
    // name's field empty with its hint.
    auto first = std::make_unique<FirstOperatorDialog>(QStringLiteral("001"), &window);
    first->show();
    if (!save(*first, out.absoluteFilePath(QStringLiteral("init-dialog.png")), written, error))
        return false;
    first.reset();
    // 登录, as every database but the demo asks it: the code offered, the
    // password typed (shown as dots).
    if (auto *sql = dynamic_cast<SqlDataService *>(window.service())) {
        auto signIn = std::make_unique<SignInDialog>(sql->operatorAccounts(), QStringLiteral("sqlite:/home/goods/goods.sqlite"),
                                                     QStringLiteral("002"), &window);
        signIn->findChild<QLineEdit *>(QStringLiteral("signInPassword"))->setText(QStringLiteral("password"));
        signIn->show();
        if (!save(*signIn, out.absoluteFilePath(QStringLiteral("sign-in.png")), written, error))
            return false;
    }
    std::unique_ptr<QMessageBox> about(window.createAboutBox());
    about->show();
    const bool saved = save(*about, out.absoluteFilePath(QStringLiteral("about.png")), written, error);
    about.reset();
    // The pictures after these drive the main window with keys: give it the focus back.
    QApplication::setActiveWindow(&window);
    window.activateWindow();
    settle();
    return saved;
}

} // namespace

bool TakeScreenshots(HostMainWindow &window, const QString &dir, QStringList *written, QString *error)
{
    if (!QDir().mkpath(dir)) {
        *error = QStringLiteral("cannot create %1").arg(dir);
        return false;
    }
    const QDir out(dir);
    window.show();
    settle();
    window.openForm(ModuleForm::Input);
    if (!save(window, out.absoluteFilePath(QStringLiteral("input.png")), written, error)
        || !shootHostDialogs(window, out, written, error))
        return false;
    if (!shootEntryRows(window, out, written, error) || !shootImport(window, out, written, error)
        || !shootConflicts(window, out, written, error)
        || !shootBillSearch(window, out, written, error)
        || !shootBrowser(window, out, written, error)
        || !shootReturnable(window, out, written, error))
        return false;
    // The module's shared dialogs and popups, each with representative content;
    // then the preview and the printed report of the bill search.
    return saveGallery(out.absolutePath(), written, error) && saveOperation(window, out.absolutePath(), written, error)
        && shootPreview(window, out, written, error);
}
