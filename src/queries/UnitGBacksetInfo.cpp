#include "queries/UnitGBacksetInfo.h"

#include "queries/QueryStatements.h"
#include "queries/ResultReport.h"

#include <QHBoxLayout>
#include <QRadioButton>

using namespace SettingsQuery;

TFrmGBackSetInfo::TFrmGBackSetInfo(const ModuleSession &session, QWidget *owner)
    : SettingsQueryForm(session, owner, QStringLiteral("配送退货设置信息浏览"), Form::Browser, 36)
{
    setObjectName(QStringLiteral("FrmGBackSetInfo"));
    startUp();
}

void TFrmGBackSetInfo::buildPanel(QFrame *panel, QWidget *kindRow)
{
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(8, 1, 8, 1);
    layout->addWidget(kindRow);
}

void TFrmGBackSetInfo::showEvent(QShowEvent *event)
{
    SettingsQueryForm::showEvent(event);
    if (!CreateFailed())
        KindButton(KindNonReturnable)->setFocus();
}

bool TFrmGBackSetInfo::prepareSearch(QString *statement)
{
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

void TFrmGBackSetInfo::FormClose()
{
    // The browser closes first and keeps its layout after.
    SettingsQueryForm::FormClose();
    saveLayoutOnClose();
}
