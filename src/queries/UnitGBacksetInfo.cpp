#include "queries/UnitGBacksetInfo.h"

#include <QLabel>
#include <QVBoxLayout>

TFrmGBackSetInfo::TFrmGBackSetInfo(const ModuleSession &session, QWidget *owner)
    : TFrmBase(session, owner, QStringLiteral("配送退货设置信息浏览"))
{
    setObjectName(QStringLiteral("FrmGBackSetInfo"));
    auto *layout = new QVBoxLayout(PanelMain());
    layout->addWidget(addTitleLabel());
    layout->addStretch();
}
