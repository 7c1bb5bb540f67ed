// Who may sign in: the operators' password hashes and their disabled flag in
// the operator table, read and written with statements whose text values
// all pass the one quoting routine. Every statement is logged as the data
// service logs its calls; a hash in it is masked there.
#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

class StatementLog;

struct OperatorAccount {
    QString code;
    QString name;
    bool hasPassword = false;
    bool demo = false;     // a demo database's operator: no password asked
    bool disabled = false;
    QString login; // the PostgreSQL login bound to the operator
};

struct SignInOutcome {
    enum class Result { Admitted, Refused, Disabled, Failed };
    Result result = Result::Refused;
    OperatorAccount account; // when admitted
    QString error;           // when the database could not be asked
    bool admitted() const { return result == Result::Admitted; }
};

// The one answer to a wrong code or a wrong password: it never says which.
QString WrongSignInMessage();
// The answer when the code and password were right but the operator is disabled.
QString DisabledOperatorMessage(const QString &code);
// How long to wait before answering the n-th wrong sign-in in a row (1-based):
// one second, doubling, at most thirty.
int SignInDelayMs(int wrongInARow);

class OperatorAccounts {
public:
    // `log` may be null.
    OperatorAccounts(QSqlDatabase db, StatementLog *log) : m_db(std::move(db)), m_log(log) {}

    // The operator `code`, or none when the table has no such row (*error
    // set when the database could not be asked).
    std::optional<OperatorAccount> find(const QString &code, QString *error = nullptr) const;
    // Checks a code and password. A demo operator is admitted whatever the
    // password. An unknown code costs as much time as a wrong password.
    SignInOutcome signIn(const QString &code, const QString &password) const;
    // PostgreSQL: the operator bound to the connection's own login, which the
    // server has authenticated; no password of the module's is asked.
    SignInOutcome signInByLogin() const;
    QList<OperatorAccount> list(QString *error) const;

    // Adds an operator with a password (hashed here); refuses an existing code.
    bool add(const QString &code, const QString &name, const QString &password, QString *error);
    // Sets the password of an existing operator (and enables it again).
    bool setPassword(const QString &code, const QString &password, QString *error);
    bool disable(const QString &code, QString *error);
    // Binds the database login `login` to the operator (empty: unbinds); a
    // login bound to another operator is refused.
    bool bindLogin(const QString &code, const QString &login, QString *error);
    // True when any operator of the database signs in without a password
    // (a database made as the demo).
    bool isDemoDatabase() const;
    // True when some operator has a password (or is a demo operator): false
    // on a database set up before passwords were kept.
    bool anyCanSignIn() const;

private:
    bool execute(const QString &operation, const QString &statement, QString *error) const;

    QSqlDatabase m_db;
    StatementLog *m_log;
};
