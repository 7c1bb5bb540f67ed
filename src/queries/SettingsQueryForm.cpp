/*
 * Shared base of the bill search and the settings browser. The constructor lays out the tool bar,
 * the panel, a hidden condition pane and the grid. The derived forms call startUp, which fills the
 * panel, loads the session and applies the first kind. A search goes btnSearchClick, then the
 * form's prepareSearch, then runQuery, loadResult and refresh. Changing kind swaps the grid's
 * fields and columns and keeps each kind's column layout in its own ini section. A mouse press on
 * a kind button arms m_kindPressed so that only the click applies the kind, while a keyboard
 * change is applied through kindToggled.
 */
#include "queries/SettingsQueryForm.h"

#include "queries/ReportPageSettings.h"

#include "queries/ReportRunner.h"

#include "common/global.h"
#include "dataservice/FilterError.h"
#include "lookup/UnitQuernClass.h"
#include "ui/AdvDBEh.h"
#include "ui/ErrorBox.h"
#include "ui/FlatControls.h"
#include "ui/MessageBoxes.h"
#include "ui/QueryGridHeader.h"
#include "ui/Troppop.h"
#include "ui/UnitHint.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

using namespace SettingsQuery;

namespace {

const QColor kBackground(251, 254, 222); // 14614267
const QColor kOddRows(196, 196, 255);     // 16762052
const QColor kEvenRows(221, 221, 255);    // 16768477
const QColor kFooterYellow(255, 255, 0);
constexpr int kMemoHeight = 86;

// setAutoFillBackground makes the widget paint the colour set here. Without it a frame can show
// its parent's background instead.
void setBackground(QWidget *widget, const QColor &colour, QPalette::ColorRole role = QPalette::Window)
{
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// Lines of the 助手 popup, one per row; the empty string leaves a blank row under the heading.
QStringList helpLines()
{
    return {QStringLiteral("快捷键："),          QString(),
            QStringLiteral("    重  查: F2"),   QStringLiteral("    选  项: F3"),
            QStringLiteral("    条  件: Ctrl+S(显示查询条件)"), QStringLiteral("    预  览: Ctrl+V"),
            QStringLiteral("    打  印: Ctrl+P"), QStringLiteral("    退  出: ESC")};
}

} // namespace

// Only the shared parts are built here. The panel's controls are added by startUp, because
// buildPanel is pure virtual and cannot reach the derived form while this constructor runs.
SettingsQueryForm::SettingsQueryForm(const ModuleSession &session, QWidget *owner, const QString &caption,
                                     Form form, int panelHeight)
    : TFrmBase(session, owner, caption), m_form(form)
{
    QWidget *main = PanelMain();
    auto *layout = new QVBoxLayout(main);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildToolbar(main);

    m_panelYM = new QFrame(main);
    m_panelYM->setObjectName(QStringLiteral("PanelYM"));
    m_panelYM->setFixedHeight(panelHeight);
    setBackground(m_panelYM, kBackground);
    layout->addWidget(m_panelYM);

    m_memoCondition = new QPlainTextEdit(main);
    m_memoCondition->setObjectName(QStringLiteral("MemoCondition"));
    m_memoCondition->setReadOnly(true);
    m_memoCondition->setFixedHeight(kMemoHeight);
    m_memoCondition->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setBackground(m_memoCondition, kBackground, QPalette::Base);
    // The pane stays hidden until 条件 (or F4) toggles it.
    m_memoCondition->hide();
    layout->addWidget(m_memoCondition);

    buildGrid(main);
}

SettingsQueryForm::~SettingsQueryForm() = default;

void SettingsQueryForm::startUp()
{
    // The panel is built before watchFormKeys, so its controls get the key filter too.
    buildPanel(m_panelYM, buildKindRow(m_panelYM));
    watchFormKeys();

    const ModuleSession &module = moduleSession();
    m_quern = std::make_unique<TQuernClass>(module.service.service(), module.ownerWindow());
    m_session.OperatorCode = module.operatorCode;
    if (const SessionOutcome load = m_quern->LoadSession(sessionLoader(), m_session); !load.loaded()) {
        showError(load.message);
        m_createFailed = true;
    }
    // After a failed load no kind is applied: m_appliedKind stays -1, the grid has no columns, and
    // btnSearchClick refuses to run.
    if (m_createFailed) {
        closeWhenShown();
        return;
    }
    // Checking the button emits toggled, but kindToggled ignores it while m_appliedKind is -1. The
    // explicit applyKind below does the first apply.
    m_kindButtons[KindNonReturnable]->setChecked(true);
    applyKind(KindNonReturnable);
}

void SettingsQueryForm::buildToolbar(QWidget *parent)
{
    m_toolbar = new QToolBar(parent);
    m_toolbar->setObjectName(QStringLiteral("tlbInCounterSearch"));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolbar->setIconSize(QSize(16, 16));
    m_toolbar->setFixedHeight(35 + 14);
    // Each entry names the button, its caption, its shortcut hint, its icon and its handler.
    // separatorBefore puts a gap before 预览 and before 助手.
    const struct {
        const char *name;
        const char *caption;
        const char *hint;
        QStyle::StandardPixmap icon;
        void (SettingsQueryForm::*slot)();
        bool separatorBefore;
    } buttons[] = {
        {"btnSearch", "重  查", "F2", QStyle::SP_BrowserReload, &SettingsQueryForm::btnSearchClick, false},
        {"ButFilter", "过  滤", "", QStyle::SP_FileDialogContentsView, &SettingsQueryForm::ButFilterClick, false},
        {"btnChoose", "选  项", "F3", QStyle::SP_FileDialogDetailedView, &SettingsQueryForm::btnChooseClick, false},
        {"btnShow", "条  件", "", QStyle::SP_FileDialogInfoView, &SettingsQueryForm::btnShowClick, false},
        {"btnPreview", "预  览", "Ctrl+V", QStyle::SP_FileDialogListView, &SettingsQueryForm::btnPreviewClick, true},
        {"btnPrint", "打  印", "Ctrl+P", QStyle::SP_DialogSaveButton, &SettingsQueryForm::btnPrintClick, false},
        {"btnHand", "助  手", "", QStyle::SP_MessageBoxQuestion, &SettingsQueryForm::btnHandClick, true},
        {"btnExit", "退  出", "", QStyle::SP_DialogCloseButton, &SettingsQueryForm::btnExitClick, false},
    };
    for (const auto &b : buttons) {
        if (b.separatorBefore)
            m_toolbar->addSeparator();
        QToolButton *button = AddToolbarButton(m_toolbar, QLatin1String(b.name), QString::fromUtf8(b.caption),
                                               QString::fromUtf8(b.hint), b.icon);
        connect(button, &QToolButton::clicked, this, b.slot);
    }
    // Checkable, so the button's pressed look can follow the pane's visibility in btnShowClick.
    ToolButton(QStringLiteral("btnShow"))->setCheckable(true);

    // The print menu: the search form opens it from the print button's arrow.
    m_menuDyfs = new QMenu(this);
    m_menuDyfs->setObjectName(QStringLiteral("MenuDyfs"));
    m_mAll = m_menuDyfs->addAction(QStringLiteral("标准打印"));
    m_mAll->setObjectName(QStringLiteral("MAll"));
    m_mAll->setData(1);
    m_mSum = m_menuDyfs->addAction(QStringLiteral("只打合计"));
    m_mSum->setObjectName(QStringLiteral("Msum"));
    m_mSum->setData(2);
    for (QAction *item : {m_mAll, m_mSum})
        item->setCheckable(true);
    // Both forms create the menu, but only the bill search attaches it to 打印. In the browser
    // m_mSum is never ticked, so TotalsOnly stays false there. Each item ticks itself, unticks the
    // other and prints at once.
    if (m_form == Form::BillSearch) {
        QToolButton *print = ToolButton(QStringLiteral("btnPrint"));
        print->setMenu(m_menuDyfs);
        print->setPopupMode(QToolButton::MenuButtonPopup);
        connect(m_mAll, &QAction::triggered, this, [this] {
            m_mAll->setChecked(true);
            m_mSum->setChecked(false);
            btnPrintClick();
        });
        connect(m_mSum, &QAction::triggered, this, [this] {
            m_mSum->setChecked(true);
            m_mAll->setChecked(false);
            btnPrintClick();
        });
    }
    parent->layout()->addWidget(m_toolbar);
}

QWidget *SettingsQueryForm::buildKindRow(QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(QStringLiteral("退货类别:"), row);
    label->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(label);
    const char *const names[] = {"RdFthsp", "Rdthsp", "Rdthrq"};
    for (int kind = 0; kind < kKindCount; ++kind) {
        auto *button = new QRadioButton(KindCaption(kind), row);
        button->setObjectName(QLatin1String(names[kind]));
        // The filter sees mouse presses and releases on the button for the m_kindPressed handshake
        // in eventFilter.
        button->installEventFilter(this);
        connect(button, &QRadioButton::toggled, this, [this, kind](bool checked) { kindToggled(kind, checked); });
        connect(button, &QRadioButton::clicked, this, [this] {
            // A mouse release applies the kind then selected.
            if (m_kindPressed) {
                m_kindPressed = false;
                applyKind(SelectedKind());
            }
        });
        m_kindButtons[std::size_t(kind)] = button;
        layout->addWidget(button);
    }
    layout->addStretch();
    return row;
}

void SettingsQueryForm::buildGrid(QWidget *parent)
{
    // The grid shows m_data, so loadResult and applyKind change what the grid displays through
    // that data set.
    m_grid = new TAdvDBGridEh(moduleSession().ui, parent);
    m_grid->setObjectName(QStringLiteral("dgdView"));
    m_grid->SetDataSet(&m_data);
    m_grid->SetAutoSorted(true);
    m_grid->SetShowSumCount(true);
    m_grid->SetRowColors(kOddRows, kEvenRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setBackground(m_grid->viewport(), kBackground);

    // Green fixed cells with white titles, a yellow footer.
    m_grid->SetModuleTitleLook(kFooterYellow);
    parent->layout()->addWidget(m_grid);
}

void SettingsQueryForm::watchFormKeys()
{
    // The form sees every key before its controls.
    for (QWidget *w : PanelMain()->findChildren<QWidget *>())
        w->installEventFilter(this);
}

QToolButton *SettingsQueryForm::ToolButton(const QString &name) const
{
    return m_toolbar->findChild<QToolButton *>(name);
}

int SettingsQueryForm::SelectedKind() const
{
    for (int kind = 0; kind < kKindCount; ++kind)
        if (m_kindButtons[std::size_t(kind)]->isChecked())
            return kind;
    return KindNonReturnable;
}

// Order matters here. The filter is cleared before the fields change because it refers to the old
// fields. Conditions naming missing fields are dropped before the filter is applied again. The
// kind's saved layout is loaded last, over the fresh columns.
void SettingsQueryForm::applyKind(int kind)
{
    m_title = SettingsQuery::Title(m_form, kind);
    const QList<ResultField> fields = Fields(m_form, kind);
    // Rows of the previous kind no longer match the fields, so preview, print and filter refuse
    // until the next search.
    m_loaded = false;
    m_grid->ClearColumns();
    // The filter goes with the old fields; the kept conditions set it again
    // for the new ones below.
    m_data.setFiltered(false);
    m_data.setFilterText(QString());
    m_data.defineFields(FieldDefs(fields));
    // Every field keeps its label in the builder and the filter, 单内序号
    // (which has no column) too: the list the command line takes as well.
    m_grid->SetConditionFields(ConditionFieldsOf(fields));
    for (const ResultField &field : fields) {
        if (field.hasColumn)
            m_grid->AddColumn(field.def.name, field.label, field.width)->SetTitleButton(m_form == Form::Browser);
    }
    m_grid->DataSetChanged();
    // Kept conditions never name a field the new kind lacks.
    m_grid->DropConditionsOnMissingFields();
    m_grid->ApplyFilterConditions();
    m_grid->LoadGridLayout(QString::fromLatin1(kIniFileName), LayoutSection(kind), QString());
    m_appliedKind = kind;
}

void SettingsQueryForm::kindToggled(int kind, bool checked)
{
    // A kind chosen with the keyboard is applied as a mouse release would,
    // after the layout of the kind left is saved.
    if (!checked || m_kindPressed || m_appliedKind < 0 || kind == m_appliedKind)
        return;
    saveLayout(m_appliedKind);
    applyKind(kind);
}

void SettingsQueryForm::saveLayout(int kind)
{
    try {
        m_grid->SaveGridLayout(QString::fromLatin1(kIniFileName), LayoutSection(kind), QString());
    } catch (const std::exception &) {
        // The layout is a convenience; failing to keep it stops nothing.
    }
}

// A column without a field name stops the save, so such a grid never overwrites the kind's stored
// layout.
void SettingsQueryForm::saveLayoutOnClose()
{
    for (int c = 0; c < m_grid->ColumnCount(); ++c)
        if (m_grid->Column(c)->FieldName().isEmpty())
            return;
    if (m_appliedKind >= 0)
        saveLayout(SelectedKind());
}

bool SettingsQueryForm::askQueryCondition(const QString &dialogTitle, QString *condition)
{
    return m_grid->ShowQueryDialog(dialogTitle, QString(), QString(), QString(), *condition);
}

void SettingsQueryForm::btnSearchClick()
{
    if (m_createFailed)
        return;
    QString statement;
    if (!prepareSearch(&statement))
        return;
    runQuery(statement);
}

void SettingsQueryForm::runQuery(const QString &statement)
{
    ClientDataSet result;
    QVariant errors;
    {
        // The wait window lasts for this block. Its callback announces the busy state and repaints
        // before the query blocks.
        TWaitWindowScope wait(this, [this] {
            moduleSession().announceBusy();
            repaint();
        });
        if (!moduleSession().service.QueryData(statement, result, &errors)) {
            // The wait window is closed before the error text is shown, so the message does not
            // sit under it.
            wait.close();
            BuildErrorText(this, errors, QString());
            return;
        }
        loadResult(result);
    }
    // refresh runs after the block ends, once the wait window has gone.
    refresh();
}

void SettingsQueryForm::loadResult(const ClientDataSet &result)
{
    // The kind's fields, sharing the rows the service returned; columns of the
    // statement that have no field are not kept.
    ResultTablePtr rows = result.table();
    // When the result carries no table, one is made from its packet. selectFields then keeps only
    // the columns of the kind's fields.
    if (!rows)
        rows = DataPacket::toTable(result.toPacket());
    try {
        m_data.loadPacket(DataPacket::fromTable(ResultTable::selectFields(rows, m_data.fields())));
    } catch (const FilterError &) {
        // The filter is set again from the kept conditions just below.
    }
    // m_loaded is set even when the filter threw, since the rows themselves were loaded.
    m_loaded = true;
    m_grid->DataSetChanged();
    m_grid->ApplyFilterConditions();
}

void SettingsQueryForm::refresh()
{
    m_grid->UpdateCountFooter();
    m_memoCondition->clear();
    // The grid's condition text, with CRLF turned into LF and the ends trimmed, replaces the
    // pane's text.
    m_memoCondition->setPlainText(m_grid->GetConditionText(conditionPrefix()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed());
}

void SettingsQueryForm::ButFilterClick()
{
    // Filtering needs rows, so it waits for a first search.
    if (!m_loaded)
        return;
    if (m_grid->ShowFilterDialog(QStringLiteral("退货设置单过滤"), QString(), false))
        refresh();
}

void SettingsQueryForm::btnChooseClick()
{
    m_grid->ChooseColumns();
}

void SettingsQueryForm::btnShowClick()
{
    m_memoCondition->setVisible(!m_memoCondition->isVisible());
    // The button's tick copies the pane's new visibility, whether the toggle came from the button
    // or from F4.
    ToolButton(QStringLiteral("btnShow"))->setChecked(m_memoCondition->isVisible());
}

void SettingsQueryForm::btnHandClick()
{
    TRopWin help(this);
    help.Lines = helpLines();
    help.Font = ModuleFont(12);
    help.ShowPopup();
}

void SettingsQueryForm::btnExitClick()
{
    close();
}

bool SettingsQueryForm::TotalsOnly() const
{
    return m_mSum->isChecked();
}

QueryReportParams SettingsQueryForm::reportParams() const
{
    // The report takes the kind actually applied, which decides the page section, and the pane's
    // text as the condition shown.
    QueryReportParams params = QueryReportParams::FromSession(m_session, m_title);
    // 打印日期 and 打印时间 are those of the moment the report is made, not of
    // the form's opening.
    params.readClock(moduleSession().service);
    params.pageSection = ReportPageSection(m_form, m_appliedKind);
    params.conditionPrefix = conditionPrefix();
    params.conditionShown = m_memoCondition->isVisible();
    params.conditionLines = ConditionPaneLines(m_memoCondition->toPlainText());
    return params;
}

void SettingsQueryForm::btnPreviewClick()
{
    if (m_loaded)
        PreviewQueryGrid(this, *m_grid, reportParams());
}

void SettingsQueryForm::btnPrintClick()
{
    // Only the search form's menu can tick 只打合计.
    if (m_loaded)
        PrintQueryGrid(this, *m_grid, reportParams(), TotalsOnly());
}

QWidget *SettingsQueryForm::messageOwner()
{
    // Messages go to the module's owner window when there is one, and otherwise to the form
    // itself.
    QWidget *owner = moduleSession().ownerWindow();
    return owner ? owner : this;
}

void SettingsQueryForm::showError(const QString &text)
{
    ShowMessageBox(messageOwner(), QMessageBox::Critical, QStringLiteral("错误"), text);
}

void SettingsQueryForm::showWarning(const QString &text, const QString &caption)
{
    ShowMessageBox(messageOwner(), QMessageBox::Warning, caption, text);
}

bool SettingsQueryForm::formKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Ctrl+P and Ctrl+V are tested first. Any other key held with Ctrl falls through to the
    // switch, so Ctrl+F2 still searches. A true result means the key was handled.
    if (modifiers & Qt::ControlModifier) {
        if (key == Qt::Key_P) {
            btnPrintClick();
            return true;
        }
        if (key == Qt::Key_V) {
            btnPreviewClick();
            return true;
        }
    }
    switch (key) {
    case Qt::Key_Escape: btnExitClick(); return true;
    case Qt::Key_F2: btnSearchClick(); return true;
    case Qt::Key_F3: btnChooseClick(); return true;
    case Qt::Key_F4: btnShowClick(); return true;
    default: return false;
    }
}

bool SettingsQueryForm::eventFilter(QObject *watched, QEvent *event)
{
    // Because watchFormKeys installs this filter on every control, a handled key never reaches the
    // control that had focus.
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (formKey(key->key(), key->modifiers()))
            return true;
    }
    // Only the kind buttons take part in the press and release handshake below.
    const bool kindButton = std::find(m_kindButtons.begin(), m_kindButtons.end(), watched) != m_kindButtons.end();
    if (kindButton && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // Pressing saves the layout of the kind being left.
        saveLayout(SelectedKind());
        m_kindPressed = true;
    } else if (kindButton && event->type() == QEvent::MouseButtonRelease
               && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // A release outside the button gives no click: nothing is applied.
        QTimer::singleShot(0, this, [this] { m_kindPressed = false; });
    }
    return TFrmBase::eventFilter(watched, event);
}
