// The form "退货设置单录入": return settings of a distribution centre entered on
// three pages (non-returnable goods, returnable goods, return dates) and saved
// as settings bills. The page rules live in EntryPage; this form holds the
// controls and wires their events to those rules.
#pragma once

#include "entry/EntryBill.h"
#include "entry/EntryPage.h"
#include "host/UnitBaseForm.h"
#include "lookup/LookupChoices.h"
#include "lookup/SessionParams.h"

#include <QPointer>

#include <array>
#include <functional>
#include <memory>

class ConflictPanel;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabBar;
class QToolBar;
class QToolButton;
class TAdvColumnGrid;
class TQuernClass;

class TFrmGBackSetInput : public TFrmBase {
    Q_OBJECT
public:
    TFrmGBackSetInput(const ModuleSession &session, QWidget *owner);
    ~TFrmGBackSetInput() override;

    // The page grid, row table and distribution centre of the active page.
    int ActivePage() const;
    void SetActivePage(int page);
    TAdvColumnGrid *PageGrid(int page) const;
    EntryPage &Page(int page) const;
    QLineEdit *CodeEdit(int page) const;
    const SessionParams &Session() const { return m_session; }
    TQuernClass *Quern() const { return m_quern.get(); }
    bool CreateFailed() const { return m_createFailed; }

    // The folder in which the workbook chooser opens ("ExcelPath").
    QString ExcelPath() const;
    // Replaces the workbook chooser (tests, the screenshot mode): it gets the
    // folder and returns the chosen file, or "" when cancelled.
    void SetWorkbookChooser(std::function<QString(const QString &)> chooser) { m_workbookChooser = std::move(chooser); }

    void ResetBill();
    // Checks the bill for contradictions first: when there are some, the
    // warning panel shows and the save waits for the user's answer.
    void btnSaveBillClick();
    void btnOkClick();
    void btnpathClick();
    void btnImportClick();
    void btnDeleteClick();
    void ToolButton2Click();
    void btnYyClick();
    void btnhandClick();
    void BtnOperatorClick();
    void btnloadClick();
    void btnExitClick();

protected:
    void FormClose() override;
    void showEvent(QShowEvent *event) override;
    // The code edit of the first page (the grids ask for a centre first).
    QWidget *initialFocus() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct PageControls;
    class GridCursor;
    class GridPolicy;
    class FormFeedback;
    class PanelProgress;
    class GridLookups;

    void buildToolbar(QWidget *parent);
    void buildHeader(QWidget *parent);
    void buildPages(QWidget *parent);
    void buildBottom(QWidget *parent);
    void buildProgressPanel();
    void showProgressPanel(const QString &title);
    void settleProgressPanel();
    void runSave();
    void backToEditing();
    // The pages whose rows the checks before a save look at, the rows being
    // edited committed first.
    std::array<const EntryPage *, 3> pagesToCheck();
    // The panel that holds the input while it shows (progress or warning), or null.
    QWidget *panelShowing() const;
    QString chooseWorkbook(const QString &folder);
    void buildGrid(int page);
    // The grid of page `page` shows the bill's rows of that page.
    void showPageRows(int page);
    // The grid of page `page` shows as many data rows as fill its height.
    void fitPageRows(int page);
    void loadSession();

    void ResetPage(int page);
    void PageControlTabChanged();
    void refreshHeader(int page);
    void headerLookup(int page, QLineEdit *edit, int kind);
    bool gridKeyDown(int page, int key, Qt::KeyboardModifiers modifiers);
    void updateDeleteToggle();
    // The form's own keys (Ctrl+S, Ctrl+D, Escape, F3), wherever they are typed.
    bool formKey(int key, Qt::KeyboardModifiers modifiers);
    void watchFormKeys();
    // The grid may be used only once the page has a distribution centre;
    // otherwise one message and the focus back in the centre's code edit.
    bool guardGridEntry();
    void layOutStrip(QWidget *strip);
    bool keepInputInPanel(QObject *watched, QEvent *event);
    QWidget *messageOwner();
    bool lookupShowing() const;
    int pageOfObject(QObject *object) const;
    void showError(const QString &text);
    void showWarning(const QString &text);

    std::unique_ptr<FormFeedback> m_feedback;
    SessionParams m_session;
    std::unique_ptr<TQuernClass> m_quern;
    bool m_createFailed = false;
    std::unique_ptr<EntryBill> m_bill;
    bool m_newBillPending = false;
    bool m_centreGuardShowing = false;
    bool m_tabSwitched = false;
    bool m_resetDone = false;
    DepartmentChoice m_headerChoice;
    std::function<QString(const QString &)> m_workbookChooser;

    QToolBar *m_toolbar = nullptr;
    QToolButton *m_toolButton2 = nullptr;
    QLineEdit *m_edtRzrq = nullptr;
    QLineEdit *m_edtMonth = nullptr;
    QLineEdit *m_edtdjh = nullptr;
    QLineEdit *m_edtzdr = nullptr;
    QTabBar *m_pageControl = nullptr;
    std::array<std::unique_ptr<PageControls>, 3> m_pages;

    QFrame *m_pnlInfo = nullptr;
    QLabel *m_pnltitle = nullptr;
    QPlainTextEdit *m_listInfo = nullptr;
    QProgressBar *m_gauge = nullptr;
    QPushButton *m_btnOk = nullptr;
    ConflictPanel *m_conflictPanel = nullptr;
};
