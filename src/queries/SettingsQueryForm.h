// What the bill search and the settings browser share: the tool bar, the kind
// buttons, the condition pane, the query grid with the fields and columns of
// the selected kind, the keys, the query with its wait window, the filter,
// the refresh of the footer and the condition pane, and the column layout
// kept per kind. The two forms add their own panel, statements, titles,
// condition prefix and creation checks.
#pragma once

#include "dataservice/ClientDataSet.h"
#include "host/UnitBaseForm.h"
#include "lookup/SessionLoaders.h"
#include "lookup/SessionParams.h"
#include "queries/QueryKinds.h"

#include <QPointer>

#include <array>
#include <memory>

class QAction;
class QFrame;
class QHBoxLayout;
class QMenu;
class QPlainTextEdit;
class QRadioButton;
class QToolBar;
class QToolButton;
class TAdvDBGridEh;
class TQuernClass;
struct QueryReportParams;

class SettingsQueryForm : public TFrmBase {
    Q_OBJECT
public:
    ~SettingsQueryForm() override;

    TAdvDBGridEh *Grid() const { return m_grid; }
    ClientDataSet &CdsPass() { return m_data; }
    QPlainTextEdit *MemoCondition() const { return m_memoCondition; }
    QFrame *PanelYM() const { return m_panelYM; }
    QRadioButton *KindButton(int kind) const { return m_kindButtons.at(std::size_t(kind)); }
    QToolButton *ToolButton(const QString &name) const;
    QMenu *MenuDyfs() const { return m_menuDyfs; }
    // 只打合计 is ticked: prints give the header and the count only.
    bool TotalsOnly() const;
    const SessionParams &Session() const { return m_session; }
    bool CreateFailed() const { return m_createFailed; }
    // The kind whose fields and columns the grid has.
    int AppliedKind() const { return m_appliedKind; }
    int SelectedKind() const;
    QString Title() const { return m_title; }
    // True while rows of a search are loaded (the result set is open).
    bool IsLoaded() const { return m_loaded; }

    void btnSearchClick();
    void ButFilterClick();
    void btnChooseClick();
    void btnShowClick();
    void btnHandClick();
    void btnExitClick();
    void btnPreviewClick();
    void btnPrintClick();

protected:
    SettingsQueryForm(const ModuleSession &session, QWidget *owner, const QString &caption,
                      SettingsQuery::Form form, int panelHeight);

    // Builds the panel's own controls; `kindRow` holds "退货类别:" and the
    // kind buttons, for the form to place.
    virtual void buildPanel(QFrame *panel, QWidget *kindRow) = 0;
    // The statement of a search of the selected kind, ready to run; false
    // when a check failed or the condition dialog was cancelled.
    virtual bool prepareSearch(QString *statement) = 0;
    // The first line of the condition pane's text.
    virtual QString conditionPrefix() const = 0;
    // The loader of the form's session, with its refusal of units that may
    // not use the form.
    virtual SessionLoader sessionLoader() const = 0;

    // Loads the session parameters, runs the checks and applies kind 0; the
    // forms call it at the end of their constructors.
    void startUp();
    // Runs the condition dialog; false when it was cancelled.
    bool askQueryCondition(const QString &dialogTitle, QString *condition);
    void setTitle(const QString &title) { m_title = title; }
    void saveLayout(int kind);
    void showError(const QString &text);
    void showWarning(const QString &text, const QString &caption);
    QWidget *messageOwner();
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool formKey(int key, Qt::KeyboardModifiers modifiers);
    void saveLayoutOnClose();
    // The report's variables and header from the session, the title and the
    // condition pane.
    QueryReportParams reportParams() const;
    QToolBar *toolBar() const { return m_toolbar; }
    TQuernClass *quern() const { return m_quern.get(); }
    // Runs a search statement and shows its rows, as a confirmed search does.
    void runQuery(const QString &statement);

    SessionParams m_session;

private:
    void buildToolbar(QWidget *parent);
    QWidget *buildKindRow(QWidget *parent);
    void buildGrid(QWidget *parent);
    void watchFormKeys();
    void applyKind(int kind);
    void kindToggled(int kind, bool checked);
    void loadResult(const ClientDataSet &result);
    void refresh();

    SettingsQuery::Form m_form;
    std::unique_ptr<TQuernClass> m_quern;
    ClientDataSet m_data;
    QToolBar *m_toolbar = nullptr;
    QFrame *m_panelYM = nullptr;
    QPlainTextEdit *m_memoCondition = nullptr;
    TAdvDBGridEh *m_grid = nullptr;
    QMenu *m_menuDyfs = nullptr;
    QAction *m_mAll = nullptr;
    QAction *m_mSum = nullptr;
    std::array<QRadioButton *, SettingsQuery::kKindCount> m_kindButtons{};
    int m_appliedKind = -1;
    bool m_kindPressed = false;
    bool m_loaded = false;
    bool m_createFailed = false;
    QString m_title;
};
