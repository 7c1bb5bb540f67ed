// The form "配送退货设置信息浏览": the return settings in force, read from the
// live settings tables. Any unit may use it.
#pragma once

#include "queries/SettingsQueryForm.h"

class DeletionAuditDialog;
class ReturnabilityPanel;
namespace Returnability {
struct Answer;
}

class TFrmGBackSetInfo : public SettingsQueryForm {
    Q_OBJECT
public:
    TFrmGBackSetInfo(const ModuleSession &session, QWidget *owner);

    // The panel "查询退货资格" beside the grid; null until first opened.
    ReturnabilityPanel *ReturnPanel() const { return m_returnPanel; }
    // The tool-bar button: opens the panel, or closes it when it is open.
    void btnReturnableClick();
    // The tool-bar button 删除记录: the trace of bulk deletions in a dialog
    // (owned by the form), read for the current month.
    DeletionAuditDialog *OpenDeletionAudit();
    // Switches to the kind holding the row that decided `answer`, loads it
    // when needed, selects the row and scrolls to it; false with the reason
    // shown in the panel when the grid cannot show it.
    bool ShowDecidingRow(const Returnability::Answer &answer);

protected:
    void buildPanel(QFrame *panel, QWidget *kindRow) override;
    bool prepareSearch(QString *statement) override;
    QString conditionPrefix() const override;
    SessionLoader sessionLoader() const override;
    void FormClose() override;
    // The first kind button.
    QWidget *initialFocus() const override;

private:
    void addReturnableButton();
    void addDeletionAuditButton();
    ReturnabilityPanel *ensureReturnPanel();
    // Loads the rows of the applied kind under the kept query conditions.
    bool loadAppliedKind();
    void reportToPanel(const QString &text, bool problem);

    ReturnabilityPanel *m_returnPanel = nullptr; // a child of the form
};
