/*
 * Builds the sign-in form: the database, a notice hidden until set, the code and password fields,
 * and a red message line. It then checks each try against OperatorAccounts. tryAccept() is the
 * only place that calls accept(). An admitted operator is stored and the dialog closes. A disabled
 * account, or a check that failed, shows its message and leaves the count alone. A refused try
 * raises m_wrong and disables the fields and OK button for SignInDelayMs(m_wrong) ms; isWaiting()
 * reads that state back from the OK button.
 */
#include "SignInDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

SignInDialog::SignInDialog(OperatorAccounts accounts, const QString &database, const QString &code, QWidget *parent)
    : QDialog(parent), m_accounts(std::move(accounts)), m_code(new QLineEdit(this)), m_password(new QLineEdit(this)),
      m_notice(new QLabel(this)), m_message(new QLabel(this))
{
    setWindowTitle(QStringLiteral("登录"));
    auto *form = new QFormLayout(this);
    auto *where = new QLabel(QStringLiteral("数据库：%1").arg(database), this);
    where->setWordWrap(true);
    form->addRow(where);
    m_notice->setObjectName(QStringLiteral("signInNotice"));
    m_notice->setWordWrap(true);
    m_notice->hide();
    form->addRow(m_notice);
    m_code->setObjectName(QStringLiteral("signInCode"));
    m_code->setText(code);
    m_password->setObjectName(QStringLiteral("signInPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMinimumWidth(220);
    form->addRow(QStringLiteral("操作员编码"), m_code);
    form->addRow(QStringLiteral("密码"), m_password);
    m_message->setObjectName(QStringLiteral("signInMessage"));
    m_message->setStyleSheet(QStringLiteral("color: #b00020;"));
    form->addRow(m_message);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setText(QStringLiteral("登录"));
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, this, &SignInDialog::tryAccept);
    (code.isEmpty() ? m_code : m_password)->setFocus();
}

void SignInDialog::setNotice(const QString &text)
{
    m_notice->setText(text);
    // An empty text hides the notice again, so it takes no space in the form.
    m_notice->setVisible(!text.isEmpty());
}

QString SignInDialog::message() const
{
    return m_message->text();
}

bool SignInDialog::isWaiting() const
{
    // Waiting is read from the OK button's enabled state rather than kept in a field, so
    // setWaiting() is the only thing that changes it.
    return !m_ok->isEnabled();
}

void SignInDialog::setWaiting(bool waiting)
{
    m_ok->setEnabled(!waiting);
    m_code->setEnabled(!waiting);
    m_password->setEnabled(!waiting);
    // Focus returns to the password because the code is kept and the password was cleared after
    // the try.
    if (!waiting)
        m_password->setFocus();
}

void SignInDialog::tryAccept()
{
    // tryAccept() is public, so a call during the pause is ignored here as well as by the disabled
    // OK button.
    if (isWaiting())
        return;
    const QString code = m_code->text().trimmed();
    const SignInOutcome outcome = m_accounts.signIn(code, m_password->text());
    // The password is cleared after every try, whatever the outcome, so each retry must type it
    // again.
    m_password->clear();
    switch (outcome.result) {
    case SignInOutcome::Result::Admitted:
        m_account = outcome.account;
        m_wrong = 0;
        accept();
        return;
    // Disabled and Failed return before m_wrong rises, so they neither lengthen nor reset the run
    // of wrong tries.
    case SignInOutcome::Result::Disabled: m_message->setText(DisabledOperatorMessage(code)); return;
    case SignInOutcome::Result::Failed: m_message->setText(QStringLiteral("无法检查登录：%1").arg(outcome.error)); return;
    case SignInOutcome::Result::Refused: break;
    }
    ++m_wrong;
    // The pause grows with the count of wrong tries in a row. The seconds shown use integer
    // division, so a pause of 1500 ms reads as 1.
    const int pause = SignInDelayMs(m_wrong);
    m_message->setText(WrongSignInMessage() + QStringLiteral("（%1 秒后可再试）").arg(pause / 1000));
    setWaiting(true);
    // The dialog is the timer's context object, so the lambda is not run once the dialog has been
    // destroyed.
    QTimer::singleShot(pause, this, [this] { setWaiting(false); });
}
