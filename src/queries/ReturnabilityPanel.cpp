/*
 * A panel that asks whether a store may return a goods item to a distribution centre on a day, and
 * shows the answer from Returnability::Check. build() lays out the question edits, the verdict,
 * the deciding setting row and the grid button. Enter in a code edit runs a lookup through the
 * quern given by setLookups and moves focus on; Enter in the date runs check(). check() stores the
 * Result in m_result, then showResult() clears the answer labels and fills them from it. Changing
 * any code or the date clears the shown answer, and showInGridRequested is emitted only while an
 * answer with a setting row is shown.
 */
#include "queries/ReturnabilityPanel.h"

#include "common/ReturnCodes.h"
#include "lookup/UnitQuernClass.h"
#include "ui/ColorOption.h"
#include "ui/DatePicker.h"
#include "ui/FlatControls.h"
#include "ui/WaitCursor.h"

#include <QDate>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <exception>

using namespace Returnability;

namespace {

// Same YYYYMMDD form as Question.date; it parses the constructor's today text and writes the
// picked date into the question.
const QString kDateFormat = QStringLiteral("yyyyMMdd");
// Green marks a returnable verdict and a grid status without a problem; the red below marks a
// refused return and a grid status with a problem.
const QColor kReturnable(0, 128, 0);
const QColor kNotReturnable(192, 0, 0);
// Used for both a refused question and a failed service call.
const QColor kRefused(160, 82, 0);
const QColor kTitleBack(0, 128, 0);
// Shown in every setting label after clearAnswer, and for any empty code.
const QString kNone = QStringLiteral("—");

// Department lookups: 2 searches departments by code; 4 the centres'
// header edit of the entry form uses, the same search.
constexpr int kStoreLookup = 2;
constexpr int kCentreLookup = 4;
constexpr int kGoodsLookup = 0;
const QString kAnyControlFlag = QStringLiteral("0");

// An empty code gives the dash even when a name is set. Code "001" with no name gives "001"; with
// name "总店" it gives "001 总店".
QString labelled(const QString &code, const QString &name)
{
    if (code.isEmpty())
        return kNone;
    return name.isEmpty() ? code : code + QLatin1Char(' ') + name;
}

// An unknown type comes back as it is, so an unexpected value is still shown rather than hidden.
QString typeText(const QString &type)
{
    if (type == QLatin1String("1"))
        return QStringLiteral("具体部门");
    if (type == QLatin1String("0"))
        return QStringLiteral("部门分类");
    if (type == QLatin1String("2"))
        return QStringLiteral("所有部门");
    return type;
}

// An empty bound is an open side of the window, so it reads as "不限" rather than as a blank.
QString bound(const QString &date)
{
    return date.isEmpty() ? QStringLiteral("不限") : date;
}

// Changes only the WindowText role of a copy of the label's palette, so the other roles stay as
// they were.
void setTextColour(QLabel *label, const QColor &colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

// Every panel button shares the module's default background and line colours; the highlight reuses
// the line colour.
TFlatButton *flatButton(const QString &name, const QString &caption, QWidget *parent)
{
    auto *button = new TFlatButton(caption, parent);
    button->setObjectName(name);
    button->setColor(ColorFromNumber(kDefaultBackColor));
    button->setColorBorder(ColorFromNumber(kDefaultLineColor));
    button->setColorHighLight(ColorFromNumber(kDefaultLineColor));
    button->setFont(ModuleFont(12));
    button->setMinimumHeight(24);
    return button;
}

} // namespace

// A today text that is empty or not yyyyMMdd falls back to the system date. clearAnswer runs even
// when setDate leaves the date unchanged and fires no dateChanged, so the labels start with dashes
// and the grid button starts disabled.
ReturnabilityPanel::ReturnabilityPanel(const DataServiceClient &service, const QString &today, QWidget *parent)
    : QFrame(parent), m_service(service)
{
    setObjectName(QStringLiteral("PanelReturnability"));
    build();
    const QDate date = QDate::fromString(today, kDateFormat);
    m_date->setDate(date.isValid() ? date : QDate::currentDate());
    clearAnswer();
}

// Must run before clearAnswer, which dereferences every label and button created here.
void ReturnabilityPanel::build()
{
    setFrameShape(QFrame::Box);
    SetBackgroundNumber(this, kDefaultBackColor);
    setFont(ModuleFont(12));
    setMinimumWidth(300);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->setSpacing(6);

    // A green title strip with white text, as the module's grids title theirs.
    auto *title = new QLabel(QStringLiteral("查询退货资格"), this);
    title->setObjectName(QStringLiteral("lblTitle"));
    title->setFont(ModuleFont(14));
    title->setAutoFillBackground(true);
    QPalette titlePalette = title->palette();
    titlePalette.setColor(QPalette::Window, kTitleBack);
    titlePalette.setColor(QPalette::WindowText, Qt::white);
    title->setPalette(titlePalette);
    title->setContentsMargins(6, 3, 6, 3);
    layout->addWidget(title);

    auto *question = new QGridLayout;
    question->setHorizontalSpacing(6);
    question->setVerticalSpacing(4);
    m_store = codeEdit(QStringLiteral("edtStore"));
    m_goods = codeEdit(QStringLiteral("edtGoods"));
    m_centre = codeEdit(QStringLiteral("edtCentre"));
    m_storeName = valueLabel(QStringLiteral("lblStoreName"));
    m_goodsName = valueLabel(QStringLiteral("lblGoodsName"));
    m_centreName = valueLabel(QStringLiteral("lblCentreName"));
    m_date = new TDatePicker(this);
    m_date->setObjectName(QStringLiteral("dtpDate"));
    m_date->setStyleSheet(QStringLiteral("QDateEdit { border: 1px solid rgb(0, 128, 0); }"));
    // Lets eventFilter catch Enter in the date picker, where it runs the check.
    m_date->installEventFilter(this);
    // Each row puts a caption in column 0, the field in column 1 and an optional name label in
    // column 2; the date has no name label.
    const struct {
        const char *caption;
        QWidget *field;
        QLabel *name;
    } rows[] = {{"门  店:", m_store, m_storeName},
                {"商  品:", m_goods, m_goodsName},
                {"配送中心:", m_centre, m_centreName},
                {"退货日期:", m_date, nullptr}};
    int row = 0;
    for (const auto &r : rows) {
        question->addWidget(new QLabel(QString::fromUtf8(r.caption), this), row, 0);
        question->addWidget(r.field, row, 1);
        if (r.name)
            question->addWidget(r.name, row, 2);
        ++row;
    }
    // Only the name column stretches, so long names take the spare width and the edits keep their
    // fixed size.
    question->setColumnStretch(2, 1);
    layout->addLayout(question);

    auto *actions = new QHBoxLayout;
    m_checkButton = flatButton(QStringLiteral("btnCheck"), QStringLiteral("查  询"), this);
    m_checkButton->setToolTip(QStringLiteral("按当前的退货设置回答：该门店能否退这个商品"));
    auto *close = flatButton(QStringLiteral("btnClose"), QStringLiteral("关  闭"), this);
    actions->addWidget(m_checkButton);
    actions->addStretch();
    actions->addWidget(close);
    layout->addLayout(actions);
    connect(m_checkButton, &QPushButton::clicked, this, &ReturnabilityPanel::check);
    connect(close, &QPushButton::clicked, this, &ReturnabilityPanel::closeRequested);

    m_verdict = new QLabel(this);
    m_verdict->setObjectName(QStringLiteral("lblVerdict"));
    QFont verdictFont = ModuleFont(20);
    verdictFont.setBold(true);
    m_verdict->setFont(verdictFont);
    layout->addWidget(m_verdict);
    m_explanation = valueLabel(QStringLiteral("lblExplanation"));
    m_explanation->setWordWrap(true);
    layout->addWidget(m_explanation);

    auto *setting = new QFormLayout;
    setting->setLabelAlignment(Qt::AlignRight);
    setting->setVerticalSpacing(3);
    const struct {
        const char *caption;
        const char *name;
        QLabel **label;
    } fields[] = {{"配送中心:", "lblRowCentre", &m_rowCentre},     {"设置类型:", "lblRowType", &m_rowType},
                  {"部  门:", "lblRowDepartment", &m_rowDepartment}, {"商  品:", "lblRowGoods", &m_rowGoods},
                  {"退货期:", "lblRowWindow", &m_rowWindow},        {"备  注:", "lblRowRemark", &m_rowRemark},
                  {"退货日:", "lblReturnDay", &m_returnDay}};
    auto *settingTitle = new QLabel(QStringLiteral("决定结论的设置行"), this);
    settingTitle->setObjectName(QStringLiteral("lblSettingTitle"));
    QFont bold = ModuleFont(12);
    bold.setBold(true);
    settingTitle->setFont(bold);
    layout->addWidget(settingTitle);
    for (const auto &f : fields) {
        *f.label = valueLabel(QLatin1String(f.name));
        (*f.label)->setWordWrap(true);
        setting->addRow(QString::fromUtf8(f.caption), *f.label);
    }
    layout->addLayout(setting);

    m_showButton = flatButton(QStringLiteral("btnShowInGrid"), QStringLiteral("在表格中显示"), this);
    m_showButton->setToolTip(QStringLiteral("在浏览表格中选中决定结论的设置行"));
    // Repeats the checks the button's enabled state already makes, so a refusal or a NoSetting
    // answer never emits a request.
    connect(m_showButton, &QPushButton::clicked, this, [this] {
        if (m_answered && m_result.answer.setting)
            emit showInGridRequested(m_result.answer);
    });
    layout->addWidget(m_showButton);
    m_gridStatus = valueLabel(QStringLiteral("lblGridStatus"));
    m_gridStatus->setWordWrap(true);
    layout->addWidget(m_gridStatus);
    layout->addStretch();

    // Enter in a code edit looks the code up and moves on; in the date it asks.
    const std::pair<QLineEdit *, Code> edits[] = {
        {m_store, Code::Store}, {m_goods, Code::Goods}, {m_centre, Code::Centre}};
    for (const auto &[edit, which] : edits) {
        // The structured binding is copied into an init-capture because C++17 lambdas cannot
        // capture structured bindings directly.
        connect(edit, &QLineEdit::returnPressed, this, [this, which = which] { lookUp(which); });
    }
    // textEdited fires only on user typing, not on setText, so lookUp can set the chosen code
    // without this wiping the name it then sets.
    connect(m_store, &QLineEdit::textEdited, m_storeName, &QLabel::clear);
    connect(m_goods, &QLineEdit::textEdited, m_goodsName, &QLabel::clear);
    connect(m_centre, &QLineEdit::textEdited, m_centreName, &QLabel::clear);
    // An answer belongs to the question it was given for: any change to the
    // codes or the date takes it away until 查询 asks again.
    for (QLineEdit *edit : {m_store, m_goods, m_centre})
        connect(edit, &QLineEdit::textChanged, this, &ReturnabilityPanel::clearAnswer);
    connect(m_date, &QDateEdit::dateChanged, this, &ReturnabilityPanel::clearAnswer);
}

// Codes are capped at 15 characters in a fixed-width flat edit.
QLineEdit *ReturnabilityPanel::codeEdit(const QString &name)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setMaxLength(15);
    edit->setFixedWidth(110);
    MakeFlat(edit, QColor(0, 128, 0));
    return edit;
}

QLabel *ReturnabilityPanel::valueLabel(const QString &name)
{
    auto *label = new QLabel(this);
    label->setObjectName(name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Lookups run only when both are set; without them Enter in a code edit just moves focus on.
void ReturnabilityPanel::setLookups(TQuernClass *quern, QWidget *listHost)
{
    m_quern = quern;
    m_listHost = listHost;
}

// asOf is left empty, so the check reads the live tables.
Question ReturnabilityPanel::question() const
{
    // A typed text that names no date goes to the check as it stands, which
    // refuses it: it is never read as some other day.
    const QDate date = m_date->enteredDate();
    return {m_store->text().trimmed(), m_goods->text().trimmed(), m_centre->text().trimmed(),
            date.isValid() ? date.toString(kDateFormat) : m_date->text().trimmed(), QString()};
}

// Names are cleared because they belonged to the old codes. A date that does not parse leaves the
// picker's date as it was.
void ReturnabilityPanel::setQuestion(const Question &question)
{
    m_store->setText(question.store);
    m_goods->setText(question.goods);
    m_centre->setText(question.centre);
    for (QLabel *name : {m_storeName, m_goodsName, m_centreName})
        name->clear();
    const QDate date = QDate::fromString(question.date, kDateFormat);
    if (date.isValid())
        m_date->setDate(date);
}

void ReturnabilityPanel::focusFirst()
{
    m_store->setFocus();
    m_store->selectAll();
}

// Store moves on to goods, goods to centre, and centre to the date. An empty code, or no quern or
// list host, skips the lookup and moves focus straight on.
void ReturnabilityPanel::lookUp(Code which)
{
    QLineEdit *edit = which == Code::Store ? m_store : which == Code::Goods ? m_goods : m_centre;
    QLabel *name = which == Code::Store ? m_storeName : which == Code::Goods ? m_goodsName : m_centreName;
    QWidget *next = which == Code::Store ? static_cast<QWidget *>(m_goods)
                  : which == Code::Goods ? static_cast<QWidget *>(m_centre)
                                         : static_cast<QWidget *>(m_date);
    const QString text = edit->text().trimmed();
    if (m_quern && m_listHost && !text.isEmpty()) {
        // The list opens under the edit's bottom-left corner in the host's coordinates: an edit at
        // (40,20) that is 22 high gives (40,42).
        const QPoint at = edit->mapTo(m_listHost, QPoint(0, edit->height()));
        try {
            QString code;
            QString chosenName;
            if (which == Code::Goods) {
                GoodsChoice choice;
                m_quern->LookupGoods(kGoodsLookup, m_listHost, at.x(), at.y(), Qt::white, choice, text, edit, next);
                WaitForLookup(*m_quern);
                code = choice.spbm;
                chosenName = choice.spmc;
            } else {
                DepartmentChoice choice;
                m_quern->LookupDepartment(which == Code::Store ? kStoreLookup : kCentreLookup, m_listHost, at.x(),
                                          at.y(), Qt::white, choice, text, edit, next, kAnyControlFlag);
                WaitForLookup(*m_quern);
                code = choice.bmbm;
                chosenName = choice.bmmc;
            }
            // This return skips the focus move below, so the cursor stays in the edit.
            if (code.isEmpty())
                return; // nothing chosen: the user stays on the code
            edit->setText(code);
            name->setText(chosenName);
        } catch (const std::exception &e) {
            // The typed code still counts; the answer says whether it exists.
            showGridStatus(QStringLiteral("查找失败：") + QString::fromUtf8(e.what()), true);
        }
    }
    next->setFocus();
}

// Return and keypad Enter both run the check; returning true keeps the key from reaching the
// picker.
bool ReturnabilityPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_date && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            check();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

// The inner scope ends the WaitCursor before showResult fills the labels.
void ReturnabilityPanel::check()
{
    {
        WaitCursor wait(window());
        m_result = Returnability::Check(m_service, question());
    }
    showResult();
}

// Clearing first keeps labels from an earlier answer, such as a remark or window, from staying
// beside a new one.
void ReturnabilityPanel::showResult()
{
    clearAnswer();
    if (m_result.status == Result::Status::Answered)
        showAnswer(m_result.answer);
    else
        showRefusal(m_result.message);
}

// The code name labels are left as they are, since they describe the codes, not the answer.
void ReturnabilityPanel::clearAnswer()
{
    m_answered = false;
    m_verdict->clear();
    m_explanation->clear();
    for (QLabel *label : {m_rowCentre, m_rowType, m_rowDepartment, m_rowGoods, m_rowWindow, m_rowRemark, m_returnDay})
        label->setText(kNone);
    m_gridStatus->clear();
    m_showButton->setEnabled(false);
}

// The answer's names replace any names from lookups. The row's centre and goods show a name only
// when their code matches the answer's. For a non-returnable row, department, window and remark
// keep the dash.
void ReturnabilityPanel::showAnswer(const Answer &answer)
{
    m_answered = true;
    m_storeName->setText(answer.store.name);
    m_goodsName->setText(answer.goods.name);
    m_centreName->setText(answer.centre.name);
    m_verdict->setText(answer.returnable ? QStringLiteral("可以退货") : QStringLiteral("不可退货"));
    setTextColour(m_verdict, answer.returnable ? kReturnable : kNotReturnable);
    m_explanation->setText(answer.explanation());

    if (answer.setting) {
        const SettingRow &row = *answer.setting;
        m_rowCentre->setText(labelled(row.centre, row.centre == answer.centre.code ? answer.centre.name : QString()));
        m_rowGoods->setText(labelled(row.goods, row.goods == answer.goods.code ? answer.goods.name : QString()));
        if (answer.decidedBy == DecidedBy::NonReturnable) {
            m_rowType->setText(QString::fromUtf8(ReturnSchema::kKindNonReturnableCaption));
        } else {
            m_rowType->setText(typeText(row.type));
            m_rowDepartment->setText(row.type == QLatin1String("2") ? QStringLiteral("所有门店")
                                                                      : labelled(row.department, row.departmentName));
            m_rowWindow->setText(QStringLiteral("%1 至 %2%3")
                                     .arg(bound(row.from), bound(row.to),
                                          answer.insideWindow ? QString() : QStringLiteral("（日期不在其内）")));
            // An empty remark keeps the dash that clearAnswer set.
            if (!row.remark.isEmpty())
                m_rowRemark->setText(row.remark);
        }
    } else {
        m_rowType->setText(QStringLiteral("无设置"));
    }
    // The return day is shown whatever the verdict: type "1" is the store's own row, any other
    // type the class's.
    if (answer.returnDay)
        m_returnDay->setText(QStringLiteral("%1（%2）")
                                 .arg(answer.returnDay->date, answer.returnDay->type == QLatin1String("1")
                                                                  ? QStringLiteral("门店设置")
                                                                  : QStringLiteral("分类设置")));
    // Disabled for NoSetting answers, which have no row to select in the grid.
    m_showButton->setEnabled(answer.setting.has_value());
}

// Reads m_result.status, so m_result must be set first. m_answered stays false from clearAnswer,
// so the grid button stays inert.
void ReturnabilityPanel::showRefusal(const QString &text)
{
    m_verdict->setText(m_result.status == Result::Status::Refused ? QStringLiteral("无法回答")
                                                                  : QStringLiteral("查询失败"));
    setTextColour(m_verdict, kRefused);
    m_explanation->setText(text.isEmpty() ? QStringLiteral("数据服务没有给出原因") : text);
}

// The problem flag picks red, otherwise green; only the text colour changes.
void ReturnabilityPanel::showGridStatus(const QString &text, bool problem)
{
    m_gridStatus->setText(text);
    setTextColour(m_gridStatus, problem ? kNotReturnable : kReturnable);
}
