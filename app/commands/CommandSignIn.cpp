/*
 * Gathers an operator's code and password for window-free commands and signs that operator in on
 * the SQL data service. A password is taken from an environment variable first, then from the
 * first line of a file, then from a terminal prompt that does not echo. New passwords must also be
 * non-empty, and on a terminal they are typed twice. Sign-in either takes the operator bound to
 * the database login or checks the given code with a password. On a terminal a wrong password may
 * be retried up to three times, with a pause after each refusal.
 */
#include "CommandSignIn.h"

#include "ServiceOptions.h"

#include "dataservice/DataServiceClient.h"
#include "service/DataServiceFactory.h"
#include "service/SqlDataService.h"

#include <QFile>
#include <QThread>

#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace {

// Password attempts allowed on a terminal before the refusal is final; a password from the
// environment or a file gets one attempt only.
constexpr int kTerminalTries = 3;

// The variable's value, or an empty string when it is unset.
QString environmentText(const char *name)
{
    return qEnvironmentVariableIsSet(name) ? qEnvironmentVariable(name) : QString();
}

// One line typed on the terminal with its echo off; none when standard input is no terminal.
std::optional<QString> promptOnTerminal(const QString &prompt)
{
    // Nothing is printed when input is not a terminal; the caller then reports where a password
    // may come from.
    if (!isatty(STDIN_FILENO))
        return std::nullopt;
    // The prompt goes to standard error so that standard output carries only the command's own
    // output.
    std::fprintf(stderr, "%s", prompt.toLocal8Bit().constData());
    std::fflush(stderr);
    termios saved{};
    // When the terminal's attributes cannot be read, the line is still read, but with echo on.
    const bool quiet = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (quiet) {
        termios silent = saved;
        silent.c_lflag &= ~tcflag_t(ECHO);
        // TCSAFLUSH also discards input typed before the prompt appeared.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
    }
    char buffer[1024];
    const bool read = std::fgets(buffer, sizeof buffer, stdin) != nullptr;
    // Echo is restored before either return, also when fgets meets end of input.
    if (quiet)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    // The user's Enter was not echoed, so the line break is written here.
    std::fprintf(stderr, "\n");
    if (!read)
        return std::nullopt;
    QString line = QString::fromLocal8Bit(buffer);
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line;
}

// The first line of `path`; none with *error when it cannot be read.
std::optional<QString> firstLineOf(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the password file %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    // Only up to the first newline is read; an empty file yields an empty password, not an error.
    QString line = QString::fromUtf8(file.readLine());
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line;
}

// Sources in order of precedence: a set variable wins even when empty, then a non-empty file name,
// then the terminal. `whereFrom` becomes the error when no terminal line could be read.
std::optional<QString> readPassword(const char *environment, const QString &passwordFile, const QString &prompt,
                                    bool confirm, const QString &whereFrom, QString *error)
{
    if (qEnvironmentVariableIsSet(environment))
        return environmentText(environment);
    if (!passwordFile.isEmpty())
        return firstLineOf(passwordFile, error);
    const std::optional<QString> typed = promptOnTerminal(prompt);
    if (!typed) {
        *error = whereFrom;
        return std::nullopt;
    }
    if (confirm) {
        const std::optional<QString> again = promptOnTerminal(QStringLiteral("再输入一次："));
        // A missing second line and a second line that differs from the first both give no
        // password.
        if (!again || *again != *typed) {
            *error = QStringLiteral("the two passwords typed differ");
            return std::nullopt;
        }
    }
    return typed;
}

} // namespace

// For example, with `given` false and GOODSBACK_OPERATOR set to " 007 ", the result is "007"; when
// it is unset or blank, `fallback` is returned.
QString CommandOperatorCode(const QString &typed, bool given, const QString &fallback)
{
    if (given)
        return typed;
    const QString fromEnvironment = environmentText("GOODSBACK_OPERATOR").trimmed();
    return fromEnvironment.isEmpty() ? fallback : fromEnvironment;
}

std::optional<QString> ReadCommandPassword(const QString &passwordFile, const QString &prompt, bool confirm,
                                           QString *error)
{
    return readPassword("GOODSBACK_PASSWORD", passwordFile, prompt, confirm,
                        QStringLiteral("a password is needed: set GOODSBACK_PASSWORD, give --password-file FILE, "
                                       "or run the command on a terminal to be asked"),
                        error);
}

std::optional<QString> ReadNewOperatorPassword(const QString &passwordFile, const QString &code, QString *error)
{
    const std::optional<QString> password =
        readPassword("GOODSBACK_NEW_PASSWORD", passwordFile, QStringLiteral("操作员 %1 的新密码：").arg(code), true,
                     QStringLiteral("the new password is needed: set GOODSBACK_NEW_PASSWORD, give "
                                    "--new-password-file FILE, or run the command on a terminal to be asked"),
                     error);
    // This check applies to every source, so an empty variable or an empty file is refused as
    // well.
    if (password && password->isEmpty()) {
        *error = QStringLiteral("the new password is empty");
        return std::nullopt;
    }
    return password;
}

CommandSignIn SignInCommandOperator(const DataServiceClient &client, const QString &operatorCode,
                                    const DataServiceOptions &options)
{
    // A service that is not the SQL one admits the given code with no password and no demo flag.
    auto *service = dynamic_cast<SqlDataService *>(client.service());
    if (!service)
        return {kDone, {}, operatorCode, false};
    OperatorAccounts accounts = service->operatorAccounts();
    // With a bound operator no password is read; the database login alone decides.
    if (options.bindOperator) {
        const SignInOutcome outcome = accounts.signInByLogin();
        switch (outcome.result) {
        case SignInOutcome::Result::Admitted: return {kDone, {}, outcome.account.code, false};
        case SignInOutcome::Result::Disabled: return {kRefused, DisabledOperatorMessage(outcome.account.code), {}, false};
        case SignInOutcome::Result::Failed:
        case SignInOutcome::Result::Refused: break;
        }
        // Here both Failed and Refused give kRefused with the outcome's error text.
        return {kRefused, outcome.error, {}, false};
    }
    const QString &passwordFile = options.passwordFile;
    QString error;
    const std::optional<OperatorAccount> known = accounts.find(operatorCode, &error);
    // A lookup error stops before any prompt; an unknown code is not an error, it only leaves
    // `known` empty.
    if (!error.isEmpty())
        return {kFailed, error, {}, false};
    // Only a demo operator goes without a password; an unknown code is asked
    // for one like any other, so that the question tells nothing.
    const bool demo = known && known->demo;
    // Retrying only makes sense when the terminal supplies the password: a variable or a file
    // would give the same password again.
    const bool onTerminal = !qEnvironmentVariableIsSet("GOODSBACK_PASSWORD") && passwordFile.isEmpty();
    for (int attempt = 1;; ++attempt) {
        QString password;
        // A demo operator is signed in with an empty password.
        if (!demo) {
            const std::optional<QString> read =
                ReadCommandPassword(passwordFile, QStringLiteral("操作员 %1 的密码：").arg(operatorCode), false, &error);
            if (!read)
                return {kRefused, error, {}, false};
            password = *read;
        }
        const SignInOutcome outcome = accounts.signIn(operatorCode, password);
        switch (outcome.result) {
        case SignInOutcome::Result::Admitted: return {kDone, {}, outcome.account.code, outcome.account.demo};
        case SignInOutcome::Result::Disabled: return {kRefused, DisabledOperatorMessage(operatorCode), {}, false};
        case SignInOutcome::Result::Failed: return {kFailed, outcome.error, {}, false};
        case SignInOutcome::Result::Refused: break;
        }
        // A wrong guess costs time, more with every further try.
        QThread::msleep(static_cast<unsigned long>(SignInDelayMs(attempt)));
        // On a terminal, attempts 1 and 2 print the message and ask again; attempt 3 returns
        // kRefused.
        if (!onTerminal || attempt == kTerminalTries)
            return {kRefused, WrongSignInMessage(), {}, false};
        std::fprintf(stderr, "%s\n", WrongSignInMessage().toLocal8Bit().constData());
    }
}
