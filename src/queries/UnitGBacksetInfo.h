// The form "配送退货设置信息浏览".
#pragma once

#include "host/UnitBaseForm.h"

class TFrmGBackSetInfo : public TFrmBase {
    Q_OBJECT
public:
    TFrmGBackSetInfo(const ModuleSession &session, QWidget *owner);
};
