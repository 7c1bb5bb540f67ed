// Reading the --database text: each engine's forms, what goes into which
// field of the connection, what is refused, and that the password never
// appears in what may be shown.
#include "service/DatabaseUrl.h"

#include <gtest/gtest.h>

namespace {

struct UrlCase {
    const char *url;
    const char *driver, *database, *host;
    int port;
    const char *user, *password, *options, *dialect, *display;
};

class DatabaseUrlForms : public ::testing::TestWithParam<UrlCase> {};

TEST_P(DatabaseUrlForms, FillTheConnection)
{
    const UrlCase c = GetParam();
    DatabaseConnection connection;
    QString error;
    ASSERT_TRUE(ParseDatabaseUrl(QString::fromUtf8(c.url), &connection, &error)) << error.toStdString();
    EXPECT_EQ(connection.driver, QString::fromUtf8(c.driver));
    EXPECT_EQ(connection.databaseName, QString::fromUtf8(c.database));
    EXPECT_EQ(connection.hostName, QString::fromUtf8(c.host));
    EXPECT_EQ(connection.port, c.port);
    EXPECT_EQ(connection.userName, QString::fromUtf8(c.user));
    EXPECT_EQ(connection.password, QString::fromUtf8(c.password));
    EXPECT_EQ(connection.connectOptions, QString::fromUtf8(c.options));
    EXPECT_EQ(connection.dialect, QString::fromUtf8(c.dialect));
    EXPECT_EQ(connection.display, QString::fromUtf8(c.display));
}

INSTANTIATE_TEST_SUITE_P(Forms, DatabaseUrlForms, ::testing::Values(
    UrlCase{"sqlite:/tmp/a b/退货.sqlite", "QSQLITE", "/tmp/a b/退货.sqlite", "", -1, "", "", "QSQLITE_BUSY_TIMEOUT=5000",
            "SQLITE", "sqlite:/tmp/a b/退货.sqlite"},
    UrlCase{"postgresql://gb:s%40cret@db.example:5433/goods", "QPSQL", "goods", "db.example", 5433, "gb", "s@cret", "",
            "POSTGRESQL", "postgresql://gb@db.example:5433/goods"},
    UrlCase{"postgres://gb@10.0.0.5/goods?sslmode=require&application_name=goods%20back", "QPSQL", "goods", "10.0.0.5", -1,
            "gb", "", "sslmode=require application_name='goods back'", "POSTGRESQL", "postgresql://gb@10.0.0.5/goods"},
    UrlCase{"postgresql:///goods?host=/run/postgresql", "QPSQL", "goods", "/run/postgresql", -1, "", "", "", "POSTGRESQL",
            "postgresql:///run/postgresql/goods"},
    UrlCase{"postgresql:host=localhost port=5432 dbname=goods user=gb password='a b\\'c' connect_timeout=5", "QPSQL",
            "goods", "localhost", 5432, "gb", "a b'c", "connect_timeout=5", "POSTGRESQL",
            "postgresql://gb@localhost:5432/goods"},
    UrlCase{"odbc:Driver={PostgreSQL Unicode};Server=db;Database=goods;Uid=gb;Pwd=s3cret;", "QODBC",
            "Driver={PostgreSQL Unicode};Server=db;Database=goods;Uid=gb;Pwd=s3cret;", "", -1, "", "", "", "",
            "odbc:Driver={PostgreSQL Unicode};Server=db;Database=goods;Uid=gb;Pwd=***;"},
    UrlCase{"odbc:GOODS_DSN", "QODBC", "GOODS_DSN", "", -1, "", "", "", "", "odbc:GOODS_DSN"}));

TEST(DatabaseUrl, UnusableTextsAreRefusedWithAReasonAndNoPassword)
{
    const struct {
        const char *url;
        const char *reason;
    } cases[] = {
        {"", "unsupported database"},
        {"mysql://gb:secret@db/goods", "unsupported database \"mysql\""},
        {"sqlite:", "names no file"},
        {"odbc:", "connection string"},
        {"postgresql:host=db port=99999 password=secret", "port"},
        {"postgresql:host=db dbname", "key=value"},
        {"postgresql:password='secret", "unterminated"},
        {"postgresql:host=db bad-key=1 password=secret", "not a connection keyword"},
        {"postgresql://gb:secret@db:notaport/goods", "not a valid PostgreSQL URL"},
    };
    for (const auto &c : cases) {
        DatabaseConnection connection;
        QString error;
        EXPECT_FALSE(ParseDatabaseUrl(QString::fromUtf8(c.url), &connection, &error)) << c.url;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << c.url << ": " << error.toStdString();
        EXPECT_FALSE(error.contains("secret")) << c.url << ": " << error.toStdString();
    }
}

TEST(DatabaseUrl, TheEngineNameAnOdbcDriverReportsGivesTheDialect)
{
    const struct {
        const char *engine, *dialect;
    } cases[] = {
        {"Microsoft SQL Server", "SQLSERVER"}, {"DB2/LINUXX8664", "DB2"}, {"DB2/NT64", "DB2"},
        {"Oracle", "ORACLE"},                  {"PostgreSQL", "POSTGRESQL"}, {"SQLite", "SQLITE"},
        {"MySQL", ""},                         {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DialectForEngineName(QString::fromUtf8(c.engine)), QString::fromUtf8(c.dialect)) << c.engine;
}

} // namespace
