// Signing in and `goodsback operator`, on the run's engine: passwords are
// kept only as salted hashes, a wrong code and a wrong password get the same
// answer, the statement log holds no password, and only operators who are
// not disabled get in.
#include "CommandRun.h"

#include "Commands.h"
#include "service/OperatorAccounts.h"
#include "support/TestDatabase.h"

#include "service/SqlDataService.h"

#include <QCoreApplication>
#include <QFile>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <unistd.h>

namespace {

const QString kFirstPassword = QStringLiteral("Erste 密码 1");
const QString kSecondPassword = QStringLiteral("two-second-pw");

class OperatorSignIn : public ::testing::Test {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_TEST_ENGINE();
        // The database sits in an optional so it is built only after the engine check, and a
        // skipped test creates nothing.
        database.emplace("operators");
        // The first password from a file, as a script would give it.
        writeFile(passwordFile(), kFirstPassword + "\n");
        // Operator 001 and the statement log come from this init. Every test later signs in as 001
        // with kFirstPassword, without the newline the file holds, so that sign-in works only if
        // init drops the trailing newline.
        const CommandRun init = command({"init", "--database", database->url(), "--operator", "001", "--operator-name",
                                         "甲", "--password-file", passwordFile(), "--sql-log", logFile()});
        ASSERT_EQ(init.code, 0) << init.err.toStdString();
    }

    QString passwordFile() const { return database->dir().file("password.txt"); }
    QString logFile() const { return database->dir().file("sql.log"); }

    static void writeFile(const QString &path, const QString &text)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }

    static CommandRun command(const QStringList &arguments)
    {
        return RunCaptured(RunCommand, QStringList{"goodsback"} + arguments);
    }

    // `goodsback operator ACTION ...` as `code`, with `password` in GOODSBACK_PASSWORD.
    CommandRun asOperator(const QString &code, const QString &password, const QStringList &arguments) const
    {
        // The password reaches the command through the environment, not the argument list. The
        // scope guard unsets it when the call returns, so no later run inherits it.
        qputenv("GOODSBACK_PASSWORD", password.toUtf8());
        const auto unset = qScopeGuard([] { qunsetenv("GOODSBACK_PASSWORD"); });
        return command(QStringList{"operator"} + arguments
                       + QStringList{"--database", database->url(), "--operator", code, "--sql-log", logFile()});
    }

    // Adds operator `code` with `password` as operator 001.
    CommandRun add(const QString &code, const QString &name, const QString &password) const
    {
        // Two variables are set during an add. GOODSBACK_NEW_PASSWORD carries the new operator's
        // password, and asOperator sets GOODSBACK_PASSWORD for 001's sign-in. Each guard clears
        // its own variable.
        qputenv("GOODSBACK_NEW_PASSWORD", password.toUtf8());
        const auto unset = qScopeGuard([] { qunsetenv("GOODSBACK_NEW_PASSWORD"); });
        return asOperator("001", kFirstPassword, {"add", code, name});
    }

    QString storedHash(const QString &code) const
    {
        QSqlQuery query(database->connection());
        // Reads the stored hash straight from the operator table. If no row matches the code, an
        // empty string comes back.
        EXPECT_TRUE(query.exec("select f_mmhash from tbzyda where f_zybm='" + code + "'"));
        return query.next() ? query.value(0).toString() : QString();
    }

    std::optional<TestDatabase> database;
};

} // namespace

TEST_F(OperatorSignIn, PasswordsAreStoredAsSaltedHashesOnly)
{
    // The second operator gets the same password as the first, so any difference between the two
    // stored hashes can only come from the salt.
    ASSERT_EQ(add("002", "乙", kFirstPassword).code, 0);
    const QString first = storedHash("001");
    const QString second = storedHash("002");
    for (const QString &hash : {first, second}) {
        // The prefix names the Argon2id format. Finding the plain password inside the hash would
        // mean it was stored in the clear.
        EXPECT_TRUE(hash.startsWith("$argon2id$")) << hash;
        EXPECT_FALSE(hash.contains(kFirstPassword)) << hash;
    }
    // The same password, a different salt: a different hash.
    EXPECT_NE(first, second);
    // Both still open their own operator's door.
    for (const QString &code : {QStringLiteral("001"), QStringLiteral("002")}) {
        const CommandRun list = asOperator(code, kFirstPassword, {"list"});
        EXPECT_EQ(list.code, 0) << list.err.toStdString();
        // Each signed-in operator lists the whole table, so 002's line appears whichever of the
        // two signed in.
        EXPECT_TRUE(list.out.contains("002\t乙\tpassword set")) << list.out.toStdString();
    }
}

TEST_F(OperatorSignIn, AWrongCodeAndAWrongPasswordGetTheSameAnswer)
{
    // Three failures are compared: a known code with a bad password, an unknown code, and a code
    // carrying a quote that must not widen the lookup. Each must exit 1 and write nothing to
    // standard output.
    const CommandRun wrongPassword = asOperator("001", "not it", {"list"});
    const CommandRun wrongCode = asOperator("999", kFirstPassword, {"list"});
    const CommandRun quoteInCode = asOperator("00' or '1'='1", kFirstPassword, {"list"});
    for (const CommandRun *run : {&wrongPassword, &wrongCode, &quoteInCode}) {
        EXPECT_EQ(run->code, 1) << run->err.toStdString();
        EXPECT_TRUE(run->err.contains(WrongSignInMessage())) << run->err.toStdString();
        EXPECT_TRUE(run->out.isEmpty()) << run->out.toStdString();
    }
    // Identical error text, with no echo of the code, leaves a caller unable to tell an unknown
    // operator from a wrong password.
    EXPECT_EQ(wrongPassword.err, wrongCode.err);
    EXPECT_EQ(wrongPassword.err, quoteInCode.err);
    EXPECT_FALSE(wrongCode.err.contains("999"));
}

TEST_F(OperatorSignIn, TheStatementLogHoldsNoPassword)
{
    ASSERT_EQ(add("002", "乙", kSecondPassword).code, 0);
    // Operator 002 changes its own password here, signing in with the old one. The new one is
    // cleared from the environment right after the run.
    qputenv("GOODSBACK_NEW_PASSWORD", "third password");
    const CommandRun passwd = asOperator("002", kSecondPassword, {"passwd", "002"});
    qunsetenv("GOODSBACK_NEW_PASSWORD");
    ASSERT_EQ(passwd.code, 0) << passwd.err.toStdString();
    // A failed sign-in also goes through the logged statements, so the wrong guess must be absent
    // from the log as well.
    ASSERT_EQ(asOperator("002", "wrong guess", {"list"}).code, 1);

    QFile log(logFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    // Finding both statement names shows that the password change and the sign-ins were written to
    // the log, so the absence checks below test a log that really holds their statements.
    EXPECT_TRUE(text.contains("SetOperatorPassword")) << text.toStdString();
    EXPECT_TRUE(text.contains("SignIn")) << text.toStdString();
    // mid(10) skips the ten characters of the "$argon2id$" prefix shared by every hash, leaving
    // the salt and digest that belong to one operator. storedHash("002") is read after passwd, so
    // it is the hash of the third password.
    for (const QString &secret : {kFirstPassword, kSecondPassword, QStringLiteral("third password"),
                                  QStringLiteral("wrong guess"), storedHash("001").mid(10), storedHash("002").mid(10)})
        EXPECT_FALSE(text.contains(secret)) << secret.toStdString();
}

TEST_F(OperatorSignIn, ADisabledOperatorIsRefusedAndOnlyTheHeadOfficeManagesOperators)
{
    ASSERT_EQ(add("002", "乙", kSecondPassword).code, 0);
    // 001 disables 002. After that, 002's correct password gets the disabled message instead of a
    // listing.
    ASSERT_EQ(asOperator("001", kFirstPassword, {"disable", "002"}).code, 0);
    const CommandRun disabled = asOperator("002", kSecondPassword, {"list"});
    EXPECT_EQ(disabled.code, 1);
    EXPECT_TRUE(disabled.err.contains(DisabledOperatorMessage("002"))) << disabled.err.toStdString();
    // A wrong password says nothing of the operator's state.
    const CommandRun wrong = asOperator("002", "not it", {"list"});
    EXPECT_TRUE(wrong.err.contains(WrongSignInMessage())) << wrong.err.toStdString();
    EXPECT_FALSE(wrong.err.contains("停用")) << wrong.err.toStdString();

    // Adding a code that exists already is a refusal with exit 1, not a usage error.
    const CommandRun existing = add("001", "again", "x");
    EXPECT_EQ(existing.code, 1);
    EXPECT_TRUE(existing.err.contains("exists already")) << existing.err.toStdString();

    QSqlQuery query(database->connection());
    // Changing this tbSysMsg setting is enough for 001, whose password is right, to be refused
    // operator management.
    ASSERT_TRUE(query.exec("update tbSysMsg set f_csz='01' where f_Csmc='dwlx'"));
    const CommandRun branch = asOperator("001", kFirstPassword, {"list"});
    EXPECT_EQ(branch.code, 1);
    EXPECT_TRUE(branch.err.contains("only the head office")) << branch.err.toStdString();
}

// init --roles on PostgreSQL; a login of the clerks' role bound to operator
// 001 works as 001 with --bind-operator, no password of the module asked.
// SQLite has neither: file permissions decide there.
TEST_F(OperatorSignIn, ABoundDatabaseLoginWorksAsItsOperator)
{
    // SQLite refuses both parts of the feature in different ways. --bind-operator is a refusal
    // (exit 1), and init --roles is a usage error (exit 2).
    if (!OnPostgres()) {
        const CommandRun bound = asOperator("001", kFirstPassword, {"list", "--bind-operator"});
        EXPECT_EQ(bound.code, 1);
        EXPECT_TRUE(bound.err.contains("needs a PostgreSQL connection")) << bound.err.toStdString();
        const TestDatabase other("roles");
        qputenv("GOODSBACK_PASSWORD", "x");
        const CommandRun roles = command({"init", "--database", other.url(), "--operator", "001", "--operator-name", "甲", "--roles"});
        qunsetenv("GOODSBACK_PASSWORD");
        EXPECT_EQ(roles.code, 2);
        EXPECT_TRUE(roles.err.contains("file's permissions")) << roles.err.toStdString();
        return;
    }
    const TestDatabase other("roles");
    qputenv("GOODSBACK_PASSWORD", "x");
    const CommandRun roles = command({"init", "--database", other.url(), "--operator", "001", "--operator-name", "甲", "--roles"});
    qunsetenv("GOODSBACK_PASSWORD");
    ASSERT_EQ(roles.code, 0) << roles.err.toStdString();
    EXPECT_TRUE(roles.out.contains("Created the roles")) << roles.out.toStdString();

    // The login name carries the process id, so parallel runs on one server do not clash over the
    // same role.
    const QString login = QStringLiteral("gbt_bound_%1").arg(QCoreApplication::applicationPid());
    QSqlQuery server(other.connection());
    ASSERT_TRUE(server.exec("create role " + login + " login in role goodsback_clerk")) << server.lastError().text().toStdString();
    // PostgreSQL roles belong to the whole server, not to the test database. The guard therefore
    // drops the login even when an ASSERT below ends the test early.
    const auto dropLogin = qScopeGuard([&] {
        QSqlQuery drop(other.connection());
        drop.exec("drop role if exists " + login);
    });
    qputenv("GOODSBACK_PASSWORD", "x");
    // Binds the new login to operator 001. The command signs in with "x", the password this init
    // gave 001.
    const CommandRun bind = command({"operator", "bind", "001", login, "--database", other.url()});
    qunsetenv("GOODSBACK_PASSWORD");
    ASSERT_EQ(bind.code, 0) << bind.err.toStdString();

    QUrl asLogin(other.url());
    // Connects as the new login itself. With --bind-operator and no GOODSBACK_PASSWORD set, the
    // run still works as 001.
    asLogin.setUserName(login);
    const CommandRun list = command({"operator", "list", "--database", asLogin.toString(), "--bind-operator"});
    EXPECT_EQ(list.code, 0) << list.err.toStdString();
    EXPECT_TRUE(list.out.contains("001\t甲\tpassword set\tlogin " + login)) << list.out.toStdString();
    // The same login without --bind-operator is asked for the module's password like anyone.
    qputenv("GOODSBACK_PASSWORD", "wrong");
    const CommandRun unbound = command({"operator", "list", "--database", asLogin.toString()});
    qunsetenv("GOODSBACK_PASSWORD");
    EXPECT_EQ(unbound.code, 1);
    EXPECT_TRUE(unbound.err.contains(WrongSignInMessage())) << unbound.err.toStdString();
}

TEST_F(OperatorSignIn, InitWithoutAPasswordSetsNothingUp)
{
    // With no password given, init reads one from a terminal and the test would wait there. With
    // input that is not a terminal, init must fail instead.
    if (isatty(STDIN_FILENO))
        GTEST_SKIP() << "standard input is a terminal: init would ask there";
    const TestDatabase other("nopassword");
    const CommandRun init =
        command({"init", "--database", other.url(), "--operator", "001", "--operator-name", "甲"});
    EXPECT_EQ(init.code, 2);
    EXPECT_TRUE(init.err.contains("GOODSBACK_PASSWORD")) << init.err.toStdString();
    // A failed init leaves no operator table behind, so no half set-up database remains.
    EXPECT_FALSE(other.tables().contains("tbzyda"));
}
