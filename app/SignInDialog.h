// 登录: asks the operator code and password before the host works on a
// database. A wrong code or password gets one answer that does not say
// which, and the dialog waits longer after each further wrong try before it
// takes the next.
#pragma once

#include "service/OperatorAccounts.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class SignInDialog : public QDialog {
    Q_OBJECT
public:
    // `database`: as the host shows it; `code`: offered in the code field.
    SignInDialog(OperatorAccounts accounts, const QString &database, const QString &code, QWidget *parent = nullptr);

    // The operator signed in once the dialog accepted.
    const OperatorAccount &account() const { return m_account; }
    QString message() const;
    // A note above the fields (why nobody can sign in yet).
    void setNotice(const QString &text);
    // Wrong tries in a row so far.
    int wrongTries() const { return m_wrong; }
    // Whether the dialog is waiting out the pause after a wrong try.
    bool isWaiting() const;

    void tryAccept();

private:
    void setWaiting(bool waiting);

    OperatorAccounts m_accounts;
    OperatorAccount m_account;
    QLineEdit *m_code;
    QLineEdit *m_password;
    QLabel *m_notice;
    QLabel *m_message;
    QPushButton *m_ok;
    int m_wrong = 0;
};
