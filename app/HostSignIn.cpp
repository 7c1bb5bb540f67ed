#include "HostSignIn.h"

#include "ConnectionSettings.h"
#include "SignInDialog.h"

#include "service/SqlDataService.h"

std::optional<HostOperator> SignInOnService(HalvaneMIS_TLB::ICoorDisp *service, const QString &code, bool bindOperator,
                                            QWidget *parent, QString *error)
{
    auto *sql = dynamic_cast<SqlDataService *>(service);
    if (!sql)
        return HostOperator{code, false};
    OperatorAccounts accounts = sql->operatorAccounts();
    if (bindOperator) {
        const SignInOutcome outcome = accounts.signInByLogin();
        if (outcome.admitted())
            return HostOperator{outcome.account.code, false};
        *error = outcome.result == SignInOutcome::Result::Disabled ? DisabledOperatorMessage(outcome.account.code)
                                                                   : outcome.error;
        return std::nullopt;
    }
    if (const std::optional<OperatorAccount> known = accounts.find(code); known && known->demo) {
        if (const SignInOutcome outcome = accounts.signIn(code, QString()); outcome.admitted())
            return HostOperator{outcome.account.code, true};
    }
    SignInDialog dialog(std::move(accounts), ConnectionDisplayName(sql->displayName()), code, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return HostOperator{dialog.account().code, dialog.account().demo};
}
