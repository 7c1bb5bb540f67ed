/*
 * Builds a search form that takes a range of bill dates and a kind, checks the range, asks for
 * further conditions and hands the base form a statement to run. The constructor fills both
 * pickers with the session's current date once start-up succeeds. prepareSearch stores the
 * accepted range as short-date text before asking for conditions, and conditionPrefix parses that
 * text back, so the prefix stays empty until a search has passed its range check.
 */
#include "queries/UnitGBackSetSearch.h"

#include "queries/QueryStatements.h"
#include "queries/ResultReport.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

using namespace SettingsQuery;

namespace {

// Dates as the pickers and the condition pane show them, whatever the locale.
const QString kShortDate = QStringLiteral("yyyy-MM-dd");

// Creates a picker owned by parent through Qt's parent-child ownership, named and styled so both
// pickers of the panel look alike.
TDatePicker *datePicker(const QString &name, QWidget *parent)
{
    auto *picker = new TDatePicker(parent);
    picker->setObjectName(name);
    picker->setStyleSheet(QStringLiteral("QDateEdit { border: 1px solid rgb(0, 128, 0); }"));
    picker->setMinimumWidth(110);
    return picker;
}

QLabel *label(const QString &name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

// Gives the same short format that conditionPrefix parses back with QDate::fromString, so the
// stored text and the parse must keep one format.
QString shortDate(const QDate &date)
{
    return date.toString(kShortDate);
}

} // namespace

TFrmGBackSetBillSearch::TFrmGBackSetBillSearch(const ModuleSession &session, QWidget *owner)
    : SettingsQueryForm(session, owner, QStringLiteral("退货设置单明细查询"), Form::BillSearch, 47)
{
    setObjectName(QStringLiteral("FrmGBackSetBillSearch"));
    startUp();
    // When start-up reports failure the pickers are left untouched and the dates are not set.
    if (CreateFailed())
        return;
    // CurrentDate is parsed as yyyyMMdd; a text not in that shape gives an invalid QDate, which
    // both pickers then receive.
    const QDate today = QDate::fromString(m_session.CurrentDate, QStringLiteral("yyyyMMdd"));
    m_start->setDate(today);
    m_end->setDate(today);
}

void TFrmGBackSetBillSearch::buildPanel(QFrame *panel, QWidget *kindRow)
{
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(8, 1, 8, 1);
    layout->setSpacing(1);
    auto *dates = new QHBoxLayout;
    dates->addWidget(label(QStringLiteral("Label22"), QStringLiteral("单据日期:"), panel));
    dates->addWidget(label(QStringLiteral("Label23"), QStringLiteral("从"), panel));
    m_start = datePicker(QStringLiteral("edtrzrq_b"), panel);
    dates->addWidget(m_start);
    dates->addWidget(label(QStringLiteral("Label24"), QStringLiteral("到"), panel));
    m_end = datePicker(QStringLiteral("edtrzrq_e"), panel);
    dates->addWidget(m_end);
    dates->addStretch();
    layout->addLayout(dates);
    layout->addWidget(kindRow);
}

SessionLoader TFrmGBackSetBillSearch::sessionLoader() const
{
    return LoadBillSearchSession;
}

QWidget *TFrmGBackSetBillSearch::initialFocus() const
{
    return m_start;
}

bool TFrmGBackSetBillSearch::prepareSearch(QString *statement)
{
    // The dates as the pickers show them: a typed text that names no date
    // gives no text here, and the range check refuses it.
    const QDate startDate = m_start->enteredDate();
    const QDate endDate = m_end->enteredDate();
    // Both ends use the same yyyyMMdd shape as CurrentDate, so the range check compares like with
    // like.
    const QString begin = startDate.toString(QStringLiteral("yyyyMMdd"));
    const QString end = endDate.toString(QStringLiteral("yyyyMMdd"));
    // A reported problem always stops the search: errors go to showError, anything else is shown
    // as a warning under its own caption.
    if (const auto problem = CheckBillSearchRange(begin, end, m_session.qyny, m_session.CurrentDate)) {
        if (problem->isError)
            showError(problem->message);
        else
            showWarning(problem->message, problem->caption);
        return false;
    }
    // Stored only after the range check passes but before the condition dialog, so a cancelled
    // dialog still leaves this range as the last accepted one.
    m_startText = shortDate(startDate);
    m_endText = shortDate(endDate);
    const int kind = SelectedKind();
    setTitle(SettingsQuery::Title(Form::BillSearch, kind));
    QString condition;
    // Cancelling the condition dialog returns false and leaves statement unset.
    if (!askQueryCondition(QStringLiteral("退货设置单查询条件设置："), &condition))
        return false;
    // The statement's shape depends on the session's database type.
    const SearchShape shape = SearchShapeFor(m_session.DatabaseType);
    *statement = BillSearchStatement(kind, begin, end, condition, shape);
    return true;
}

QString TFrmGBackSetBillSearch::conditionPrefix() const
{
    // Before any accepted search there is no range text, and the prefix is empty.
    if (m_startText.isEmpty())
        return QString();
    return BillSearchConditionPrefix(QDate::fromString(m_startText, kShortDate),
                                     QDate::fromString(m_endText, kShortDate));
}

void TFrmGBackSetBillSearch::FormClose()
{
    saveLayoutOnClose();
    SettingsQueryForm::FormClose();
}
