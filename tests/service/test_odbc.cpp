// The service over ODBC, against the PostgreSQL server of the run through
// Debian's psqlODBC driver (a DSN-less connection string): the dialect is
// asked of the engine behind the connection, or stated; the demo, queries and
// saves work as on the native driver.
#include "ServiceTestSupport.h"

#include "entry/BillSaver.h"
#include "entry/ReturnSettings.h"

#include <QFile>
#include <QUrl>

namespace {

const char *const kOdbcDriver = "PostgreSQL Unicode";

// The ODBC connection string for a test database on the run's server.
QString odbcUrl(const TestDatabase &database)
{
    const QUrl url(database.url());
    return QStringLiteral("odbc:Driver={%1};Server=%2;Port=%3;Database=%4;Uid=%5;Pwd=unused")
        .arg(QString::fromLatin1(kOdbcDriver), url.host())
        .arg(url.port(5432))
        .arg(url.path().mid(1), url.userName());
}

class OdbcTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!OnPostgres())
            GTEST_SKIP() << "ODBC is tested against the PostgreSQL server of the PostgreSQL run";
        QFile registry(QStringLiteral("/etc/odbcinst.ini"));
        if (!registry.open(QIODevice::ReadOnly) || !registry.readAll().contains(kOdbcDriver))
            GTEST_SKIP() << "the ODBC driver \"" << kOdbcDriver << "\" is not installed (package odbc-postgresql)";
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
            GTEST_SKIP() << "the Qt driver QODBC is missing (package libqt6sql6-odbc)";
    }

    DataServiceOptions options(const QString &dialect = QString()) const
    {
        DataServiceOptions o = TestOptions(odbcUrl(database), "20250215", "202501");
        o.dialect = dialect;
        return o;
    }

    TestDatabase database{QStringLiteral("odbc")};
};

TEST_F(OdbcTest, TheEngineBehindTheConnectionGivesTheDialect)
{
    DataServiceOptions o = options();
    o.demo = true;
    ServicePtr service = OpenService(o);
    ASSERT_TRUE(service);
    const DataServiceClient client = ClientOf(service);
    EXPECT_EQ(client.GetDatabaseType(), "POSTGRESQL");
    EXPECT_TRUE(service->displayName().startsWith("odbc:"));
    EXPECT_FALSE(service->displayName().contains("unused")) << "the password is never shown";

    // The same rows as a connection of the test's own sees, through the module's client.
    const int goods = Inspector(database).scalar("select count(*) from tbspda").toInt();
    ASSERT_GT(goods, 0);
    EXPECT_EQ(Query(client, "select f_spbm, f_spmc from tbspda order by f_spbm").recordCount(), goods);
    QString date;
    ASSERT_TRUE(client.GetCurrentDate(&date));
    EXPECT_EQ(date, "20250215");
}

TEST_F(OdbcTest, ASaveIsOneTransactionAsOnTheNativeDriver)
{
    ServicePtr service = OpenService(options());
    ASSERT_TRUE(service);
    const DataServiceClient client = ClientOf(service);
    ClientDataSet rows(ReturnSettings::RowFields());
    for (const char *goods : {"1001", "1002"}) {
        const int rec = rows.appendRecord();
        rows.setValue(rec, "f_editType", ReturnSettings::kEditAdd);
        rows.setValue(rec, "f_spbm", QString::fromLatin1(goods));
    }
    const BillHeader header{"202502", "20250215", "001", "管理员"};
    const auto saved = BillSaver::SavePageRows(client, header, ReturnSettings::KindNonReturnable, rows, "0101");
    ASSERT_EQ(saved.status, BillSaver::PageStatus::Saved) << saved.reason.toStdString();
    Inspector db(database);
    EXPECT_EQ(db.scalar("select count(*) from tb202502_ddzx_thszdcb").toInt(), 2);

    // A batch failing at its last statement leaves nothing behind.
    QString error;
    EXPECT_FALSE(client.ExecuteBatch({"delete from tbddzx_nothsp", "insert into tbnothere values(1)"}, &error));
    EXPECT_TRUE(error.contains("tbnothere")) << error.toStdString();
    EXPECT_EQ(db.scalar("select count(*) from tbddzx_nothsp").toInt(), 2);
}

TEST_F(OdbcTest, AStatedDialectIsTakenAndAnUnknownOneRefused)
{
    {
        ServicePtr stated = OpenService(options("POSTGRESQL"));
        ASSERT_TRUE(stated);
        EXPECT_EQ(ClientOf(stated).GetDatabaseType(), "POSTGRESQL");
    }
    QString error;
    EXPECT_EQ(OpenDataService(options("INFORMIX"), &error), nullptr);
    EXPECT_TRUE(error.contains("unknown dialect")) << error.toStdString();
}

} // namespace
