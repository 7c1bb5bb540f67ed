#include "entry/UnitGBackSetInput.h"

#include <QLabel>
#include <QVBoxLayout>

TFrmGBackSetInput::TFrmGBackSetInput(QWidget *owner) : TFrmBase(owner, QStringLiteral("退货设置单录入"))
{
    setObjectName(QStringLiteral("FrmGBackSetInput"));
    auto *layout = new QVBoxLayout(PanelMain());
    layout->addWidget(addTitleLabel());
    layout->addStretch();
}
