// The form "退货设置单明细查询".
#pragma once

#include "host/UnitBaseForm.h"

class TFrmGBackSetBillSearch : public TFrmBase {
    Q_OBJECT
public:
    TFrmGBackSetBillSearch(const ModuleSession &session, QWidget *owner);
};
