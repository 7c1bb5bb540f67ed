// The host's main window: one command per module form; each opens the form
// in a new tab whose page is both the parent control and the host control.
#pragma once

#include "ModuleLoader.h"
#include "dataservice/HalvaneMIS_TLB.h"

#include <QMainWindow>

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
    HostMainWindow(ModuleLoader &module, HalvaneMIS_TLB::ICoorDisp *service, QString operatorCode);

    // Opens a form in a new tab and returns the tab page.
    HostTabPage *openForm(ModuleForm form);
    QTabWidget *tabs() const { return m_tabs; }
    // The data service the forms are given (not owned).
    HalvaneMIS_TLB::ICoorDisp *service() const { return m_service; }

protected:
    bool event(QEvent *event) override;

private:
    void removeClosedPages();

    ModuleLoader &m_module;
    HalvaneMIS_TLB::ICoorDisp *m_service;
    QByteArray m_operatorShortString;
    QTabWidget *m_tabs;
};
