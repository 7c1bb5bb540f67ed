/*
 * Reads and changes operator accounts in the operator table, and handles sign-in by code and
 * password or by the PostgreSQL login. Each read uses selectAccounts, whose column order
 * accountFrom depends on. Each write goes through execute, which logs the statement and its
 * result. add, bindLogin, setPassword and disable first call find; an empty lookup error means "no
 * such operator", a filled one means the query failed.
 */
#include "service/OperatorAccounts.h"

#include "common/ReturnSchema.h"
#include "common/SqlText.h"
#include "service/PasswordHash.h"
#include "service/SqlRun.h"
#include "service/StatementLog.h"

#include <QDateTime>
#include <QSqlQuery>

#include <algorithm>

namespace {

QString operatorTable()
{
    return QLatin1String(ReturnSchema::kOperatorTable);
}

OperatorAccount accountFrom(const QSqlQuery &query)
{
    OperatorAccount account;
    account.code = query.value(0).toString().trimmed();
    account.name = query.value(1).toString().trimmed();
    const QString stored = query.value(2).toString();
    // A demo marker counts as no password, so hasPassword is true only for a real, non-blank hash.
    account.demo = IsDemoPasswordMarker(stored);
    account.hasPassword = !account.demo && !stored.trimmed().isEmpty();
    account.disabled = query.value(3).toString().trimmed() == QLatin1String("1");
    account.login = query.value(4).toString().trimmed();
    return account;
}

QString selectAccounts()
{
    return QStringLiteral("select f_zybm,f_zymc,f_mmhash,f_ty,f_dlm from %1").arg(operatorTable());
}

// A hash of nothing anyone types, checked against when the code is unknown,
// so that an unknown code takes as long to refuse as a wrong password.
const QString &decoyHash()
{
    static const QString hash = HashPassword(QStringLiteral("\x01 not a password \x01"));
    return hash;
}

} // namespace

QString WrongSignInMessage()
{
    return QStringLiteral("操作员编码或密码不正确。");
}

QString DisabledOperatorMessage(const QString &code)
{
    return QStringLiteral("操作员 %1 已停用，不能登录。").arg(code);
}

int SignInDelayMs(int wrongInARow)
{
    if (wrongInARow <= 0)
        return 0;
    // The delay doubles from 1 s per wrong attempt in a row, shifting by at most 5: 1 gives 1000,
    // 3 gives 4000, 6 or more would give 32000 and are capped at 30000.
    return std::min(1000 << std::min(wrongInARow - 1, 5), 30000);
}

std::optional<OperatorAccount> OperatorAccounts::find(const QString &code, QString *error) const
{
    // An unacceptable code returns nullopt with *error untouched, the same as an unknown code.
    if (!SqlAcceptable(code))
        return std::nullopt;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.exec(selectAccounts() + QStringLiteral(" where f_zybm=") + SqlQuote(code))) {
        if (error)
            *error = EngineMessages(query.lastError()).join(QLatin1Char(' '));
        return std::nullopt;
    }
    if (!query.next())
        return std::nullopt;
    return accountFrom(query);
}

SignInOutcome OperatorAccounts::signIn(const QString &code, const QString &password) const
{
    SignInOutcome outcome;
    LogEntry entry;
    entry.at = QDateTime::currentDateTime();
    entry.operation = QStringLiteral("SignIn");
    entry.argument = QStringLiteral("operator %1").arg(code);
    QString error;
    QString stored;
    std::optional<OperatorAccount> account;
    // An unacceptable code is not looked up, so it ends in the unknown-code branch below and is
    // refused after the decoy check.
    if (SqlAcceptable(code)) {
        QSqlQuery query(m_db);
        query.setForwardOnly(true);
        if (!query.exec(selectAccounts() + QStringLiteral(" where f_zybm=") + SqlQuote(code))) {
            outcome.result = SignInOutcome::Result::Failed;
            outcome.error = EngineMessages(query.lastError()).join(QLatin1Char(' '));
        } else if (query.next()) {
            account = accountFrom(query);
            stored = query.value(2).toString().trimmed();
        }
    }
    if (outcome.result != SignInOutcome::Result::Failed) {
        // Demo accounts are admitted without checking the password. The disabled flag is looked at
        // only after the password matched, so a wrong password on a disabled account reads as
        // Refused.
        if (account && account->demo) {
            outcome.result = account->disabled ? SignInOutcome::Result::Disabled : SignInOutcome::Result::Admitted;
        } else if (account && PasswordMatches(stored, password)) {
            outcome.result = account->disabled ? SignInOutcome::Result::Disabled : SignInOutcome::Result::Admitted;
        } else {
            if (!account)
                PasswordMatches(decoyHash(), password);
            outcome.result = SignInOutcome::Result::Refused;
        }
    }
    if (outcome.admitted())
        outcome.account = *account;
    entry.ok = outcome.admitted();
    // The log entry names only the operator code; on a failed query its outcome carries the
    // engine's message.
    entry.outcome = outcome.admitted() ? QStringLiteral("admitted")
        : outcome.result == SignInOutcome::Result::Failed ? outcome.error
                                                          : QStringLiteral("refused");
    if (m_log)
        m_log->write(entry);
    return outcome;
}

SignInOutcome OperatorAccounts::signInByLogin() const
{
    SignInOutcome outcome;
    LogEntry entry;
    entry.at = QDateTime::currentDateTime();
    entry.operation = QStringLiteral("SignIn");
    entry.argument = QStringLiteral("the database login %1").arg(m_db.userName());
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    // Only on PostgreSQL is the login matched against current_user, the user the server
    // authenticated. The first operator bound to that login is taken.
    if (m_db.driverName() != QLatin1String("QPSQL")) {
        outcome.result = SignInOutcome::Result::Failed;
        outcome.error = QStringLiteral("--bind-operator needs a PostgreSQL connection: on it the server checks the login");
    } else if (!query.exec(selectAccounts() + QStringLiteral(" where f_dlm=current_user"))) {
        outcome.result = SignInOutcome::Result::Failed;
        outcome.error = EngineMessages(query.lastError()).join(QLatin1Char(' '));
    } else if (!query.next()) {
        outcome.result = SignInOutcome::Result::Failed;
        outcome.error = QStringLiteral("数据库登录“%1”没有绑定任何操作员（goodsback operator bind CODE LOGIN）。")
                            .arg(m_db.userName());
    } else {
        outcome.account = accountFrom(query);
        outcome.result = outcome.account.disabled ? SignInOutcome::Result::Disabled : SignInOutcome::Result::Admitted;
    }
    entry.ok = outcome.admitted();
    entry.outcome = outcome.admitted() ? QStringLiteral("admitted as operator %1").arg(outcome.account.code)
                                       : outcome.error.isEmpty() ? QStringLiteral("refused") : outcome.error;
    if (m_log)
        m_log->write(entry);
    return outcome;
}

bool OperatorAccounts::bindLogin(const QString &code, const QString &login, QString *error)
{
    if (!SqlAcceptable(login)) {
        *error = QStringLiteral("the login holds a character no statement can carry");
        return false;
    }
    QString lookup;
    // An empty login clears the binding with null. A non-empty one is refused when another
    // operator already holds it, or when listing the accounts failed.
    if (!find(code, &lookup)) {
        *error = lookup.isEmpty() ? QStringLiteral("no operator %1").arg(code) : lookup;
        return false;
    }
    if (!login.isEmpty()) {
        for (const OperatorAccount &other : list(&lookup))
            if (other.login == login && other.code != code) {
                *error = QStringLiteral("the login %1 is bound to operator %2 already").arg(login, other.code);
                return false;
            }
        if (!lookup.isEmpty()) {
            *error = lookup;
            return false;
        }
    }
    return execute(QStringLiteral("BindOperatorLogin"),
                   QStringLiteral("update %1 set f_dlm=%2 where f_zybm=%3")
                       .arg(operatorTable(), login.isEmpty() ? QStringLiteral("null") : SqlQuote(login), SqlQuote(code)),
                   error);
}

QList<OperatorAccount> OperatorAccounts::list(QString *error) const
{
    QList<OperatorAccount> accounts;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.exec(selectAccounts() + QStringLiteral(" order by f_zybm"))) {
        *error = EngineMessages(query.lastError()).join(QLatin1Char(' '));
        return accounts;
    }
    while (query.next())
        accounts.append(accountFrom(query));
    return accounts;
}

bool OperatorAccounts::execute(const QString &operation, const QString &statement, QString *error) const
{
    LogEntry entry;
    entry.at = QDateTime::currentDateTime();
    entry.operation = operation;
    entry.statements = {statement};
    QString why;
    // The log entry records the statement even when it fails, with the failure text in its errors.
    entry.ok = RunStatement(m_db, statement, &why);
    entry.outcome = entry.ok ? QStringLiteral("ok") : QString();
    if (!entry.ok)
        entry.errors = {why};
    if (m_log)
        m_log->write(entry);
    if (!entry.ok)
        *error = why;
    return entry.ok;
}

bool OperatorAccounts::add(const QString &code, const QString &name, const QString &password, QString *error)
{
    if (!SqlAcceptable(code) || !SqlAcceptable(name)) {
        *error = QStringLiteral("the operator's code or name holds a character no statement can carry");
        return false;
    }
    QString lookup;
    // A failed lookup leaves its message in lookup, so that is reported instead of adding the
    // operator over an unknown state.
    if (find(code, &lookup)) {
        *error = QStringLiteral("operator %1 exists already (goodsback operator passwd sets its password)").arg(code);
        return false;
    }
    if (!lookup.isEmpty()) {
        *error = lookup;
        return false;
    }
    const QString hash = HashPassword(password);
    if (hash.isEmpty()) {
        *error = QStringLiteral("the password could not be hashed");
        return false;
    }
    return execute(QStringLiteral("AddOperator"),
                   QStringLiteral("insert into %1 (f_zybm,f_zymc,f_mmhash,f_ty) values (%2,%3,%4,'0')")
                       .arg(operatorTable(), SqlQuote(code), SqlQuote(name), SqlQuote(hash)),
                   error);
}

bool OperatorAccounts::setPassword(const QString &code, const QString &password, QString *error)
{
    QString lookup;
    if (!find(code, &lookup)) {
        *error = lookup.isEmpty() ? QStringLiteral("no operator %1").arg(code) : lookup;
        return false;
    }
    const QString hash = HashPassword(password);
    if (hash.isEmpty()) {
        *error = QStringLiteral("the password could not be hashed");
        return false;
    }
    // Setting a password also re-enables the operator and replaces a demo marker, so a demo
    // operator needs the password from then on.
    return execute(QStringLiteral("SetOperatorPassword"),
                   QStringLiteral("update %1 set f_mmhash=%2,f_ty='0' where f_zybm=%3")
                       .arg(operatorTable(), SqlQuote(hash), SqlQuote(code)),
                   error);
}

bool OperatorAccounts::disable(const QString &code, QString *error)
{
    QString lookup;
    if (!find(code, &lookup)) {
        *error = lookup.isEmpty() ? QStringLiteral("no operator %1").arg(code) : lookup;
        return false;
    }
    // Disabling keeps the stored hash, and setPassword enables the operator again.
    return execute(QStringLiteral("DisableOperator"),
                   QStringLiteral("update %1 set f_ty='1' where f_zybm=%2").arg(operatorTable(), SqlQuote(code)), error);
}

bool OperatorAccounts::anyCanSignIn() const
{
    QSqlQuery query(m_db);
    // A failed query or a missing row counts as yes; only a count of zero returns false.
    return !query.exec(QStringLiteral("select count(*) from %1 where f_mmhash is not null and f_mmhash<>''").arg(operatorTable()))
        || !query.next() || query.value(0).toLongLong() > 0;
}

bool OperatorAccounts::isDemoDatabase() const
{
    QSqlQuery query(m_db);
    // True only when the query succeeds and at least one operator holds the demo marker; any
    // failure reads as not a demo database.
    return query.exec(QStringLiteral("select count(*) from %1 where f_mmhash=%2")
                          .arg(operatorTable(), SqlQuote(QLatin1String(kDemoPasswordMarker))))
        && query.next() && query.value(0).toLongLong() > 0;
}
