// The base of the module's three forms: a borderless widget that fills its
// host control and carries all content on one panel, PanelMain, which the host
// sizes by message.
#pragma once

#include "host/ModuleSession.h"

#include <QFrame>
#include <QWidget>

class TFrmBase : public QWidget {
    Q_OBJECT
public:
    // `session` is what the form and its helpers work with; `owner` is the
    // host's parent control the form fills.
    TFrmBase(ModuleSession session, QWidget *owner, const QString &caption);
    ~TFrmBase() override;

    QFrame *PanelMain() const { return m_panelMain; }
    const ModuleSession &moduleSession() const { return m_session; }

protected:
    // Derived forms extend the close step with their own work (saving grid
    // layouts) and call the base step last.
    virtual void FormClose();
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Closes the form once it is shown (a form whose creation failed).
    void closeWhenShown();
    // Once shown, the form takes the keyboard focus (unless a control of its
    // own has it already), so that its keys act before the user clicks or
    // tabs into it: the host shows the form as a child of its own window,
    // which leaves the focus where it was.
    void showEvent(QShowEvent *event) override;
    // The control that gets the focus when the form shows: by default the
    // first control of PanelMain that takes the focus by Tab.
    virtual QWidget *initialFocus() const;
    // The form's title on PanelMain: the caption in the module's green.
    class QLabel *addTitleLabel();

private:
    void fillParent();
    void takeFocus();

    ModuleSession m_session;
    QFrame *m_panelMain;
    bool m_closeWhenShown = false;
    bool m_closing = false;
};
