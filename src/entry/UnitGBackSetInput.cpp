/*
 * Builds and drives the entry form for return-setting bills: a toolbar, a read-only bill header,
 * and one tab per bill kind, each with centre code and name edits and a grid, over a bottom strip
 * showing the operator. An EntryBill, made in loadSession, holds every page's rows, and each grid
 * shows its page's PageRows as its model. GridPolicy sends the grid's keys, edit checks and cell
 * moves to the form and the page rules, and GridCursor lets those rules move the grid's cursor.
 * The form's event filter sees keys, focus and clicks first: it keeps the user out of a grid until
 * its page has a centre, and it blocks input while the progress or conflict panel shows. Saving
 * commits the rows being edited without messages, then checks for duplicates and for conflicts
 * with the service, and only then runs the save into the progress panel; pressing OK after a save
 * starts a new bill.
 */
#include "entry/UnitGBackSetInput.h"

#include "common/ReturnCodes.h"
#include "common/global.h"
#include "entry/BillConflicts.h"
#include "entry/BillSaver.h"
#include "entry/ConflictPanel.h"
#include "entry/EntryBill.h"
#include "entry/PageColumns.h"
#include "entry/EntryHelpText.h"
#include "entry/SupplierLoad.h"
#include "entry/UnitOperator.h"
#include "entry/WorkbookImport.h"
#include "lookup/UnitQuernClass.h"
#include "ui/AdvCGrid.h"
#include "ui/FlatDialog.h"
#include "ui/FlatControls.h"
#include "ui/MessageBoxes.h"
#include "ui/Troppop.h"
#include "ui/WaitCursor.h"
#include "ui/UnitChooseFields.h"
#include "workbook/WorkbookReader.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

using namespace ReturnSettings;

namespace {

// Window colour of the main panel, set in the constructor.
const QColor kBackground(251, 254, 222); // 14614267
// Settings sections for the grids' column layouts, indexed by page; loadSession reads them and
// FormClose writes them, so their order must match the page order.
const char *const kLayoutSections[] = {"GBackSetInputFthsp", "GBackSetInputthsp", "GBackSetInputthrq"};
// Pixel height of a grid row; GridLookups::top also uses it to place a lookup list under the
// current row.
constexpr int kRowHeight = 19;
// fitPageRows subtracts the header and footer, so a page never holds fewer than 32 - 2 = 30 data
// rows.
constexpr int kGridRows = 32; // the header, 30 data rows and the footer


// Makes a fixed-width read-only edit for the header and bottom strips, owned by its parent. The
// strips have no layout, so the caller places it with move or leaves that to layOutStrip.
QLineEdit *readOnlyEdit(const QString &name, QWidget *parent, int width)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setFixedWidth(width);
    return edit;
}

// Named so that layOutStrip can find the label again with findChild.
QLabel *label(const QString &name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

} // namespace

// The controls of one page.
struct TFrmGBackSetInput::PageControls {
    QWidget *panel = nullptr;
    QFrame *header = nullptr;
    QLineEdit *codeEdit = nullptr;
    QLineEdit *nameEdit = nullptr;
    TAdvColumnGrid *grid = nullptr;
    // Owned here; showPageRows hands the bill's PageRows a raw pointer to it, so it must live as
    // long as that model is in use.
    std::unique_ptr<GridCursor> cursor;
    // Owned here; it installs itself as the grid's policy when it is built.
    std::unique_ptr<GridPolicy> policy;
};

// The page rules move the grid's cursor through this one.
class TFrmGBackSetInput::GridCursor : public PageCursor {
public:
    // Adapts the grid to the PageCursor calls of the page rules, without owning the grid.
    explicit GridCursor(TAdvColumnGrid *grid) : m_grid(grid) {}
    int currentRow() const override { return m_grid->Row(); }
    void setCurrentRow(int row) override { m_grid->SetRow(row); }
    void moveToEditableCol(int col) override { m_grid->MoveToEditableCol(col); }
    void setAdvanceOnEnter(bool on) override { m_grid->SetAdvanceOnEnter(on); }

    // The cursor goes to the first editable cell from `start` on, or to the
    // first editable cell of the next row (a row is added in front of the
    // footer when needed). It never goes back to an earlier column.
    void nextEditableCell(int start) override
    {
        // A grid whose page is not shown keeps its cursor where it is.
        if (!m_grid->isVisible())
            return;
        const int row = m_grid->Row();
        // The row count includes the footer, so RowCount() - 2 is the last data row. With 32 rows
        // that is row 30, and only there can the move ask for a new row.
        const auto move = NextEditableCell(m_grid->NavigationColumns(), start, row == m_grid->RowCount() - 2,
                                           [this, row](int col) { return m_grid->IsEditableCell(col, row); });
        if (!move)
            return;
        // The row is added first, so that row + 1 exists when SetRow runs below.
        if (move->appendRow)
            m_grid->AppendRow();
        m_grid->SetCol(move->col);
        // Moving to the next row only sets the row. Staying on the row opens the in-place editor
        // at the new column.
        if (move->nextRow)
            m_grid->SetRow(row + 1);
        else
            m_grid->ShowInplaceEdit();
    }

private:
    TAdvColumnGrid *m_grid;
};

// What the page grid asks the form: the form's keys and the page's keys,
// which cells may be edited, whether the cursor may leave its row, and the
// department type picked in the drop-down column.
class TFrmGBackSetInput::GridPolicy : public TAdvColumnGridPolicy {
public:
    // Registers with the grid at once; PageControls owns the policy and the grid keeps only a
    // pointer.
    GridPolicy(TFrmGBackSetInput *form, int page, TAdvColumnGrid *grid) : m_form(form), m_page(page), m_grid(grid)
    {
        grid->SetPolicy(this);
    }
    ~GridPolicy() override
    {
        // m_grid is a QPointer, so a grid already destroyed reads as null here. The Policy() check
        // leaves alone any policy set on the grid after this one.
        if (m_grid && m_grid->Policy() == this)
            m_grid->SetPolicy(nullptr);
    }
    // Copying is deleted: two copies would hold the same registration, and each destructor would
    // try to undo it.
    GridPolicy(const GridPolicy &) = delete;
    GridPolicy &operator=(const GridPolicy &) = delete;

    bool keyDown(int key, Qt::KeyboardModifiers modifiers) override
    {
        // Form shortcuts come before the page's own keys. True means the key is used up and the
        // grid does nothing more with it.
        return m_form->formKey(key, modifiers) || m_form->gridKeyDown(m_page, key, modifiers);
    }
    // No cell can be edited before the bill exists.
    bool canEditCell(int col, int row) override { return m_form->m_bill && m_form->Page(m_page).canEditCell(col, row); }
    bool canSelectCell(int, int row) override
    {
        // Before the service and bill exist, or while the grid is hidden, any cell may be selected
        // without asking the page rules.
        if (!m_grid->isVisible() || !m_form->m_quern || !m_form->m_bill)
            return true;
        const int from = m_grid->Row();
        // On a row change, the toolbar's delete toggle takes the target row's mark before
        // allowCellMove decides whether the move may happen.
        if (row != from && m_form->m_toolButton2)
            m_form->m_toolButton2->setChecked(m_form->Page(m_page).isMarkedForDeletion(row));
        return m_form->Page(m_page).allowCellMove(from, row);
    }
    void comboChanged(int, int row, int index) override
    {
        // index is the entry chosen in the drop-down of the type-list column; without a bill it is
        // ignored.
        if (m_form->m_bill)
            m_form->Page(m_page).typeChanged(row, index);
    }

private:
    TFrmGBackSetInput *m_form;
    int m_page;
    QPointer<TAdvColumnGrid> m_grid;
};

class TFrmGBackSetInput::FormFeedback : public EntryFeedback {
public:
    // Passes the bill's messages on to the form's message boxes. centreMissing runs the same guard
    // as the grid's focus, which sends the user to the centre code edit.
    explicit FormFeedback(TFrmGBackSetInput *form) : m_form(form) {}
    void error(const QString &text) override
    {
        // Errors raised while quiet is set are dropped, not queued.
        if (!quiet)
            m_form->showError(text);
    }
    void warning(const QString &text) override
    {
        if (!quiet)
            m_form->showWarning(text);
    }
    void centreMissing() override { m_form->guardGridEntry(); }

    // While the bill is checked before its save, the rows' messages wait for
    // the save run, which meets the same rows and shows them.
    bool quiet = false;

private:
    TFrmGBackSetInput *m_form;
};

// The save run writes into the progress panel.
class TFrmGBackSetInput::PanelProgress : public SaveProgress {
public:
    explicit PanelProgress(TFrmGBackSetInput *form) : m_form(form) {}
    void logLine(const QString &line) override { m_form->m_listInfo->appendPlainText(line); }
    void progress(int percent) override
    {
        // Scales percent to the gauge's range, multiplying first. With the 0..100 range set in
        // buildProgressPanel, 40 gives 100 * 40 / 100 = 40. With a maximum of 50, 3 gives 150 /
        // 100 = 1.
        m_form->m_gauge->setValue(m_form->m_gauge->maximum() * percent / 100);
    }
    // Errors in a save run still open a message box, on top of the log.
    void error(const QString &text) override { m_form->showError(text); }

private:
    TFrmGBackSetInput *m_form;
};

// The grid lookups: the list opens in the page panel next to column 0 of the
// current row; the form waits until the user has chosen or cancelled.
class TFrmGBackSetInput::GridLookups : public EntryLookups {
public:
    // Keeps a reference to the page's controls, so it must not outlive them; gridKeyDown makes it
    // on the stack for a single Enter.
    GridLookups(TFrmGBackSetInput *form, const PageControls &page) : m_form(form), m_page(page) {}

    GoodsChoice lookupGoods(int kind, const QString &text) override
    {
        return run<GoodsChoice>([&](TQuernClass &quern, GoodsChoice &choice) {
            quern.LookupGoods(kind, m_page.panel, left(), top(), Qt::white, choice, text, m_page.grid, m_page.grid);
        });
    }
    DepartmentChoice lookupDepartment(int kind, const QString &text) override
    {
        return run<DepartmentChoice>([&](TQuernClass &quern, DepartmentChoice &choice) {
            quern.LookupDepartment(kind, m_page.panel, left(), top(), Qt::white, choice, text, m_page.grid, m_page.grid,
                                   QStringLiteral("0"));
        });
    }
    DepartmentClassChoice lookupDepartmentClass(int kind, const QString &text) override
    {
        return run<DepartmentClassChoice>([&](TQuernClass &quern, DepartmentClassChoice &choice) {
            quern.LookupDepartmentClass(kind, m_page.panel, left(), top(), Qt::white, choice, text, m_page.grid,
                                        m_page.grid);
        });
    }

private:
    // Starts a lookup and waits until the user has chosen or cancelled.
    template <typename Choice, typename Start>
    Choice run(const Start &start) const
    {
        // If the form has no lookup service, the default-constructed choice goes back as it is.
        Choice choice;
        if (TQuernClass *quern = m_form->Quern()) {
            start(*quern, choice);
            // Blocks until the list closes, so the choice is filled in by the time run returns.
            WaitForLookup(*quern);
        }
        return choice;
    }
    // Left edge of the list, next to column 0: for a grid at x 2 with a column 0 of width 80, the
    // list opens at 82.
    int left() const { return m_page.grid->x() + m_page.grid->Columns()[0]->Width(); }
    // Top of the list, just under the current row with the header row counted in: row 3 of a grid
    // at y 30 gives 30 + (3 + 1) * 19 = 106.
    int top() const { return m_page.grid->y() + (m_page.grid->Row() + 1) * kRowHeight; }

    TFrmGBackSetInput *m_form;
    const PageControls &m_page;
};

// m_feedback is made before the build steps because loadSession hands it to the EntryBill.
// buildPages makes the grids that loadSession loads layouts into, and watchFormKeys runs last so
// that it finds every focusable control.
TFrmGBackSetInput::TFrmGBackSetInput(const ModuleSession &session, QWidget *owner)
    : TFrmBase(session, owner, QStringLiteral("退货设置单录入")), m_feedback(std::make_unique<FormFeedback>(this))
{
    setObjectName(QStringLiteral("FrmGBackSetInput"));
    QWidget *main = PanelMain();
    main->setAutoFillBackground(true);
    QPalette palette = main->palette();
    palette.setColor(QPalette::Window, kBackground);
    main->setPalette(palette);

    auto *layout = new QVBoxLayout(main);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    buildToolbar(main);
    buildHeader(main);
    buildPages(main);
    buildBottom(main);
    // The progress and conflict panels float over PanelMain and stay out of its layout.
    buildProgressPanel();
    // May set m_createFailed, which stops showEvent from starting a bill.
    loadSession();
    watchFormKeys();
}

TFrmGBackSetInput::~TFrmGBackSetInput()
{
    // The grids let go of the bill's rows while the form is whole: dropping a
    // model closes an open editor, and the focus moves through the form.
    for (const auto &page : m_pages)
        if (page && page->grid)
            page->grid->SetRowsModel(nullptr);
}

// Only widgets that exist now are filtered, so a focusable control added later needs its own
// installEventFilter.
void TFrmGBackSetInput::watchFormKeys()
{
    // The form sees the keys of its focusable controls first; the grids'
    // in-place editors report theirs through the grids' key event.
    for (QWidget *w : PanelMain()->findChildren<QWidget *>())
        if (w->focusPolicy() != Qt::NoFocus)
            w->installEventFilter(this);
}

void TFrmGBackSetInput::buildToolbar(QWidget *parent)
{
    m_toolbar = new QToolBar(parent);
    m_toolbar->setObjectName(QStringLiteral("Toolbar"));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolbar->setIconSize(QSize(16, 16));
    // One entry per toolbar button, in toolbar order. separatorBefore puts a separator ahead of
    // the button, and a button that is not available is disabled and shows a fixed hint instead of
    // its own.
    const struct {
        const char *name;
        const char *caption;
        const char *hint;
        QStyle::StandardPixmap icon;
        void (TFrmGBackSetInput::*slot)();
        bool separatorBefore;
        bool available;
    } buttons[] = {
        {"btnpath", "设  置", "", QStyle::SP_FileDialogDetailedView, &TFrmGBackSetInput::btnpathClick, false, true},
        {"btnImport", "导  入", "从Excel导入", QStyle::SP_DialogOpenButton, &TFrmGBackSetInput::btnImportClick, false, true},
        {"btnload", "调  入", "", QStyle::SP_ArrowDown, &TFrmGBackSetInput::btnloadClick, false, true},
        {"BtnOperator", "操  作", "", QStyle::SP_FileDialogListView, &TFrmGBackSetInput::BtnOperatorClick, false, true},
        {"btnSaveBill", "保  存", "保存单 Ctrl+S", QStyle::SP_DialogSaveButton, &TFrmGBackSetInput::btnSaveBillClick, true, true},
        {"btnDelete", "删  行", "删除一行 Ctrl+D", QStyle::SP_DialogDiscardButton, &TFrmGBackSetInput::btnDeleteClick, true, true},
        {"ToolButton2", "删  除", "", QStyle::SP_TrashIcon, &TFrmGBackSetInput::ToolButton2Click, false, true},
        {"btnYy", " 选  项", "", QStyle::SP_FileDialogContentsView, &TFrmGBackSetInput::btnYyClick, true, true},
        {"btnhand", "助  手", "", QStyle::SP_MessageBoxQuestion, &TFrmGBackSetInput::btnhandClick, true, true},
        {"btnExit", "退  出", "", QStyle::SP_DialogCloseButton, &TFrmGBackSetInput::btnExitClick, false, true},
    };
    for (const auto &b : buttons) {
        if (b.separatorBefore)
            m_toolbar->addSeparator();
        // The import, load and operation commands come with their own dialogs.
        QToolButton *button = AddToolbarButton(
            m_toolbar, QLatin1String(b.name), QString::fromUtf8(b.caption),
            b.available ? QString::fromUtf8(b.hint) : QStringLiteral("此功能尚未提供"), b.icon);
        button->setEnabled(b.available);
        if (b.slot)
            connect(button, &QToolButton::clicked, this, b.slot);
        // The delete toggle is the only checkable button. It is kept so that row moves, tab
        // changes and deletions can show the mark of the current row.
        if (QLatin1String(b.name) == QLatin1String("ToolButton2")) {
            m_toolButton2 = button;
            button->setCheckable(true);
        }
    }
    parent->layout()->addWidget(m_toolbar);
}

void TFrmGBackSetInput::buildHeader(QWidget *parent)
{
    auto *title = new QLabel(QStringLiteral("退货设置单"), parent);
    title->setObjectName(QStringLiteral("lblTitle"));
    title->setAlignment(Qt::AlignCenter);
    QFont titleFont(QStringLiteral("华文细黑"));
    titleFont.setPixelSize(32);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setStyleSheet(QStringLiteral("color: rgb(0, 128, 0);"));
    parent->layout()->addWidget(title);

    auto *pnlLeft = new QFrame(parent);
    pnlLeft->setObjectName(QStringLiteral("pnlLeft"));
    pnlLeft->setFixedHeight(26);
    // pnlLeft has no layout, so positions are absolute. The fields on the right side are placed by
    // layOutStrip on each resize of the strip.
    label(QStringLiteral("Label1"), QStringLiteral("制单日期:"), pnlLeft)->move(8, 5);
    m_edtRzrq = readOnlyEdit(QStringLiteral("edtRzrq"), pnlLeft, 90);
    m_edtRzrq->move(66, 2);
    // Placed later by layOutStrip, to the left of the month edit.
    label(QStringLiteral("LabelDjh"), QStringLiteral("单据号:"), pnlLeft);
    m_edtMonth = readOnlyEdit(QStringLiteral("edtMonth"), pnlLeft, 60);
    m_edtdjh = readOnlyEdit(QStringLiteral("edtdjh"), pnlLeft, 90);
    m_edtdjh->setMaxLength(10);
    // The strip itself takes no focus, so watchFormKeys would skip it; it is filtered here for its
    // Resize events.
    pnlLeft->installEventFilter(this);
    parent->layout()->addWidget(pnlLeft);
}

void TFrmGBackSetInput::buildPages(QWidget *parent)
{
    m_pageControl = new QTabBar(parent);
    m_pageControl->setObjectName(QStringLiteral("PageControl"));
    m_pageControl->setDrawBase(true);
    // One tab per bill kind, in kind order, so a tab index serves as a page index everywhere in
    // the form.
    for (int kind = 0; kind < kKindCount; ++kind)
        m_pageControl->addTab(ReturnSchema::BillKindCaption(kind));
    m_pageControl->installEventFilter(this);
    parent->layout()->addWidget(m_pageControl);

    auto *area = new QWidget(parent);
    area->setObjectName(QStringLiteral("PageArea"));
    auto *stack = new QStackedLayout(area);
    // Object names indexed by page; each array needs kKindCount entries.
    static const char *const panelNames[] = {"PanelFthsp", "PanelThsp", "PanelThrq"};
    static const char *const headerNames[] = {"FlatPanel1", "FlatPanel2", "FlatPanel3"};
    static const char *const codeNames[] = {"EdtFthpsbm", "EdtThpsbm", "EdtRqpsbm"};
    static const char *const nameNames[] = {"EdtFthpsmc", "EdtThpsmc", "EdtRqpsmc"};
    for (int p = 0; p < kKindCount; ++p) {
        auto controls = std::make_unique<PageControls>();
        controls->panel = new QWidget(area);
        controls->panel->setObjectName(QLatin1String(panelNames[p]));
        auto *pageLayout = new QVBoxLayout(controls->panel);
        pageLayout->setContentsMargins(2, 2, 2, 2);
        controls->header = new QFrame(controls->panel);
        controls->header->setObjectName(QLatin1String(headerNames[p]));
        auto *headerLayout = new QHBoxLayout(controls->header);
        headerLayout->setContentsMargins(4, 2, 4, 2);
        headerLayout->addWidget(new QLabel(QStringLiteral("配送中心编码:"), controls->header));
        controls->codeEdit = new QLineEdit(controls->header);
        controls->codeEdit->setObjectName(QLatin1String(codeNames[p]));
        controls->codeEdit->setFixedWidth(110);
        headerLayout->addWidget(controls->codeEdit);
        headerLayout->addSpacing(16);
        headerLayout->addWidget(new QLabel(QStringLiteral("配送中心名称:"), controls->header));
        controls->nameEdit = new QLineEdit(controls->header);
        controls->nameEdit->setObjectName(QLatin1String(nameNames[p]));
        controls->nameEdit->setFixedWidth(200);
        headerLayout->addWidget(controls->nameEdit);
        headerLayout->addStretch();
        pageLayout->addWidget(controls->header);
        // Filtered so that focus changes refresh the edits from the bill and Enter starts the
        // centre lookup.
        controls->codeEdit->installEventFilter(this);
        controls->nameEdit->installEventFilter(this);
        // Panels join the stack in page order, so the stack index matches the tab index passed by
        // currentChanged.
        stack->addWidget(controls->panel);
        // Stored before buildGrid, which reads the page back from m_pages.
        m_pages[p] = std::move(controls);
        buildGrid(p);
        pageLayout->addWidget(m_pages[p]->grid, 1);
    }
    parent->layout()->addWidget(area);
    // The page area takes all height left over by the toolbar, title, strips and tab bar.
    static_cast<QVBoxLayout *>(parent->layout())->setStretchFactor(area, 1);
    // The visible panel follows the tab, then the delete toggle and the tab-switch flag are
    // updated for the new page.
    connect(m_pageControl, &QTabBar::currentChanged, this, [this, stack](int index) {
        stack->setCurrentIndex(index);
        PageControlTabChanged();
    });
}

void TFrmGBackSetInput::buildGrid(int p)
{
    PageControls &controls = *m_pages[p];
    auto *grid = new TAdvColumnGrid(controls.panel);
    static const char *const gridNames[] = {"GridFthsp", "GridThsp", "GridThrq"};
    grid->setObjectName(QLatin1String(gridNames[p]));
    // Each column designed for the page becomes one grid column with its header, width and tag.
    // Only type-list columns get drop-down items.
    for (const PageColumns::Column &design : PageColumns::OfPage(p)) {
        TGridColumnItem *column = grid->Columns().Add();
        column->SetHeader(design.header);
        column->SetWidth(design.width);
        column->SetTag(design.tag);
        if (design.editor == PageColumns::Editor::TypeList)
            column->SetComboItems(design.typeItems);
        // At least as wide as its header, and as its sample in the form's font.
        column->SetMinimumContent(design.sample);
    }
    // Row 0 is the fixed header and the floating footer takes the last row, which leaves 30 data
    // rows out of 32.
    grid->SetFixedRows(1);
    grid->SetFixedCols(0);
    grid->SetDefaultRowHeight(kRowHeight);
    grid->SetFloatingFooterVisible(true);
    grid->SetRowCount(kGridRows);
    grid->SetAdvanceOnEnter(true);
    controls.grid = grid;
    // Built after the grid is stored; the policy registers itself with the grid in its
    // constructor.
    controls.cursor = std::make_unique<GridCursor>(grid);
    controls.policy = std::make_unique<GridPolicy>(this, p, grid);
    // The viewport is filtered for mouse presses on the grid and for resizes, which change how
    // many rows fit.
    grid->viewport()->installEventFilter(this);
}

void TFrmGBackSetInput::showPageRows(int p)
{
    PageControls &controls = *m_pages[p];
    PageRows &rows = m_bill->page(p).rows();
    // The row count is fitted before the grid gets the model, and the cursor is attached first, so
    // the rules can move the grid as soon as it shows the rows.
    fitPageRows(p);
    // The rules move the grid's cursor.
    rows.setCursor(controls.cursor.get());
    controls.grid->SetRowsModel(&rows);
}

void TFrmGBackSetInput::fitPageRows(int p)
{
    if (!m_bill)
        return;
    // At least the rows the grid was built with, and as many more as its
    // height shows, so that a maximised form has no blank band under the
    // rows; a row that holds anything, or has the cursor, stays.
    const TAdvColumnGrid &grid = *m_pages[p]->grid;
    PageRows &rows = m_bill->page(p).rows();
    // For a view showing 40 rows, a last used row of 12 and the cursor on row 5: max(30, 40, 12,
    // 5) = 40 data rows.
    rows.setDataRows(std::max({kGridRows - 2, grid.DataRowsInView(), rows.lastUsedRow(), grid.Row()}));
}

void TFrmGBackSetInput::buildBottom(QWidget *parent)
{
    auto *bottom = new QFrame(parent);
    bottom->setObjectName(QStringLiteral("PanelBottom"));
    bottom->setFixedHeight(26);
    // Placed by layOutStrip, to the left of the operator edit.
    label(QStringLiteral("LabelZdr"), QStringLiteral("制单人:"), bottom);
    m_edtzdr = readOnlyEdit(QStringLiteral("edtzdr"), bottom, 100);
    // Filtered only for its Resize, which lines up the operator field on the right.
    bottom->installEventFilter(this);
    parent->layout()->addWidget(bottom);
}

void TFrmGBackSetInput::buildProgressPanel()
{
    // A child of the form, not of PanelMain, so that it takes input while
    // PanelMain is disabled.
    m_pnlInfo = new QFrame(this);
    m_pnlInfo->setObjectName(QStringLiteral("pnlInfo"));
    m_pnlInfo->setFrameShape(QFrame::Box);
    m_pnlInfo->setAutoFillBackground(true);
    // Fixed size; showProgressPanel centres it on PanelMain each time it opens.
    m_pnlInfo->resize(369, 261);
    auto *layout = new QVBoxLayout(m_pnlInfo);
    layout->setContentsMargins(4, 4, 4, 4);
    m_pnltitle = new QLabel(m_pnlInfo);
    m_pnltitle->setObjectName(QStringLiteral("pnltitle"));
    m_pnltitle->setStyleSheet(QStringLiteral("background: rgb(0, 128, 0); color: white; padding: 2px;"));
    m_listInfo = new QPlainTextEdit(m_pnlInfo);
    m_listInfo->setObjectName(QStringLiteral("listInfo"));
    m_listInfo->setReadOnly(true);
    m_gauge = new QProgressBar(m_pnlInfo);
    m_gauge->setObjectName(QStringLiteral("Gauge"));
    m_gauge->setRange(0, 100);
    m_btnOk = new QPushButton(QStringLiteral("确  定"), m_pnlInfo);
    m_btnOk->setObjectName(QStringLiteral("btnOk"));
    // OK hides the panel and may start a new bill.
    connect(m_btnOk, &QPushButton::clicked, this, &TFrmGBackSetInput::btnOkClick);
    layout->addWidget(m_pnltitle);
    layout->addWidget(m_listInfo, 1);
    layout->addWidget(m_gauge);
    layout->addWidget(m_btnOk, 0, Qt::AlignHCenter);
    m_pnlInfo->hide();

    // The conflict panel hands control back either to editing or to runSave, which hides it first.
    m_conflictPanel = new ConflictPanel(this);
    connect(m_conflictPanel, &ConflictPanel::backToEditing, this, &TFrmGBackSetInput::backToEditing);
    connect(m_conflictPanel, &ConflictPanel::saveAnyway, this, &TFrmGBackSetInput::runSave);
}

void TFrmGBackSetInput::loadSession()
{
    const ModuleSession &module = moduleSession();
    m_quern = std::make_unique<TQuernClass>(module.service.service(), module.ownerWindow());
    // The operator code is set before LoadSession; the bill session is then built from m_session's
    // fields.
    m_session.OperatorCode = module.operatorCode;
    if (const SessionOutcome load = m_quern->LoadSession(LoadEntrySession, m_session); !load.loaded()) {
        showError(load.message);
        m_createFailed = true;
    } else {
        // Column layouts are loaded only after a successful session load.
        for (int p = 0; p < kKindCount; ++p)
            m_pages[p]->grid->LoadColumnLayout(module.ui.store(), QString::fromLatin1(kIniFileName),
                                               QLatin1String(kLayoutSections[p]), QString());
    }
    const EntryBillSession billSession{m_session.CurrentYearMonth, m_session.CurrentDate, m_session.OperatorCode,
                                       m_session.OperatorName, m_session.dwlx};
    // The bill is built even after a failed load, so every later call finds m_bill and each grid
    // gets a model before the form closes.
    m_bill = std::make_unique<EntryBill>(m_quern->DataService(), billSession, *m_feedback);
    for (int p = 0; p < kKindCount; ++p)
        showPageRows(p);
    if (m_createFailed)
        closeWhenShown();
}

void TFrmGBackSetInput::showEvent(QShowEvent *event)
{
    TFrmBase::showEvent(event);
    // A form that failed to start closes at once; it needs no new bill.
    if (!m_resetDone && !m_createFailed) {
        // Set first, so only the first show starts a bill; later shows keep the current one.
        m_resetDone = true;
        ResetBill();
    }
}

QWidget *TFrmGBackSetInput::initialFocus() const
{
    // Focus starts in the centre code edit of the non-returnable page.
    return m_pages[KindNonReturnable] ? m_pages[KindNonReturnable]->codeEdit : nullptr;
}

int TFrmGBackSetInput::ActivePage() const
{
    // The tab index, which is also the page index.
    return m_pageControl->currentIndex();
}

void TFrmGBackSetInput::SetActivePage(int page)
{
    m_pageControl->setCurrentIndex(page);
}

TAdvColumnGrid *TFrmGBackSetInput::PageGrid(int page) const
{
    return m_pages[page]->grid;
}

EntryPage &TFrmGBackSetInput::Page(int page) const
{
    // Valid only once loadSession has made m_bill.
    return m_bill->page(page);
}

QLineEdit *TFrmGBackSetInput::CodeEdit(int page) const
{
    return m_pages[page]->codeEdit;
}

QWidget *TFrmGBackSetInput::messageOwner()
{
    QWidget *owner = moduleSession().ownerWindow();
    // Message boxes belong to the module's owner window when there is one, and to the form
    // otherwise.
    return owner ? owner : this;
}

void TFrmGBackSetInput::showError(const QString &text)
{
    ShowMessageBox(messageOwner(), QMessageBox::Critical, QStringLiteral("错误"), text);
}

void TFrmGBackSetInput::showWarning(const QString &text)
{
    ShowMessageBox(messageOwner(), QMessageBox::Warning, QStringLiteral("警告"), text);
}

void TFrmGBackSetInput::ResetBill()
{
    // The page controls of the pages the bill clears, the return-date page first.
    for (int p = KindReturnDate; p >= KindNonReturnable; --p)
        if (m_bill->resetPending(p))
            ResetPage(p);
    // Clears the header lookup's last choice, so a later lookup starts empty.
    m_headerChoice = DepartmentChoice();
    m_edtRzrq->clear();
    m_edtMonth->clear();
    m_edtdjh->clear();
    QString error;
    // If a new bill cannot be started, the header edits stay empty and the page and focus stay as
    // they were.
    if (!m_bill->startNewBill(&error)) {
        showError(error);
        return;
    }
    m_edtRzrq->setText(m_bill->billDateText());
    m_edtMonth->setText(m_bill->billMonthText());
    // A bill with no number leaves the edit empty.
    m_edtdjh->setText(m_bill->billNumber().value_or(QString()));
    m_edtzdr->setText(m_session.OperatorName);
    SetActivePage(KindNonReturnable);
    if (m_pages[KindNonReturnable]->codeEdit->isVisible())
        m_pages[KindNonReturnable]->codeEdit->setFocus();
    // Cleared so that a later mouse release on the tab bar does not move the focus into a page.
    m_tabSwitched = false;
}

void TFrmGBackSetInput::ResetPage(int p)
{
    // Clears the page's centre edits and moves the grid's focus cell; the rows themselves are left
    // to the bill.
    PageControls &controls = *m_pages[p];
    controls.codeEdit->clear();
    controls.nameEdit->clear();
    controls.grid->FocusCell(0, 1);
}

void TFrmGBackSetInput::PageControlTabChanged()
{
    updateDeleteToggle();
    // Lets the next mouse release on the tab bar move the focus into the new page.
    m_tabSwitched = true;
}

void TFrmGBackSetInput::updateDeleteToggle()
{
    const PageControls &controls = *m_pages[ActivePage()];
    // The toggle shows whether the current row of the active page is marked for deletion.
    m_toolButton2->setChecked(Page(ActivePage()).isMarkedForDeletion(controls.grid->Row()));
}

void TFrmGBackSetInput::refreshHeader(int p)
{
    PageControls &controls = *m_pages[p];
    // The edits always show the centre held by the bill, so any text typed without a lookup is
    // replaced when the edit gains or loses focus.
    controls.codeEdit->setText(Page(p).dcCode);
    controls.nameEdit->setText(Page(p).dcName);
}

void TFrmGBackSetInput::headerLookup(int p, QLineEdit *edit, int kind)
{
    if (!m_quern)
        return;
    PageControls &controls = *m_pages[p];
    try {
        // When the bill refuses to change the page's centre, the user gets its reason and the
        // focus moves to the grid.
        if (QString refusal; !m_bill->canChangeCentre(p, &refusal)) {
            showWarning(refusal);
            controls.grid->setFocus();
            return;
        }
        m_headerChoice = DepartmentChoice();
        // The edit's position in the coordinates of the panel's parent: it is mapped into the
        // panel, then shifted by the panel's own position. The list opens at the edit's
        // lower-right corner.
        const QPoint at = edit->mapTo(controls.panel, QPoint(0, 0)) + controls.panel->pos();
        m_quern->LookupDepartment(kind, controls.panel, at.x() + edit->width(), at.y() + edit->height(), Qt::white,
                                  m_headerChoice, edit->text().trimmed(), edit, edit, QStringLiteral("0"));
        // Blocks until the user has chosen or cancelled.
        WaitForLookup(*m_quern);
        // An empty code means nothing was chosen, and the bill's centre stays as it was.
        if (!m_headerChoice.bmbm.isEmpty()) {
            m_bill->setCentre(p, m_headerChoice.bmbm, m_headerChoice.bmmc);
            refreshHeader(p);
            controls.grid->setFocus();
        }
    } catch (const std::exception &e) {
        // The page stays as it was; the user learns why the lookup stopped.
        showError(QString::fromUtf8(e.what()));
    }
}

// Returning false leaves the key to the grid's usual handling; returning true uses it up.
bool TFrmGBackSetInput::gridKeyDown(int p, int key, Qt::KeyboardModifiers modifiers)
{
    Q_UNUSED(modifiers);
    TAdvColumnGrid *grid = m_pages[p]->grid;
    EntryPage &page = Page(p);
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        // After Left or Right, the next Enter only ends this cursor walk and does not start a
        // lookup.
        grid->SetCursorWalkEditor(true);
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // This Enter ends a cursor walk begun with Left or Right.
        if (grid->CursorWalkEditor()) {
            grid->SetCursorWalkEditor(false);
            return false;
        }
        // Outside a lookup column, Enter keeps the grid's advance behaviour.
        if (!page.isLookupColumn(grid->Col()))
            return false;
        grid->HideInplaceEdit(); // the typed text is the search text
        // Lives only for this Enter, while the page's lookup runs and waits.
        GridLookups lookups(this, *m_pages[p]);
        return page.handleEnter(grid->Col(), lookups);
    }
    case Qt::Key_Down:
        // Closes the editor before the page rules decide what Down does.
        grid->HideInplaceEdit();
        return page.handleDown();
    default:
        // Any other key ends the cursor walk, so the next Enter may look up again.
        grid->SetCursorWalkEditor(false);
        return false;
    }
}

bool TFrmGBackSetInput::lookupShowing() const
{
    return m_quern && m_quern->IsListShowing();
}

bool TFrmGBackSetInput::formKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Shortcuts do nothing before the service and bill exist, or while a lookup list or panel is
    // showing, so the key reaches its control.
    if (!m_quern || !m_bill || lookupShowing() || panelShowing())
        return false;
    const bool ctrl = modifiers & Qt::ControlModifier;
    if (ctrl && key == Qt::Key_S) {
        btnSaveBillClick();
        return true;
    }
    if (ctrl && key == Qt::Key_D) {
        btnDeleteClick();
        return true;
    }
    if (key == Qt::Key_Escape) {
        btnExitClick();
        return true;
    }
    if (key == Qt::Key_F3) {
        btnYyClick();
        return true;
    }
    return false;
}

int TFrmGBackSetInput::pageOfObject(QObject *object) const
{
    // Maps a watched edit, grid or grid viewport to its page, or to -1 for any other object.
    for (int p = 0; p < kKindCount; ++p)
        if (m_pages[p]
            && (object == m_pages[p]->codeEdit || object == m_pages[p]->nameEdit || object == m_pages[p]->grid
                || object == m_pages[p]->grid->viewport()))
            return p;
    return -1;
}

bool TFrmGBackSetInput::guardGridEntry()
{
    // Returns true only when the active page has a centre. Before the bill exists, or after a
    // failed start, it returns false without a message.
    if (!m_bill || m_createFailed)
        return false;
    const int active = ActivePage();
    if (m_bill->hasCentre(active))
        return true;
    // One message however the grid got the focus: the focus returning to the
    // grid while the message shows does not ask again.
    if (m_centreGuardShowing)
        return false;
    // The flag stays set while the modal message shows and the focus moves to the code edit, then
    // clears.
    m_centreGuardShowing = true;
    showError(EntryFeedback::CentreRequiredMessage());
    m_pages[active]->codeEdit->setFocus();
    m_centreGuardShowing = false;
    return false;
}

bool TFrmGBackSetInput::eventFilter(QObject *watched, QEvent *event)
{
    // The panel check runs before anything else, so no shortcut, lookup or guard fires while a
    // panel shows.
    if (panelShowing() && keepInputInPanel(watched, event))
        return true;
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (formKey(key->key(), key->modifiers()))
            return true;
    }
    const int p = pageOfObject(watched);
    if (p >= 0 && (watched == m_pages[p]->codeEdit || watched == m_pages[p]->nameEdit)) {
        auto *edit = static_cast<QLineEdit *>(watched);
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            refreshHeader(p);
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // The code edit and the name edit pass different lookup kinds; Enter is used up
                // either way.
                headerLookup(p, edit, edit == m_pages[p]->codeEdit ? 4 : 5);
                return true;
            }
        }
    } else if (p >= 0 && watched == m_pages[p]->grid && event->type() == QEvent::FocusIn) {
        // Focus reaching a grid whose page has no centre brings up the guard's message once.
        guardGridEntry();
    } else if (p >= 0 && event->type() == QEvent::MouseButtonPress) {
        // A click on the grid of a page without a centre goes no further; the
        // focus it gave the grid has already told the user.
        if (m_bill && !m_bill->hasCentre(ActivePage()))
            return m_pages[p]->grid->hasFocus() ? !guardGridEntry() : true;
    } else if (watched == m_pageControl && event->type() == QEvent::MouseButtonRelease && m_tabSwitched) {
        // The tab has changed by now: the new page's code edit (or its grid
        // once it has rows) takes what the user types next.
        m_tabSwitched = false;
        const PageControls &controls = *m_pages[ActivePage()];
        if (Page(ActivePage()).records().isEmpty())
            controls.codeEdit->setFocus();
        else
            controls.grid->setFocus();
    } else if (p >= 0 && watched == m_pages[p]->grid->viewport() && event->type() == QEvent::Resize) {
        // Re-fits the page's rows to the viewport's new height.
        fitPageRows(p);
    } else if (event->type() == QEvent::Resize) {
        // Any other resize goes to layOutStrip, which acts only on the two strips, found by object
        // name.
        layOutStrip(static_cast<QWidget *>(watched));
    }
    // Events the filter does not use up go on to the base form.
    return TFrmBase::eventFilter(watched, event);
}

bool TFrmGBackSetInput::keepInputInPanel(QObject *watched, QEvent *event)
{
    // While a panel shows, the rest of the form takes no input and the focus
    // stays on the panel's button.
    QWidget *panel = panelShowing();
    auto *widget = qobject_cast<QWidget *>(watched);
    // Widgets inside the showing panel keep their input.
    if (!widget || panel->isAncestorOf(widget))
        return false;
    switch (event->type()) {
    case QEvent::FocusIn:
        (panel == m_conflictPanel ? m_conflictPanel->backButton() : m_btnOk)->setFocus();
        return false;
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return true;
    default:
        return false;
    }
}

void TFrmGBackSetInput::layOutStrip(QWidget *strip)
{
    if (strip->objectName() == QLatin1String("pnlLeft")) {
        // Bill number 5 pixels from the right edge, the month and its label to its left.
        m_edtdjh->move(strip->width() - 5 - m_edtdjh->width(), 2);
        m_edtMonth->move(m_edtdjh->x() - m_edtMonth->width(), 2);
        QWidget *labelDjh = strip->findChild<QWidget *>(QStringLiteral("LabelDjh"));
        labelDjh->adjustSize();
        labelDjh->move(m_edtMonth->x() - labelDjh->width(), 5);
    } else if (strip->objectName() == QLatin1String("PanelBottom")) {
        // The operator edit sits 5 pixels from the right edge, with its label just to its left.
        m_edtzdr->move(strip->width() - 5 - m_edtzdr->width(), 2);
        QWidget *labelZdr = strip->findChild<QWidget *>(QStringLiteral("LabelZdr"));
        labelZdr->adjustSize();
        labelZdr->move(m_edtzdr->x() - labelZdr->width(), 5);
    }
}

void TFrmGBackSetInput::btnDeleteClick()
{
    Page(ActivePage()).deleteCurrentRow();
    // The row under the cursor may change after a deletion, so the toggle is read again.
    updateDeleteToggle();
}

void TFrmGBackSetInput::ToolButton2Click()
{
    // toggleDelete returns the row's new mark, which the button then shows.
    m_toolButton2->setChecked(Page(ActivePage()).toggleDelete());
}

void TFrmGBackSetInput::btnYyClick()
{
    // Opens the field chooser for the active page's grid only.
    ShowChooseFields(m_pages[ActivePage()]->grid, moduleSession().ui.store());
}

void TFrmGBackSetInput::btnhandClick()
{
    TRopWin help(this);
    help.Lines = EntryHelpLines();
    help.Font = ModuleFont(12);
    // Shows the entry help lines in the module's 12-size font.
    help.ShowPopup();
}

void TFrmGBackSetInput::BtnOperatorClick()
{
    // Only the returnable page has this command, and only once it has a centre; the dialog is
    // modal.
    if (ActivePage() != KindReturnable)
        return;
    if (!m_bill->hasCentre(KindReturnable)) {
        showError(QStringLiteral("没有输入配送中心信息！"));
        return;
    }
    TFrmOperator dialog(moduleSession(), this, QStringLiteral("1"));
    dialog.exec();
}

void TFrmGBackSetInput::btnloadClick()
{
    // Loading by supplier works only on the non-returnable page with a centre, and only after a
    // supplier list is entered.
    if (ActivePage() != KindNonReturnable) {
        showError(QStringLiteral("只有非退货商品可以按供应商调入!"));
        return;
    }
    if (!m_bill->hasCentre(KindNonReturnable)) {
        showError(QStringLiteral("没有输入配送中心信息！"));
        return;
    }
    QString list;
    if (!FlatInputBox(moduleSession().ui, QStringLiteral("输入"), QStringLiteral("请输入供应商编码:"), QString(), list)
        || list.trimmed().isEmpty())
        return;
    // A list that gives no condition, or a statement the service refuses,
    // leaves the page as it was, without a message.
    const DbDialect dialect = m_quern ? m_quern->Dialect() : DbDialect::fromName(m_session.DatabaseType);
    // The wait cursor lasts while the goods are loaded.
    const WaitCursor wait;
    LoadGoodsBySupplier(Page(KindNonReturnable), moduleSession().service, dialect, list.trimmed());
}

void TFrmGBackSetInput::btnExitClick()
{
    // Rows typed but not saved are not dropped without a word.
    if (m_bill && m_bill->hasUnsavedRows()
        && ShowMessageBox(messageOwner(), QMessageBox::Question, QStringLiteral("提示"),
                          QStringLiteral("有未保存的数据，确定退出吗？"), QMessageBox::Yes | QMessageBox::No)
               != QMessageBox::Yes)
        return;
    // Closing runs FormClose, which saves the column layouts.
    close();
}

void TFrmGBackSetInput::showProgressPanel(const QString &title)
{
    QWidget *main = PanelMain();
    m_listInfo->clear();
    m_pnltitle->setText(title);
    // Centres the panel on PanelMain: a 1000 x 700 main panel and a 369 x 261 panel put it at
    // (315, 219).
    m_pnlInfo->move((main->width() - m_pnlInfo->width()) / 2, (main->height() - m_pnlInfo->height()) / 2);
    m_pnlInfo->show();
    m_pnlInfo->raise();
    // PanelMain is disabled while the work runs; the panel is a child of the form and stays
    // usable.
    main->setEnabled(false);
}

void TFrmGBackSetInput::settleProgressPanel()
{
    // The form stays usable behind the panel only through 确  定, which takes
    // Enter; the panel keeps the focus until it is pressed.
    PanelMain()->setEnabled(true);
    m_btnOk->setDefault(true);
    m_btnOk->setFocus();
}

QWidget *TFrmGBackSetInput::panelShowing() const
{
    if (m_conflictPanel && m_conflictPanel->isVisible())
        return m_conflictPanel;
    if (m_pnlInfo && m_pnlInfo->isVisible())
        return m_pnlInfo;
    return nullptr;
}

std::array<const EntryPage *, 3> TFrmGBackSetInput::pagesToCheck()
{
    // The rows being edited take their typed dates first, as the save run
    // does; a row the save will refuse leaves its page out of the check.
    std::array<const EntryPage *, 3> pages{};
    // Quiet for this pass only; each entry is null unless its page committed its current row.
    m_feedback->quiet = true;
    for (int p = 0; p < kKindCount; ++p)
        if (Page(p).commitCurrentRow())
            pages[std::size_t(p)] = &Page(p);
    m_feedback->quiet = false;
    return pages;
}

void TFrmGBackSetInput::btnSaveBillClick()
{
    const std::array<const EntryPage *, 3> pages = pagesToCheck();
    QWidget *main = PanelMain();
    // A setting entered twice cannot be stored (one live row per key): the
    // bill goes back to the user before anything is sent.
    if (const QStringList duplicates = BillConflicts::FindDuplicates(pages); !duplicates.isEmpty()) {
        main->setEnabled(false);
        m_conflictPanel->showDuplicates(duplicates, main->geometry());
        return;
    }
    // The wait cursor covers only the conflict query against the service.
    const QStringList conflicts = [&] {
        const WaitCursor wait;
        return BillConflicts::Find(moduleSession().service, pages);
    }();
    // With no conflicts the save runs at once; otherwise the user chooses in the conflict panel.
    if (conflicts.isEmpty()) {
        runSave();
        return;
    }
    main->setEnabled(false);
    m_conflictPanel->showConflicts(conflicts, main->geometry());
}

void TFrmGBackSetInput::backToEditing()
{
    m_conflictPanel->hide();
    QWidget *main = PanelMain();
    main->setEnabled(true);
    // The focus goes back to the active page's grid.
    PageGrid(ActivePage())->setFocus();
}

void TFrmGBackSetInput::runSave()
{
    // runSave is also reached from the conflict panel's save-anyway signal, so the panel is hidden
    // and the form enabled first.
    if (m_conflictPanel->isVisible()) {
        m_conflictPanel->hide();
        PanelMain()->setEnabled(true);
    }
    // Set before the save, so that OK on the panel starts a new bill even when the save threw.
    m_newBillPending = true;
    showProgressPanel(QStringLiteral("保存提示"));
    PanelProgress progress(this);
    try {
        m_bill->save(progress);
    } catch (const std::exception &e) {
        // The log stays as far as it got; the user learns why it stopped.
        showError(QString::fromUtf8(e.what()));
    }
    // Runs whether the save finished or threw, so the user can always close the panel.
    settleProgressPanel();
}

QString TFrmGBackSetInput::ExcelPath() const
{
    // The home folder is used when no path has been stored.
    return moduleSession().ui.store().read(QString::fromLatin1(kIniFileName), QStringLiteral("GBackSetInput"),
                                           QStringLiteral("ExcelPath"), QDir::homePath());
}

void TFrmGBackSetInput::btnpathClick()
{
    // Loops only when making the folder fails; every other outcome returns.
    for (;;) {
        QString folder = ExcelPath();
        if (!FlatInputQuery(moduleSession().ui, QStringLiteral("设置"), QStringLiteral("Excel存放的路径:"), folder))
            return;
        folder = folder.trimmed();
        if (folder.isEmpty()) {
            showError(QStringLiteral("没有输入Excel的存放路径！"));
            return;
        }
        // A path that does not exist may be created, with its parents, once the user agrees.
        if (!QFileInfo(folder).isDir()) {
            if (ShowMessageBox(messageOwner(), QMessageBox::Critical, QStringLiteral("提示"),
                               QStringLiteral("设置的路径不存在，是否创建？"), QMessageBox::Ok | QMessageBox::Cancel)
                != QMessageBox::Ok)
                return;
            if (!QDir().mkpath(folder)) {
                showError(QStringLiteral("路径设置错误，请重新设置！"));
                continue;
            }
        }
        try {
            // Stored whole, so that the chooser finds it from any working folder.
            moduleSession().ui.settings->write(QString::fromLatin1(kIniFileName), QStringLiteral("GBackSetInput"),
                                               QStringLiteral("ExcelPath"), QFileInfo(folder).absoluteFilePath());
        } catch (const std::exception &e) {
            showError(QString::fromUtf8(e.what()));
        }
        return;
    }
}

QString TFrmGBackSetInput::chooseWorkbook(const QString &folder)
{
    // A chooser function set on the form takes the place of the file dialog. An empty path means
    // no file was chosen.
    if (m_workbookChooser)
        return m_workbookChooser(folder);
    return QFileDialog::getOpenFileName(messageOwner(), QStringLiteral("打开"), folder, WorkbookFileFilter());
}

void TFrmGBackSetInput::btnImportClick()
{
    // Cleared so that OK after an import keeps the imported rows instead of starting a new bill.
    m_newBillPending = false;
    const int page = ActivePage();
    const QString folder = ExcelPath();
    // The active page needs a centre before a workbook is chosen.
    if (!m_bill->hasCentre(page)) {
        showError(QStringLiteral("没有输入配送中心信息！"));
        return;
    }
    const QString path = chooseWorkbook(folder);
    if (path.isEmpty())
        return;
    showProgressPanel(QStringLiteral("导入提示"));
    PanelProgress progress(this);
    {
        const WaitCursor wait;
        try {
            // Imports into the active page and logs to the panel as it goes.
            WorkbookImport(Page(page), progress).run(path);
        } catch (const std::exception &e) {
            // An import that stops shows its reason in the log, not in a message box.
            m_listInfo->appendPlainText(QStringLiteral("      ") + QString::fromUtf8(e.what()));
        }
    }
    settleProgressPanel();
}

void TFrmGBackSetInput::btnOkClick()
{
    // The form is enabled again before the panel hides, so focus can return to it.
    PanelMain()->setEnabled(true);
    m_pnlInfo->hide();
    // Only a save leaves this set, so only a save is followed by a new bill.
    if (m_newBillPending) {
        ResetBill();
        m_newBillPending = false;
    }
}

void TFrmGBackSetInput::FormClose()
{
    // The lookup service is released first. Each page's layout is then saved, and a failure only
    // warns so that the close still goes on.
    m_quern.reset();
    try {
        for (int p = 0; p < kKindCount; ++p)
            m_pages[p]->grid->SaveColumnLayout(*moduleSession().ui.settings, QString::fromLatin1(kIniFileName),
                                               QLatin1String(kLayoutSections[p]), QString());
    } catch (const std::exception &e) {
        showWarning(QStringLiteral("保存列设置失败: %1").arg(QString::fromUtf8(e.what())));
    }
    TFrmBase::FormClose();
}
