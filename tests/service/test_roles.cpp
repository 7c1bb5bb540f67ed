// Least privilege on PostgreSQL: `init --roles` makes goodsback_admin,
// goodsback_clerk and goodsback_viewer; the server itself refuses what a
// role may not do (a viewer's save, a clerk's change of master data or drop
// of a table), nothing is written then, a clerk's new month gets its tables
// through the roles' function, and a login bound to an operator signs in as
// that operator. The script for psql is the statements the service runs.
#include "ServiceTestSupport.h"

#include "service/PostgresRoles.h"
#include "service/SqlRun.h"

#include <QCoreApplication>
#include <QFile>
#include <QUrl>

namespace {

constexpr char kRolesToday[] = "20250315";

class PostgresRolesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_TEST_ENGINE();
        database.emplace("roles");
        DataServiceOptions options = TestOptions(database->url(), kRolesToday, "202503");
        DatabaseInitialisation init;
        init.operatorCode = "001";
        init.operatorName = "甲";
        init.password = "admin password";
        options.initialise = init;
        owner = OpenService(options);
        ASSERT_TRUE(owner);
    }

    void TearDown() override
    {
        for (const QString &login : std::as_const(logins)) {
            QSqlQuery query(database->connection());
            query.exec("drop owned by " + login);
            query.exec("drop role if exists " + login);
        }
    }

    // A login of its own in `group`, unique to this run: roles are the
    // server's, shared by every database on it.
    QString makeLogin(const QString &group)
    {
        const QString login = QStringLiteral("gbt_%1_%2_%3").arg(group.section('_', 1), QString::number(QCoreApplication::applicationPid()))
                                  .arg(logins.size());
        QSqlQuery query(database->connection());
        EXPECT_TRUE(query.exec("create role " + login + " login in role " + group)) << query.lastError().text().toStdString();
        logins.append(login);
        return login;
    }

    QString urlAs(const QString &login) const
    {
        QUrl url(database->url());
        url.setUserName(login);
        return url.toString();
    }

    std::optional<TestDatabase> database;
    ServicePtr owner;
    QStringList logins;
};

const char *const kSettingInsert = "insert into tbddzx_thsp (f_dcbm,f_bmlx,f_bmbm,f_spbm,f_qsrq,f_jsrq,f_bz) "
                                   "values ('0101','1','0201','10010001','20250301','20250331','')";

} // namespace

TEST_F(PostgresRolesTest, TheScriptForPsqlIsWhatInitRuns)
{
    QFile script(QString::fromLocal8Bit(qgetenv("GOODSBACK_SOURCE_DIR")) + "/packaging/postgresql-roles.sql");
    ASSERT_TRUE(script.open(QIODevice::ReadOnly)) << script.fileName().toStdString();
    EXPECT_EQ(QString::fromUtf8(script.readAll()), PostgresRoleScript())
        << "packaging/postgresql-roles.sql is written by: goodsback init --roles-script";
    if (!OnPostgres()) {
        QString error;
        EXPECT_FALSE(owner->createPostgresRoles(&error));
        EXPECT_TRUE(error.contains("file's permissions")) << error.toStdString();
    }
}

TEST_F(PostgresRolesTest, EachRoleMayDoOnlyWhatItNeeds)
{
    if (!OnPostgres())
        GTEST_SKIP() << "PostgreSQL only: roles";
    QString error;
    ASSERT_TRUE(owner->createPostgresRoles(&error)) << error.toStdString();
    // Again, as after the schema grew: the same grants, no error.
    ASSERT_TRUE(owner->createPostgresRoles(&error)) << error.toStdString();
    const Inspector inspect(*database);
    const qint64 settings = inspect.scalar("select count(*) from tbddzx_thsp").toLongLong();

    // A viewer reads, and its save is refused with a clear message; nothing is written.
    const ServicePtr viewer = OpenService(TestOptions(urlAs(makeLogin(kViewerRole)), kRolesToday));
    ASSERT_TRUE(viewer);
    ClientDataSet rows;
    EXPECT_TRUE(ClientOf(viewer).QueryData("select f_spbm from tbspda", rows));
    QString refusal;
    EXPECT_FALSE(ClientOf(viewer).ExecuteBatch({kSettingInsert}, &refusal));
    EXPECT_TRUE(refusal.contains("没有写入这些数据的权限")) << refusal.toStdString();
    EXPECT_EQ(inspect.scalar("select count(*) from tbddzx_thsp").toLongLong(), settings);

    // A clerk's own connection: master data and tables are beyond it.
    const QString clerkLogin = makeLogin(kClerkRole);
    {
        QSqlDatabase clerk = QSqlDatabase::addDatabase("QPSQL", "roles-clerk");
        const QUrl url(urlAs(clerkLogin));
        clerk.setHostName(url.host());
        clerk.setPort(url.port());
        clerk.setUserName(url.userName());
        clerk.setDatabaseName(url.path().mid(1));
        ASSERT_TRUE(clerk.open()) << clerk.lastError().text().toStdString();
        for (const char *statement : {"update tbspda set f_spmc='x'", "update tbbmda set f_bmmc='x'", "delete from tbspda",
                                      "insert into tbzyda (f_zybm,f_zymc) values ('999','x')", "drop table tbspda",
                                      "drop table tbddzx_thsp", "create table tbmine (a int)"}) {
            SCOPED_TRACE(statement);
            QSqlQuery query(clerk);
            EXPECT_FALSE(query.exec(statement));
            EXPECT_EQ(query.lastError().nativeErrorCode(), "42501") << query.lastError().text().toStdString();
        }
        QSqlQuery select(clerk);
        EXPECT_TRUE(select.exec("select count(*) from tbspda"));
    }
    QSqlDatabase::removeDatabase("roles-clerk");
    EXPECT_TRUE(inspect.hasTable("tbspda"));
    EXPECT_EQ(inspect.scalar("select count(*) from tbspda where f_spmc='x'").toLongLong(), 0);

    // Through the data service a clerk saves settings, and a new month's
    // tables come from the roles' function.
    ASSERT_FALSE(inspect.hasTable("tb202504_ddzx_thszdzb"));
    const ServicePtr clerk = OpenService(TestOptions(urlAs(clerkLogin), "20250415"));
    ASSERT_TRUE(clerk);
    EXPECT_TRUE(inspect.hasTable("tb202504_ddzx_thszdzb"));
    EXPECT_TRUE(inspect.hasTable("tb202504_ddzx_thszdcb"));
    EXPECT_TRUE(ClientOf(clerk).ExecuteBatch({kSettingInsert, "insert into tb202504_ddzx_thszdzb (f_zdrq,f_djh,f_zdrbm,f_zdrmc,f_thlb) "
                                                               "values ('20250415','0000000001','001','甲','1')"},
                                             &refusal))
        << refusal.toStdString();
    EXPECT_EQ(inspect.scalar("select count(*) from tbddzx_thsp").toLongLong(), settings + 1);

    // The clerk's login bound to operator 001 signs in as 001, with no password of the module.
    ASSERT_TRUE(owner->operatorAccounts().bindLogin("001", clerkLogin, &error)) << error.toStdString();
    const SignInOutcome bound = clerk->operatorAccounts().signInByLogin();
    EXPECT_TRUE(bound.admitted()) << bound.error.toStdString();
    EXPECT_EQ(bound.account.code, "001");
    const SignInOutcome unbound = viewer->operatorAccounts().signInByLogin();
    EXPECT_FALSE(unbound.admitted());
    EXPECT_TRUE(unbound.error.contains("没有绑定任何操作员")) << unbound.error.toStdString();
}

// A refusal for want of a right is final: it is not tried again as a busy
// database would be (PostgreSQL's SQLSTATE 42501 is all digits, like
// SQLite's numeric codes, whose low byte 5 means busy).
TEST(TransientFailures, OnlyConflictsAndBusyDatabasesAreTriedAgain)
{
    const struct {
        const char *code;
        bool transient;
    } cases[] = {{"42501", false}, {"23505", false}, {"42P01", false}, {"40P01", true}, {"40001", true},
                 {"5", true},      {"517", true},    {"6", true},      {"262", true},   {"19", false}, {"1", false}};
    for (const auto &c : cases)
        EXPECT_EQ(IsTransientFailure(QSqlError("driver", "engine", QSqlError::StatementError, c.code)), c.transient)
            << c.code;
}
