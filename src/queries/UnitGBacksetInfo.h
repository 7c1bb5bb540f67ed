// The form "配送退货设置信息浏览": the return settings in force, read from the
// live settings tables. Any unit may use it.
#pragma once

#include "queries/SettingsQueryForm.h"

class TFrmGBackSetInfo : public SettingsQueryForm {
    Q_OBJECT
public:
    TFrmGBackSetInfo(const ModuleSession &session, QWidget *owner);

protected:
    void buildPanel(QFrame *panel, QWidget *kindRow) override;
    bool prepareSearch(QString *statement) override;
    QString conditionPrefix() const override;
    void FormClose() override;
    void showEvent(QShowEvent *event) override;
};
