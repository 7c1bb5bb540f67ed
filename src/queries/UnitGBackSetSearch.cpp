#include "queries/UnitGBackSetSearch.h"

#include "queries/QueryStatements.h"
#include "queries/ResultReport.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

using namespace SettingsQuery;

namespace {

// Dates as the pickers and the condition pane show them, whatever the locale.
const QString kShortDate = QStringLiteral("yyyy-MM-dd");

QDateEdit *datePicker(const QString &name, QWidget *parent)
{
    auto *picker = new QDateEdit(parent);
    picker->setObjectName(name);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(kShortDate);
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
    if (CreateFailed())
        return;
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

QString TFrmGBackSetBillSearch::sessionRefusal() const
{
    return HeadOfficeRefusal(m_session.dwlx);
}

bool TFrmGBackSetBillSearch::prepareSearch(QString *statement)
{
    const QString begin = m_start->date().toString(QStringLiteral("yyyyMMdd"));
    const QString end = m_end->date().toString(QStringLiteral("yyyyMMdd"));
    if (const auto problem = CheckBillSearchRange(begin, end, m_session.qyny, m_session.CurrentDate)) {
        if (problem->isError)
            showError(problem->message);
        else
            showWarning(problem->message, problem->caption);
        return false;
    }
    m_startText = shortDate(m_start->date());
    m_endText = shortDate(m_end->date());
    const int kind = SelectedKind();
    setTitle(SettingsQuery::Title(Form::BillSearch, kind));
    QString condition;
    if (!askQueryCondition(QStringLiteral("退货设置单查询条件设置："), &condition))
        return false;
    *statement = BillSearchFinal(WrapWithCondition(BillSearchBase(kind, begin, end), condition), begin, end);
    return true;
}

QString TFrmGBackSetBillSearch::conditionPrefix() const
{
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
