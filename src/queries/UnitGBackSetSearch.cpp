#include "queries/UnitGBackSetSearch.h"

#include <QLabel>
#include <QVBoxLayout>

TFrmGBackSetBillSearch::TFrmGBackSetBillSearch(const ModuleSession &session, QWidget *owner)
    : TFrmBase(session, owner, QStringLiteral("退货设置单明细查询"))
{
    setObjectName(QStringLiteral("FrmGBackSetBillSearch"));
    auto *layout = new QVBoxLayout(PanelMain());
    layout->addWidget(addTitleLabel());
    layout->addStretch();
}
