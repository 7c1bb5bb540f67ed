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
    const bool nobodyCan = !accounts.anyCanSignIn();
    SignInDialog dialog(std::move(accounts), ConnectionDisplayName(sql->displayName()), code, parent);
    if (nobodyCan)
        dialog.setNotice(QStringLiteral("这个数据库建于操作员设置密码之前，还没有人能登录：请先用 "
                                        "goodsback operator passwd --database … 编码 设置一位操作员的密码。"
                                        "旧的演示数据库可删除其文件，下次打开时重建。"));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return HostOperator{dialog.account().code, dialog.account().demo};
}
