// The host's main window: one command per module form; each opens the form
// in a new tab whose page is both the parent control and the host control.
// With a HostSession it also offers the 数据库 menu (connect, the recent
// connections, the demo database) and switches the database without a
// restart; its title names the database and the operator.
#pragma once

#include "ModuleLoader.h"
#include "dataservice/HalvaneMIS_TLB.h"
#include "service/DataServiceFactory.h"

#include <QMainWindow>

class ConnectionDialog;
class HostSession;
class QMenu;
class QMessageBox;
class QTabWidget;

// A tab page that hosts one module form and removes itself when the form
// reports that it is closing.
class HostTabPage : public QWidget {
    Q_OBJECT
public:
    explicit HostTabPage(QWidget *parent = nullptr) : QWidget(parent) {}

signals:
    void formClosed();

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};

class HostMainWindow : public QMainWindow {
    Q_OBJECT
public:
    // A window on a fixed module and service (not owned).
    HostMainWindow(ModuleLoader &module, HalvaneMIS_TLB::ICoorDisp *service, QString operatorCode);
    // A window on the session's module and service, able to switch the database.
    HostMainWindow(HostSession &session, QString operatorCode);

    // Opens a form in a new tab and returns the tab page (null when the
    // module is not loaded).
    HostTabPage *openForm(ModuleForm form);
    QTabWidget *tabs() const { return m_tabs; }
    // The data service the forms are given (not owned).
    HalvaneMIS_TLB::ICoorDisp *service() const;

    // Closes every form through its own exit command, which asks about
    // unsaved rows; false (and the rest left open) when one stays open.
    bool closeAllForms();
    // Closes the forms, then opens the database `options` describe in place
    // of the current one; on success remembers it (when `remember`) and
    // retitles the window. False with *error empty when a form refused to close.
    bool switchDatabase(const DataServiceOptions &options, bool remember, QString *error);

    // Shows the 连接数据库 dialog (filled with `url` when given, `message`
    // above it) until a database opens or the user cancels.
    void promptForDatabase(const QString &url = QString(), const QString &message = QString());
    // The 连接数据库 dialog, filled with the current database and the recent
    // connections (the caller owns it).
    ConnectionDialog *createConnectionDialog();
    // The 关于 box (the caller owns it).
    QMessageBox *createAboutBox();
    // "GoodsBack 退货设置 — <database> — 操作员 <code> <name>", and a note
    // when the operator went in without a password on a demo database.
    QString titleText() const;
    // Rereads the operator's name and sets the title.
    void updateTitle();

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    HostMainWindow(HostSession *session, ModuleLoader &module, HalvaneMIS_TLB::ICoorDisp *service, QString operatorCode);
    void buildMenus();
    void fillRecentMenu();
    void openRecent(const QString &url);
    void openDemo();
    void showAbout();
    void removeClosedPages();
    QString operatorName() const;
    QString databaseName() const;

    HostSession *m_session = nullptr;
    ModuleLoader *m_module;
    HalvaneMIS_TLB::ICoorDisp *m_service;
    QString m_operatorCode;
    QString m_operatorName;
    QByteArray m_operatorShortString;
    QTabWidget *m_tabs;
    QMenu *m_recentMenu = nullptr;
};
