// The form "退货设置单录入".
#pragma once

#include "host/UnitBaseForm.h"

class TFrmGBackSetInput : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmGBackSetInput(QWidget *owner);
};
