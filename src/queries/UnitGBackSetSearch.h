// The form "退货设置单明细查询": the detail lines of the settings bills of one
// kind over a range of bill dates, read from the month tables of the range.
// Only the head office may use it.
#pragma once

#include "queries/SettingsQueryForm.h"
#include "ui/DatePicker.h"

class TFrmGBackSetBillSearch : public SettingsQueryForm {
    Q_OBJECT
public:
    TFrmGBackSetBillSearch(const ModuleSession &session, QWidget *owner);

    TDatePicker *StartDateEdit() const { return m_start; }
    TDatePicker *EndDateEdit() const { return m_end; }
    // The range of the last search that passed its checks, as short dates.
    QString StartDateText() const { return m_startText; }
    QString EndDateText() const { return m_endText; }

protected:
    void buildPanel(QFrame *panel, QWidget *kindRow) override;
    bool prepareSearch(QString *statement) override;
    QString conditionPrefix() const override;
    SessionLoader sessionLoader() const override;
    void FormClose() override;
    // The start date.
    QWidget *initialFocus() const override;

private:
    TDatePicker *m_start = nullptr;
    TDatePicker *m_end = nullptr;
    QString m_startText;
    QString m_endText;
};
