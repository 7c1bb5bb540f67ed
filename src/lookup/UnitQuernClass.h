// TQuernClass, the lookup service each form owns: it learns the SQL dialect
// from the data service once, loads the form's session parameters, and runs
// the popup lookups of departments, department classes and goods in the
// caller's panel.
//
// Calling a lookup: start it with the text typed by the user; it returns at
// once, either completed (the result record is filled and the focus is on the
// accept target), with nothing found (the record's code is empty), or with the
// popup list showing. Then call WaitForLookup(), which processes events until
// the list is hidden, and test the record's code: empty means no choice.
#pragma once

#include "dataservice/DataServiceClient.h"
#include "dataservice/HalvaneMIS_TLB.h"
#include "lookup/LookupChoices.h"
#include "lookup/LookupEngine.h"
#include "lookup/LookupView.h"
#include "lookup/PopupList.h"
#include "lookup/SessionLoaders.h"
#include "lookup/SessionParams.h"
#include "lookup/DbDialect.h"

#include <QColor>
#include <QMessageBox>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class TQuernClass : public QObject, private LookupView {
    Q_OBJECT
public:
    // Shows a message box: icon, caption, text. The default shows a modal
    // QMessageBox owned by the service's owner window.
    using MessageSink = std::function<void(QMessageBox::Icon, const QString &, const QString &)>;

    // Asks the service for its dialect; when asking fails, warns with
    // "获取数据库类型失败!" and uses "SQLSERVER". `ownerWindow` owns the
    // service's message boxes (the session's owner window).
    TQuernClass(HalvaneMIS_TLB::ICoorDisp *dataService, QWidget *ownerWindow, MessageSink messages = {});
    ~TQuernClass() override;

    const QString &DatabaseType() const { return m_engine->databaseType(); }
    const DbDialect &Dialect() const { return m_engine->statements().dialect(); }
    QWidget *OwnerWindow() const;
    const DataServiceClient &DataService() const { return m_engine->client(); }
    // Receives the rows of every query the service runs.
    ClientDataSet &ResultSet() { return m_engine->resultSet(); }

    // Fills the selected fields of `params`; the caller sets OperatorCode
    // first. False with the reason in `errorText` (nothing is shown).
    bool LoadSessionParams(SessionParams &params, const SessionParamSet &which, QString &errorText);
    // Loads a form's session with its named loader (LoadEntrySession, …)
    // through this service; nothing is shown.
    SessionOutcome LoadSession(SessionLoader loader, SessionParams &params);

    // The lookups. `hostPanel` receives the list at (`left`, `top`) in its
    // coordinates, moved to stay inside it; `colour` is the list's background.
    // `cancelTarget` gets the focus on Esc or Enter without a row,
    // `acceptTarget` after a completed choice.
    LookupOutcome LookupDepartment(int kind, QWidget *hostPanel, int left, int top, const QColor &colour,
                                   DepartmentChoice &result, const QString &searchText, QWidget *cancelTarget,
                                   QWidget *acceptTarget, const QString &controlFlag);
    LookupOutcome LookupDepartmentClass(int kind, QWidget *hostPanel, int left, int top, const QColor &colour,
                                        DepartmentClassChoice &result, const QString &searchText,
                                        QWidget *cancelTarget, QWidget *acceptTarget);
    LookupOutcome LookupGoods(int kind, QWidget *hostPanel, int left, int top, const QColor &colour,
                              GoodsChoice &result, const QString &searchText, QWidget *cancelTarget,
                              QWidget *acceptTarget);

    // True while the popup list is showing (a lookup waits for the user).
    bool IsListShowing() const;
    PopupList *List() const { return m_list; }

    QString LookupKind() const { return m_engine->lookupKindText(); }
    int LookupLevel() const { return m_engine->lookupLevel(); }
    bool ChoicePending() const { return m_engine->choicePending(); }
    const QString &SearchText() const { return m_engine->searchText(); }
    const QString &TypeFilter() const { return m_engine->typeFilter(); }
    const QString &SystemYearMonth() const { return m_engine->systemYearMonth(); }
    const QString &StockMode() const { return m_engine->stockMode(); }

signals:
    // The popup list was hidden (choice made, cancelled, or focus lost).
    void lookupFinished();

private:
    void beginLookup(QWidget *hostPanel, int left, int top, const QColor &colour, QWidget *cancelTarget,
                     QWidget *acceptTarget);
    PopupList *ensureList();
    void message(QMessageBox::Icon icon, const QString &caption, const QString &text) const;
    void onEnter();

    // LookupView
    void setupList(const ListLayout &layout) override;
    void showRows(const QList<QStringList> &rows) override;
    void hideList() override;
    bool isListShown() const override;
    void focusAcceptTarget() override;
    void focusCancelTarget() override;
    void showError(const QString &text) override;

    QPointer<QWidget> m_owner;
    MessageSink m_messages;
    // Lives in the caller's panel while a lookup runs; the service deletes it
    // unless the panel has already done so.
    QPointer<PopupList> m_list;
    QPointer<QWidget> m_panel;
    QPointer<QWidget> m_cancelTarget;
    QPointer<QWidget> m_acceptTarget;
    QPoint m_wanted;
    QColor m_colour = Qt::white;
    std::unique_ptr<LookupEngine> m_engine;
};

// Processes user-interface events until the lookup's list is hidden or the
// lookup service is gone. Returns at once when no list is showing.
void WaitForLookup(TQuernClass &quern);
