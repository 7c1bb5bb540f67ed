/*
 * Implements the condition builder dialog: it lays out a fixed 629×264 frameless box of two combo
 * boxes, a value edit, a four-column list and flat buttons, then routes each edit through m_list,
 * which decides whether an add, modify, relation change or delete may go ahead and returns the
 * message and the control to focus when it may not. After every accepted change showList redraws
 * the tree from m_list.items(), so the tree is only a picture of the list and is never edited in
 * place. The factories set the mode-specific members after construction, and showEvent refills the
 * field combo from m_fields, so SetFields has to come before showing. OK, the Add outcome
 * ConfirmDialog and the Alt+F2 test box all go through GenerateCondition, which fills m_generated
 * and the hidden memSQL edit.
 */
#include "ui/UnitQuerySet.h"

#include "ui/ColorOption.h"
#include "ui/FlatControls.h"
#include "ui/FlatDialog.h"
#include "ui/UnitChooseFields.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShortcut>
#include <QToolTip>
#include <QTreeWidget>

namespace {

// Used for both the window title and the group box caption when the given title is empty or only
// whitespace.
constexpr char kDefaultTitle[] = "查询过滤条件设置：";
// CreateForQuery appends the caller's help text after this heading and a newline; CreateForFilter
// appends only the newline.
constexpr char kHelpHead[] = "字段名称值的要求:";

TFlatButton *flatButton(QWidget *parent, const QString &caption, const QString &name, const QRect &geometry,
                        const QString &hint = QString())
{
    // Auto-default is off, so no button becomes the dialog's default when it takes the focus and
    // picks up an Enter press.
    auto *button = new TFlatButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    button->setAutoDefault(false);
    button->setColor(ColorFromNumber(kModuleBackground));
    button->setColorBorder(ColorFromNumber(kModuleGreen));
    if (!hint.isEmpty())
        button->setToolTip(hint);
    return button;
}

QLabel *label(QWidget *parent, const QString &text, int x, int y, const QString &name = QString())
{
    auto *l = new QLabel(text, parent);
    if (!name.isEmpty())
        l->setObjectName(name);
    l->move(x, y);
    // Only the position is given, so the label is sized to fit its text.
    l->adjustSize();
    return l;
}

// The two lists and the edit have the tool-tip background.
void useHintBackground(QWidget *widget)
{
    QPalette p = widget->palette();
    // Both roles get the tool-tip base colour, so the colour holds whichever of the two a widget
    // paints its background with.
    p.setColor(QPalette::Base, QToolTip::palette().color(QPalette::ToolTipBase));
    p.setColor(QPalette::Button, QToolTip::palette().color(QPalette::ToolTipBase));
    widget->setPalette(p);
}

bool isEnterKey(const QKeyEvent *event)
{
    // Both the main Return key and the keypad Enter count.
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

// ---- Creation ----------------------------------------------------------------

TFrmQuerySet::TFrmQuerySet(const UiContext &ui, ConditionMode mode, const QString &title,
                           const ConditionItems &items, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_ui(ui),
      m_mode(mode),
      m_list(ConditionFields(), items)
{
    setObjectName(QStringLiteral("FrmQuerySet"));
    setFont(ModuleFont(12));
    setWindowTitle(title.trimmed().isEmpty() ? QString::fromUtf8(kDefaultTitle) : title);
    // No title bar: the group box's frame is the dialog's thin border.
    setFixedSize(629, 264);
    // showList fills m_logic from the items given to the constructor, so it has to run after
    // buildControls has created the tree.
    buildControls(title);
    buildMenu();
    showList();
    // Centres on the primary screen; for a 1920×1080 screen at 0,0 the dialog goes to x = (1920 −
    // 629) / 2 = 645, y = (1080 − 264) / 2 = 408. With no screen the position is left alone.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
}

std::unique_ptr<TFrmQuerySet> TFrmQuerySet::CreateForQuery(const UiContext &ui, const QString &title,
                                                           const QString &fieldMap, const ConditionItems &items,
                                                           const QString &helpText, const QString &aliasList,
                                                           QWidget *parent)
{
    // Built with new because the constructor is private, which std::make_unique cannot reach.
    std::unique_ptr<TFrmQuerySet> dialog(new TFrmQuerySet(ui, ConditionMode::Query, title, items, parent));
    dialog->m_fieldMap = fieldMap;
    dialog->m_aliasList = aliasList;
    // Query mode always offers only the visible fields, whatever the caller has.
    dialog->m_onlyVisible = true;
    dialog->m_helpText = QString::fromUtf8(kHelpHead) + QLatin1Char('\n') + helpText;
    // buildControls creates the OK button with no caption; each factory gives it the caption of
    // its mode.
    dialog->m_ok->setText(QStringLiteral("查  询(&O)"));
    return dialog;
}

std::unique_ptr<TFrmQuerySet> TFrmQuerySet::CreateForFilter(const UiContext &ui, const QString &title,
                                                            bool onlyVisible, const ConditionItems &items,
                                                            const QString &aliasList, QWidget *parent)
{
    std::unique_ptr<TFrmQuerySet> dialog(new TFrmQuerySet(ui, ConditionMode::Filter, title, items, parent));
    dialog->m_aliasList = aliasList;
    dialog->m_onlyVisible = onlyVisible;
    dialog->m_helpText = QString::fromUtf8(kHelpHead) + QLatin1Char('\n');
    dialog->m_ok->setText(QStringLiteral("过  滤(&O)"));
    return dialog;
}

void TFrmQuerySet::buildControls(const QString &title)
{
    // The group box covers the whole dialog, so its frame is the only border the window has.
    m_box = new QGroupBox(title.trimmed().isEmpty() ? QString::fromUtf8(kDefaultTitle) : title, this);
    m_box->setObjectName(QStringLiteral("gbxGoodsInfo"));
    m_box->setGeometry(0, 0, 629, 264);
    SetBackgroundNumber(m_box, kModuleBackground);
    m_box->setAutoFillBackground(true);

    label(m_box, QStringLiteral("字段名称："), 10, 20, QStringLiteral("lblTemp"));
    label(m_box, QStringLiteral("条件："), 208, 20);
    label(m_box, QStringLiteral("值："), 360, 20);

    const QColor green = ColorFromNumber(kModuleGreen);
    m_field = new QComboBox(m_box);
    m_field->setObjectName(QStringLiteral("cbxField"));
    m_field->setGeometry(10, 36, 194, 20);
    MakeFlat(m_field, green);
    useHintBackground(m_field);
    // Choosing another field clears the value; StartModify depends on this by setting the value
    // after the field.
    connect(m_field, &QComboBox::currentIndexChanged, this, [this] { m_value->clear(); });

    m_factor = new QComboBox(m_box);
    m_factor->setObjectName(QStringLiteral("cbxFactor"));
    m_factor->setGeometry(208, 36, 148, 20);
    m_factor->addItems(ConditionFactorWords());
    // Index -1 means no factor is chosen, and chosenExpression then passes an empty factor for
    // ConditionList to judge.
    m_factor->setCurrentIndex(-1);
    MakeFlat(m_factor, green);
    useHintBackground(m_factor);

    // The edit without a border of its own, in a framed box.
    auto *valueFrame = new TShape(m_box);
    valueFrame->setObjectName(QStringLiteral("speValue"));
    valueFrame->setGeometry(360, 36, 239, 20);
    m_value = new QLineEdit(m_box);
    m_value->setObjectName(QStringLiteral("editValue"));
    // The edit sits one pixel inside the TShape on each side (360,36 239×20 against 361,37
    // 237×18), so the shape draws its border.
    m_value->setGeometry(361, 37, 237, 18);
    m_value->setFrame(false);
    useHintBackground(m_value);
    // eventFilter turns Enter into Add and selects the value when Up is released.
    m_value->installEventFilter(this);

    auto *line = new TShape(m_box);
    line->setObjectName(QStringLiteral("ShapeLine"));
    line->setGeometry(8, 62, 613, 1);

    auto *frame = new TShape(m_box);
    frame->setObjectName(QStringLiteral("speTemp"));
    frame->setGeometry(9, 69, 504, 169);
    m_logic = new QTreeWidget(m_box);
    m_logic->setObjectName(QStringLiteral("lvwLogic"));
    m_logic->setGeometry(10, 70, 502, 167);
    m_logic->setFrameShape(QFrame::NoFrame);
    m_logic->setRootIsDecorated(false);
    m_logic->setItemsExpandable(false);
    m_logic->setUniformRowHeights(true);
    m_logic->setSelectionMode(QAbstractItemView::SingleSelection);
    m_logic->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_logic->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_logic->setHeaderLabels({QStringLiteral("字段名称"), QStringLiteral("条件"), QStringLiteral("值"),
                              QStringLiteral("逻辑关系")});
    // The widths add up to 446 of the 502 pixels; with stretching off, the last column stays at
    // 69.
    const int widths[] = {198, 100, 79, 69};
    for (int c = 0; c < 4; ++c)
        m_logic->setColumnWidth(c, widths[c]);
    m_logic->header()->setStretchLastSection(false);
    // The selection stays visible when the list loses the focus.
    QPalette p = m_logic->palette();
    // Copying the active highlight into the inactive group keeps the selected row marked while the
    // focus is in the combos or the edit.
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
    m_logic->setPalette(p);
    m_logic->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_logic, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The menu items are enabled for the row under the selection before the menu opens.
        PrepareMenu();
        m_menu->popup(m_logic->viewport()->mapToGlobal(pos));
    });

    // Add and the Modify/× pair share the spot at (x, 70); the pair's 70 + 2 + 22 pixels match
    // Add's 94, and showModifyButtons shows one set at a time.
    const int x = 524;
    m_add = flatButton(m_box, QStringLiteral("加  入(&A)"), QStringLiteral("btnAddLogic"), {x, 70, 94, 24},
                       QStringLiteral("加入逻辑表达式"));
    m_modifyOk = flatButton(m_box, QStringLiteral("修改 &M"), QStringLiteral("btnModifyOK"), {x, 70, 70, 24},
                            QStringLiteral("确认对逻辑表达式的修改"));
    m_modifyCancel = flatButton(m_box, QStringLiteral("×"), QStringLiteral("btnModifyCancel"), {x + 72, 70, 22, 24},
                                QStringLiteral("放弃对逻辑表达式的修改"));
    auto *clear = flatButton(m_box, QStringLiteral("清  空(&C)"), QStringLiteral("btnClearLogic"), {x, 102, 94, 24});
    m_ok = flatButton(m_box, QString(), QStringLiteral("btnOK"), {x, 134, 94, 24});
    auto *help = flatButton(m_box, QStringLiteral("帮  助(&H)"), QStringLiteral("btnHelp"), {x, 166, 94, 24});
    auto *exit = flatButton(m_box, QStringLiteral("退  出(&X)"), QStringLiteral("btnExit"), {x, 198, 94, 24});
    // The dialog starts in adding state, with only Add visible.
    showModifyButtons(false);

    connect(m_add, &QPushButton::clicked, this, &TFrmQuerySet::AddLogic);
    connect(m_modifyOk, &QPushButton::clicked, this, &TFrmQuerySet::ModifyOk);
    connect(m_modifyCancel, &QPushButton::clicked, this, &TFrmQuerySet::ModifyCancel);
    connect(clear, &QPushButton::clicked, this, &TFrmQuerySet::ClearLogic);
    connect(m_ok, &QPushButton::clicked, this, &TFrmQuerySet::ConfirmAndClose);
    connect(help, &QPushButton::clicked, this, &TFrmQuerySet::ShowHelp);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);

    // Holds the generated condition; never shown.
    m_sql = new QPlainTextEdit(this);
    m_sql->setObjectName(QStringLiteral("memSQL"));
    m_sql->hide();

    // keyPressEvent repeats this check for an Alt+F2 that the shortcut does not take.
    auto *test = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F2), this);
    connect(test, &QShortcut::activated, this, &TFrmQuerySet::ShowTestBox);
}

void TFrmQuerySet::buildMenu()
{
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("pmnuSetField"));
    auto addAction = [](QMenu *menu, const QString &text, const QString &name) {
        QAction *action = menu->addAction(text);
        action->setObjectName(name);
        return action;
    };
    // This item only moves the focus to the field combo; the user then adds through the controls.
    connect(addAction(m_menu, QStringLiteral("加入字段表达式"), QStringLiteral("mnuAddField")), &QAction::triggered,
            this, [this] { m_field->setFocus(); });
    m_menu->addSeparator();
    m_mnuModifyField = addAction(m_menu, QStringLiteral("修改字段表达式"), QStringLiteral("mnuModifyField"));
    connect(m_mnuModifyField, &QAction::triggered, this, &TFrmQuerySet::StartModify);
    QMenu *logic = m_menu->addMenu(QStringLiteral("修改逻辑表达式"));
    m_mnuModifyLogic = logic->menuAction();
    m_mnuModifyLogic->setObjectName(QStringLiteral("mnuModifyLogic"));
    // Disabled until PrepareMenu finds a relation row selected.
    m_mnuModifyLogic->setEnabled(false);
    connect(addAction(logic, QStringLiteral("A 或者 B"), QStringLiteral("mnuLogicOR")), &QAction::triggered, this,
            [this] { SetSelectedRelation(RelationOr()); });
    connect(addAction(logic, QStringLiteral("A 并且 B"), QStringLiteral("mnuLogicAND")), &QAction::triggered, this,
            [this] { SetSelectedRelation(RelationAnd()); });
    m_menu->addSeparator();
    connect(addAction(m_menu, QStringLiteral("删除字段表达式"), QStringLiteral("mnuDelField")), &QAction::triggered,
            this, &TFrmQuerySet::DeleteSelected);
}

void TFrmQuerySet::SetFields(const ConditionFields &fields)
{
    m_fields = fields;
    // The list is rebuilt against the new fields while keeping its current items.
    m_list = ConditionList(m_fields, m_list.items());
    fillFieldList();
}

// ---- Showing -----------------------------------------------------------------

void TFrmQuerySet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Refilled on each show, so fields set after construction are offered; the focus starts in the
    // value edit.
    fillFieldList();
    m_value->setFocus();
}

void TFrmQuerySet::fillFieldList()
{
    // Without the blocker, clearing the combo would fire currentIndexChanged and wipe the value
    // edit.
    const QSignalBlocker quiet(m_field);
    m_field->clear();
    m_field->addItems(ConditionFieldCaptions(m_fields, m_onlyVisible));
    m_field->setCurrentIndex(-1);
}

void TFrmQuerySet::showList()
{
    // A full rebuild drops the selection, so callers that need it reselect through SelectIndex.
    m_logic->clear();
    for (const ConditionItem &item : m_list.items())
        m_logic->addTopLevelItem(
            new QTreeWidgetItem(QStringList{item.FieldCaption, item.Factor, item.Value, item.Relation}));
}

int TFrmQuerySet::SelectedIndex() const
{
    const QList<QTreeWidgetItem *> selected = m_logic->selectedItems();
    // Single selection mode leaves at most one selected row, so the front is the selected row.
    return selected.isEmpty() ? -1 : m_logic->indexOfTopLevelItem(selected.front());
}

void TFrmQuerySet::SelectIndex(int index)
{
    // An index out of range, including -1, gives no item, and the selection is cleared instead.
    if (QTreeWidgetItem *item = m_logic->topLevelItem(index))
        m_logic->setCurrentItem(item);
    else
        m_logic->clearSelection();
}

void TFrmQuerySet::PrepareMenu()
{
    const int index = SelectedIndex();
    // With nothing selected, the menu items keep whatever enabled state they had before.
    if (index < 0)
        return;
    // A relation row enables only the logic submenu, and an expression row only the field modify
    // item.
    const bool relation = m_list.items().at(index).isRelation();
    m_mnuModifyLogic->setEnabled(relation);
    m_mnuModifyField->setEnabled(!relation);
}

QString TFrmQuerySet::GeneratedText() const
{
    return m_sql->toPlainText();
}

// ---- Editing -------------------------------------------------------------------

int TFrmQuerySet::message(const QString &text, int kind, int buttons)
{
    return FlatMessageDlg(m_ui.ownedBy(this), text, kind, buttons);
}

void TFrmQuerySet::focusInput(ConditionInput input)
{
    switch (input) {
    case ConditionInput::Field: m_field->setFocus(); break;
    case ConditionInput::Factor: m_factor->setFocus(); break;
    case ConditionInput::Value: m_value->setFocus(); break;
    case ConditionInput::List: m_logic->setFocus(); break;
    case ConditionInput::None: break;
    }
}

ConditionItem TFrmQuerySet::chosenExpression() const
{
    // Unchosen combos give empty strings; ConditionList decides what is missing and where the
    // focus goes.
    return ConditionItem::expression(m_field->currentIndex() >= 0 ? m_field->currentText() : QString(),
                                     m_factor->currentIndex() >= 0 ? m_factor->currentText() : QString(),
                                     m_value->text());
}

void TFrmQuerySet::AddLogic()
{
    // Returns nullopt when the relation query is not confirmed, which lets m_list.add end with
    // Cancelled.
    const auto askRelation = [this](const QStringList &choices) -> std::optional<QString> {
        QString answer;
        if (!FlatComboQuery(m_ui.ownedBy(this), QString::fromUtf8(kRelationQuestionCaption),
                            QString::fromUtf8(kRelationQuestionPrompt), choices, answer, 0))
            return std::nullopt;
        return answer;
    };
    const AddResult result = m_list.add(chosenExpression(), !m_modifying, askRelation);
    switch (result.outcome) {
    case AddOutcome::Added:
        showList();
        // Rebuilds and selects the last row of the list.
        SelectIndex(int(m_list.items().size()) - 1);
        break;
    case AddOutcome::Refused:
        message(result.message, mtWarning);
        focusInput(result.focus);
        break;
    case AddOutcome::Duplicate:
        message(result.message, mtInformation);
        focusInput(result.focus);
        break;
    case AddOutcome::ConfirmDialog:
        // The list asked to finish, so the dialog confirms just as OK does.
        ConfirmAndClose();
        break;
    case AddOutcome::Cancelled:
        break;
    }
}

void TFrmQuerySet::showModifyButtons(bool modifying)
{
    m_modifying = modifying;
    m_add->setVisible(!modifying);
    m_modifyOk->setVisible(modifying);
    m_modifyCancel->setVisible(modifying);
}

void TFrmQuerySet::StartModify()
{
    const int index = SelectedIndex();
    // With no selection the index is -1; checkModifiable judges that case and supplies the
    // message.
    if (const ConditionCheck check = m_list.checkModifiable(index); !check.ok) {
        message(check.message, mtInformation);
        focusInput(check.focus);
        return;
    }
    const ConditionItem item = m_list.items().at(index);
    showModifyButtons(true);
    // findText gives -1 for a caption the combo does not offer, which leaves that combo with
    // nothing chosen.
    m_field->setCurrentIndex(m_field->findText(item.FieldCaption));
    m_factor->setCurrentIndex(m_factor->findText(item.Factor));
    m_value->setText(item.Value); // after the field: choosing a field clears the value
}

void TFrmQuerySet::ModifyOk()
{
    const int index = SelectedIndex();
    // On failure the dialog stays in modify mode so the user can correct the inputs.
    if (const ConditionCheck check = m_list.modify(index, chosenExpression()); !check.ok) {
        message(check.message, mtWarning);
        focusInput(check.focus);
        return;
    }
    showList();
    // The same row is selected again after the rebuild.
    SelectIndex(index);
    showModifyButtons(false);
}

void TFrmQuerySet::ModifyCancel()
{
    // Only the buttons change back; the combos and the edit keep the values loaded for modifying.
    showModifyButtons(false);
}

void TFrmQuerySet::SetSelectedRelation(const QString &relation)
{
    const int index = SelectedIndex();
    if (const ConditionCheck check = m_list.setRelation(index, relation); !check.ok) {
        message(check.message, mtInformation);
        focusInput(check.focus);
        return;
    }
    showList();
    SelectIndex(index);
}

// Only "No" keeps the items; closing the question deletes all the same.
void TFrmQuerySet::DeleteSelected()
{
    const int index = SelectedIndex();
    const DeleteQuestion question = m_list.deletionQuestion(index);
    if (!question.allowed) {
        message(question.text, mtInformation);
        m_logic->setFocus();
        return;
    }
    if (message(question.text, mtConfirmation, mbYes | mbNo) == mrNo)
        return;
    // After the removal the rebuilt list has no selection.
    m_list.removeAt(index);
    showList();
}

void TFrmQuerySet::ClearLogic()
{
    // The list is emptied without asking.
    m_list.clear();
    showList();
}

bool TFrmQuerySet::GenerateCondition()
{
    try {
        // The free function is qualified with :: because this member has the same name; on
        // ConditionError, m_generated and memSQL keep their previous contents.
        m_generated = ::GenerateCondition(m_list.items(), m_mode, m_fields, m_aliasList, m_fieldMap);
    } catch (const ConditionError &e) {
        message(e.message(), mtWarning);
        return false;
    }
    m_sql->setPlainText(m_generated.text);
    return true;
}

void TFrmQuerySet::ConfirmAndClose()
{
    // When the condition cannot be generated, the dialog stays open after the warning.
    if (GenerateCondition())
        accept();
}

void TFrmQuerySet::ShowHelp()
{
    message(m_helpText, mtInformation);
}

void TFrmQuerySet::ShowTestBox()
{
    if (!GenerateCondition())
        return;
    QString shown;
    // The generated text is shown in an input box only for reading; whatever comes back in `shown`
    // is not used.
    FlatInputBox(m_ui.ownedBy(this), QStringLiteral("测试信息"), QStringLiteral("查询语句"), GeneratedText(), shown);
}

// Alt+F2 reaches here when no shortcut took it (a child that ignores it).
void TFrmQuerySet::keyPressEvent(QKeyEvent *event)
{
    // The modifiers must be exactly Alt, so Alt+Shift+F2 does not open the test box.
    if (event->key() == Qt::Key_F2 && event->modifiers() == Qt::AltModifier) {
        ShowTestBox();
        return;
    }
    QDialog::keyPressEvent(event);
}

// In editValue, Enter adds (the key goes no further) and releasing Up
// selects the whole value.
bool TFrmQuerySet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_value) {
        if (event->type() == QEvent::KeyPress && isEnterKey(static_cast<QKeyEvent *>(event))) {
            AddLogic();
            // Returning true consumes Enter, so it reaches neither the edit nor the dialog and
            // cannot press another button.
            return true;
        }
        // The Up release is not consumed and still goes on to the base filter.
        if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Up)
            m_value->selectAll();
    }
    return QDialog::eventFilter(watched, event);
}
