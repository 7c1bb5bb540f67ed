/*
 * Builds a browsing form for return settings of one kind, with two extra tool-bar tools: a
 * returnability panel beside the grid and a dialog listing deletions. The constructor runs
 * start-up and then adds the two buttons, returnable first, because the deletion button places
 * itself right after it. The panel is made on its first use by wrapping the grid in a splitter;
 * its showInGridRequested signal leads to ShowDecidingRow, which switches the kind, reloads under
 * the grid's own conditions when needed and selects the row. Every failure along that path is
 * reported back into the panel through reportToPanel.
 */
#include "queries/UnitGBacksetInfo.h"

#include "queries/DecidingRowKey.h"
#include "queries/DeletionAuditDialog.h"
#include "queries/QueryStatements.h"
#include "queries/ResultReport.h"
#include "queries/ReturnabilityPanel.h"
#include "ui/AdvDBEh.h"
#include "ui/FlatControls.h"
#include "ui/QueryConditions.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLayout>
#include <QRadioButton>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>

using namespace SettingsQuery;

TFrmGBackSetInfo::TFrmGBackSetInfo(const ModuleSession &session, QWidget *owner)
    : SettingsQueryForm(session, owner, QStringLiteral("配送退货设置信息浏览"), Form::Browser, 36)
{
    setObjectName(QStringLiteral("FrmGBackSetInfo"));
    startUp();
    // Order matters: addDeletionAuditButton looks up btnReturnable to place itself, so with the
    // calls swapped it would stay at the end of the tool bar.
    addReturnableButton();
    addDeletionAuditButton();
}

void TFrmGBackSetInfo::addDeletionAuditButton()
{
    // Right after 查询退货资格, in the same group.
    QToolBar *bar = toolBar();
    // The lookup may give null; then the loop finds nothing and the new button stays last.
    QToolButton *returnable = ToolButton(QStringLiteral("btnReturnable"));
    QToolButton *button = AddToolbarButton(bar, QStringLiteral("btnDeletionAudit"), QStringLiteral("删除记录"),
                                           QStringLiteral("谁在何时删除了哪些退货设置（成批删除、主数据替换）"),
                                           QStyle::SP_TrashIcon);
    // AddToolbarButton appends, so the last action is taken as the one just added.
    QAction *added = bar->actions().constLast();
    const QList<QAction *> actions = bar->actions();
    // Stops one short of the end so actions.at(i + 1) exists; e.g. with actions [A, R, S, X] and R
    // the returnable button, X is moved before S, giving [A, R, X, S].
    for (int i = 0; i + 1 < actions.size(); ++i) {
        if (returnable && bar->widgetForAction(actions.at(i)) == returnable) {
            bar->removeAction(added);
            bar->insertAction(actions.at(i + 1), added);
            break;
        }
    }
    connect(button, &QToolButton::clicked, this, [this] {
        if (DeletionAuditDialog *dialog = OpenDeletionAudit())
            dialog->exec();
    });
}

DeletionAuditDialog *TFrmGBackSetInfo::OpenDeletionAudit()
{
    // One dialog is kept as a child of the form and reused; query() refreshes its rows on each
    // opening before the caller runs it modally.
    auto *dialog = findChild<DeletionAuditDialog *>();
    if (!dialog)
        dialog = new DeletionAuditDialog(moduleSession().service, Session().CurrentDate, this);
    dialog->query();
    return dialog;
}

void TFrmGBackSetInfo::buildPanel(QFrame *panel, QWidget *kindRow)
{
    // The panel holds only the kind row; this form has no date range.
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(8, 1, 8, 1);
    layout->addWidget(kindRow);
}

void TFrmGBackSetInfo::addReturnableButton()
{
    // Before the help button's group, with the other query tools.
    QToolBar *bar = toolBar();
    QToolButton *button = AddToolbarButton(bar, QStringLiteral("btnReturnable"), QStringLiteral("查询退货资格"),
                                           QStringLiteral("按当前的退货设置查询某门店能否退某商品，并指出决定结论的设置行"),
                                           QStyle::SP_DialogYesButton);
    // Checkable, so its checked state can mirror whether the panel is shown.
    button->setCheckable(true);
    // As in addDeletionAuditButton, the appended action is the last one.
    QAction *added = bar->actions().constLast();
    QToolButton *help = ToolButton(QStringLiteral("btnHand"));
    const QList<QAction *> actions = bar->actions();
    // Starts at 1 so the separator at i - 1 exists; e.g. [Q, Sep, H, X] with H the help button
    // becomes [Q, X, Sep, H], keeping the help group together.
    for (int i = 1; i < actions.size(); ++i) {
        if (help && bar->widgetForAction(actions.at(i)) == help && actions.at(i - 1)->isSeparator()) {
            bar->removeAction(added);
            bar->insertAction(actions.at(i - 1), added);
            break;
        }
    }
    connect(button, &QToolButton::clicked, this, &TFrmGBackSetInfo::btnReturnableClick);
}

ReturnabilityPanel *TFrmGBackSetInfo::ensureReturnPanel()
{
    if (m_returnPanel)
        return m_returnPanel;
    // The panel sits beside the grid in a splitter, so the grid stays in view
    // while questions are asked and the row shown is seen next to its answer.
    // It is made after the form's start-up, so the form's keys (Esc closes,
    // F2 searches) do not act while the user types in it.
    QWidget *main = PanelMain();
    auto *splitter = new QSplitter(Qt::Horizontal, main);
    splitter->setObjectName(QStringLiteral("SplitterReturnability"));
    splitter->setChildrenCollapsible(false);
    // replaceWidget gives back the layout item that held the grid, deleted here; the grid widget
    // itself survives and moves into the splitter next.
    delete main->layout()->replaceWidget(Grid(), splitter);
    splitter->addWidget(Grid());
    m_returnPanel = new ReturnabilityPanel(moduleSession().service, Session().CurrentDate, splitter);
    m_returnPanel->setLookups(quern(), main);
    // Stays hidden until btnReturnableClick shows it.
    m_returnPanel->hide();
    splitter->addWidget(m_returnPanel);
    // Extra width goes to the grid; the panel keeps its own width.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    // Reparenting a widget hides it, so the grid and the new splitter are shown explicitly.
    Grid()->show();
    splitter->show();
    connect(m_returnPanel, &ReturnabilityPanel::showInGridRequested, this,
            [this](const Returnability::Answer &answer) { ShowDecidingRow(answer); });
    // Closing from inside the panel ends in the same state as a click on the button while the
    // panel is open.
    connect(m_returnPanel, &ReturnabilityPanel::closeRequested, this, [this] {
        m_returnPanel->hide();
        ToolButton(QStringLiteral("btnReturnable"))->setChecked(false);
        Grid()->setFocus();
    });
    return m_returnPanel;
}

void TFrmGBackSetInfo::btnReturnableClick()
{
    // No panel is made when the form's creation failed.
    if (CreateFailed())
        return;
    ReturnabilityPanel *panel = ensureReturnPanel();
    // Toggles: a hidden panel is shown and focused, a shown one is hidden and focus returns to the
    // grid.
    const bool show = panel->isHidden();
    panel->setVisible(show);
    ToolButton(QStringLiteral("btnReturnable"))->setChecked(show);
    if (show)
        panel->focusFirst();
    else
        Grid()->setFocus();
}

void TFrmGBackSetInfo::reportToPanel(const QString &text, bool problem)
{
    // Messages sent before the panel was first opened are dropped.
    if (m_returnPanel)
        m_returnPanel->showGridStatus(text, problem);
}

bool TFrmGBackSetInfo::loadAppliedKind()
{
    // Repeats the query of prepareSearch for the applied kind, but takes the condition from the
    // grid's kept query conditions instead of asking the user.
    const int kind = AppliedKind();
    QString condition;
    try {
        condition = GenerateCondition(Grid()->QueryConditions(), ConditionMode::Query, Grid()->ConditionFieldList(),
                                      QString(), QString())
                        .text.trimmed();
    } catch (const ConditionError &e) {
        // A condition that cannot be generated is reported and nothing is queried.
        reportToPanel(QStringLiteral("表格的查询条件无法使用：") + e.message(), true);
        return false;
    }
    setTitle(SettingsQuery::Title(Form::Browser, kind));
    runQuery(BrowserFinal(WrapWithCondition(BrowserBase(kind), condition)));
    if (!IsLoaded())
        reportToPanel(QStringLiteral("未能载入%1的设置行").arg(KindCaption(kind)), true);
    return IsLoaded();
}

bool TFrmGBackSetInfo::ShowDecidingRow(const Returnability::Answer &answer)
{
    const Returnability::DecidingRowKey key = Returnability::BrowserRowKey(answer);
    if (!key.isValid()) {
        reportToPanel(QStringLiteral("没有决定结论的设置行"), true);
        return false;
    }
    // Checking the kind button is what switches the applied kind; the second test catches the case
    // where the switch did not take effect.
    if (AppliedKind() != key.kind)
        KindButton(key.kind)->setChecked(true);
    if (AppliedKind() != key.kind) {
        reportToPanel(QStringLiteral("未能切换到%1").arg(KindCaption(key.kind)), true);
        return false;
    }
    // Rows loaded earlier may predate the settings asked about: one fresh
    // load under the same conditions before giving up.
    bool freshlyLoaded = false;
    if (!IsLoaded()) {
        if (!loadAppliedKind())
            return false;
        freshlyLoaded = true;
    }
    // A result of 0 means no shown record matches; otherwise the value is 1-based.
    int record = Returnability::FindShownRecord(CdsPass(), key);
    // Reloads only when the row is not found, the rows were not just loaded, and the row is not
    // among the loaded rows at all; a row hidden by the grid's filter is not reloaded for.
    if (record == 0 && !freshlyLoaded && !Returnability::LoadedRowsHold(CdsPass(), key)) {
        if (!loadAppliedKind())
            return false;
        record = Returnability::FindShownRecord(CdsPass(), key);
    }
    // Chooses the message by case: loaded but filtered out, or excluded by the query conditions.
    if (record == 0) {
        // The user's conditions stay: they are told why the row is not shown.
        reportToPanel(Returnability::LoadedRowsHold(CdsPass(), key)
                          ? QStringLiteral("该设置行已载入，但被表格的过滤条件隐藏；请在“过滤”中放宽条件后再试。")
                          : QStringLiteral("该设置行不在表格的查询结果中（查询条件排除了它）；请按“重查”放宽条件后再试。"),
                      true);
        return false;
    }
    TAdvDBGridEh *grid = Grid();
    // Record 5 becomes model row 4; the message below still shows 5.
    const int row = record - 1;
    int column = 0;
    // Picks the first visible column so the current index lands on a shown cell; 0 when none is
    // visible.
    for (int c = 0; c < grid->ColumnCount(); ++c) {
        if (grid->Column(c)->Visible()) {
            column = c;
            break;
        }
    }
    const QModelIndex index = grid->model()->index(row, column);
    grid->setCurrentIndex(index);
    grid->selectRow(row);
    grid->scrollTo(index, QAbstractItemView::PositionAtCenter);
    reportToPanel(QStringLiteral("已在“%1”表格中选中该行（第 %2 行）").arg(KindCaption(key.kind)).arg(record), false);
    return true;
}

QWidget *TFrmGBackSetInfo::initialFocus() const
{
    return KindButton(KindNonReturnable);
}

bool TFrmGBackSetInfo::prepareSearch(QString *statement)
{
    // Builds the same statement shape as loadAppliedKind, with the condition the user enters.
    const int kind = SelectedKind();
    setTitle(SettingsQuery::Title(Form::Browser, kind));
    QString condition;
    if (!askQueryCondition(QStringLiteral("配送退货设置信息查询条件设置："), &condition))
        return false;
    *statement = BrowserFinal(WrapWithCondition(BrowserBase(kind), condition));
    return true;
}

QString TFrmGBackSetInfo::conditionPrefix() const
{
    return BrowserConditionPrefix(SelectedKind());
}

SessionLoader TFrmGBackSetInfo::sessionLoader() const
{
    return LoadBrowserSession;
}

void TFrmGBackSetInfo::FormClose()
{
    // The browser closes first and keeps its layout after.
    SettingsQueryForm::FormClose();
    saveLayoutOnClose();
}
