/*
 * Asks for the first operator of a new database: a code, a name and a password typed twice.
 * tryAccept() gates the OK button. It reads the fields through initialisation(), which trims code
 * and name but not the password, and warns and focuses a field on the first failed check. The
 * dialog closes only when all checks pass. ConnectionDialog reads the result through
 * initialisation() once exec() reports acceptance.
 */
#include "FirstOperatorDialog.h"

#include "service/OperatorChecks.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

#include <tuple>

namespace {

const QString kDialogTitle = QStringLiteral("初始化新数据库");

// An edit for one of the operator's fields: its hint says the limit, and its
// length in characters only bounds what can be typed (the check decides).
QLineEdit *operatorEdit(const char *name, OperatorField field, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setPlaceholderText(OperatorFieldHint(field));
    edit->setMaxLength(OperatorFieldBytes(field));
    // Wide enough for the hint to be read whole.
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(edit->placeholderText()) + 24);
    return edit;
}

} // namespace

FirstOperatorDialog::FirstOperatorDialog(const QString &suggestedCode, QWidget *parent)
    : QDialog(parent), m_code(operatorEdit("initOperatorCode", OperatorField::Code, this)),
      m_name(operatorEdit("initOperatorName", OperatorField::Name, this)), m_password(new QLineEdit(this)),
      m_again(new QLineEdit(this))
{
    setWindowTitle(kDialogTitle);
    auto *form = new QFormLayout(this);
    form->addRow(new QLabel(QStringLiteral("新数据库的第一位操作员："), this));
    // The suggested code is only a starting value and can be edited.
    m_code->setText(suggestedCode);
    form->addRow(QStringLiteral("操作员编码"), m_code);
    form->addRow(QStringLiteral("操作员名称"), m_name);
    for (QLineEdit *edit : {m_password, m_again})
        edit->setEchoMode(QLineEdit::Password);
    m_password->setObjectName(QStringLiteral("initOperatorPassword"));
    m_again->setObjectName(QStringLiteral("initOperatorPasswordAgain"));
    form->addRow(QStringLiteral("密码"), m_password);
    form->addRow(QStringLiteral("再输入一次"), m_again);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // OK goes to tryAccept() rather than accept(), so the dialog stays open until the checks pass.
    connect(buttons, &QDialogButtonBox::accepted, this, &FirstOperatorDialog::tryAccept);
}

DatabaseInitialisation FirstOperatorDialog::initialisation() const
{
    DatabaseInitialisation init;
    init.operatorCode = m_code->text().trimmed();
    init.operatorName = m_name->text().trimmed();
    // The password is not trimmed, so spaces count and must match in both fields.
    init.password = m_password->text();
    return init;
}

void FirstOperatorDialog::tryAccept()
{
    const DatabaseInitialisation typed = initialisation();
    // Blank code or name is reported before any length check.
    if (typed.operatorCode.isEmpty() || typed.operatorName.isEmpty()) {
        QMessageBox::warning(this, kDialogTitle, QStringLiteral("请填写操作员编码和名称。"));
        return;
    }
    // Code is checked before name; the first value over its limit gets the warning and the focus.
    for (const auto &[field, label, value, edit] :
         {std::tuple{OperatorField::Code, QStringLiteral("操作员编码"), typed.operatorCode, m_code},
          std::tuple{OperatorField::Name, QStringLiteral("操作员名称"), typed.operatorName, m_name}}) {
        if (const QString tooLong = OperatorValueTooLong(field, label, value); !tooLong.isEmpty()) {
            QMessageBox::warning(this, kDialogTitle, tooLong);
            edit->setFocus();
            return;
        }
    }
    // An empty password and a mismatch share this branch; the message tells which one, and focus
    // returns to the first password field.
    if (typed.password.isEmpty() || typed.password != m_again->text()) {
        QMessageBox::warning(this, kDialogTitle,
                             typed.password.isEmpty() ? QStringLiteral("请为这位操作员设置密码。")
                                                      : QStringLiteral("两次输入的密码不一致。"));
        m_password->setFocus();
        return;
    }
    accept();
}
