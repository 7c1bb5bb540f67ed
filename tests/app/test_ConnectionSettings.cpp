// The host's remembered connections: what is stored (never a password), the
// recent list's order and cap, and which database the host starts on.
#include "ConnectionSettings.h"
#include "HostOptions.h"
#include "service/DatabaseUrl.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

#include <ostream>

namespace {

QByteArray settingsFileBytes(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    return file.readAll();
}

DatabaseConnection parsed(const QString &url)
{
    DatabaseConnection c;
    QString error;
    EXPECT_TRUE(ParseDatabaseUrl(url, &c, &error)) << url << error;
    return c;
}

} // namespace

TEST(ConnectionSettings, StoredFormDropsThePasswordAndNamesTheSameDatabase)
{
    const struct {
        QString url;
        QString display;
        QString secret; // must not survive
    } cases[] = {
        {"postgresql://goods:s3cret@db1:5432/goodsdemo", "PostgreSQL goods@db1:5432/goodsdemo", "s3cret"},
        {"postgresql:host=db1 dbname=goodsdemo user=goods password='top secret' sslmode=require",
         "PostgreSQL goods@db1/goodsdemo", "top secret"},
        {"postgresql://goods@db1/goodsdemo?password=qsecret&sslpassword=keysecret&sslmode=require",
         "PostgreSQL goods@db1/goodsdemo", "secret"},
        {"odbc:DSN=goods;UID=me;PWD=s3cret", "ODBC DSN=goods;UID=me", "s3cret"},
        {"odbc:Driver={PostgreSQL Unicode};Server=h;Password={a;b}}c};Database=d",
         "ODBC Driver={PostgreSQL Unicode};Server=h;Database=d", "a;b"},
        {"odbc:pwd = x9secret;DSN=goods", "ODBC DSN=goods", "x9secret"},
    };
    for (const auto &c : cases) {
        const QString stored = StorableDatabaseUrl(c.url);
        ASSERT_FALSE(stored.isEmpty()) << c.url;
        EXPECT_FALSE(stored.contains(c.secret)) << stored;
        EXPECT_EQ(ConnectionDisplayName(stored), c.display) << stored;
        EXPECT_FALSE(ConnectionDisplayName(c.url).contains(c.secret)) << c.url;
        // The stored form opens the same database, only without the password.
        const DatabaseConnection before = parsed(c.url);
        const DatabaseConnection after = parsed(stored);
        EXPECT_EQ(after.driver, before.driver);
        EXPECT_EQ(after.hostName, before.hostName);
        EXPECT_EQ(after.port, before.port);
        EXPECT_EQ(after.userName, before.userName);
        EXPECT_TRUE(after.password.isEmpty());
        if (before.driver == "QPSQL") {
            EXPECT_EQ(after.databaseName, before.databaseName);
        }
        EXPECT_EQ(after.connectOptions.contains("sslmode=require"), before.connectOptions.contains("sslmode=require"));
    }
    // An SQLite file is kept by its absolute path; a URL of no known kind is not kept.
    EXPECT_EQ(StorableDatabaseUrl("sqlite:goods.sqlite"), "sqlite:" + QDir::current().absoluteFilePath("goods.sqlite"));
    EXPECT_EQ(StorableDatabaseUrl("mysql://me@h/db"), QString());
}

TEST(ConnectionSettings, PasswordPutBackIsReadAsTyped)
{
    // Values with spaces, quotes, backslashes and the ODBC separators.
    const QString password = "a b'c\\d;e}f";
    const QString stored = StorableDatabaseUrl("postgresql://goods@db1:5432/goodsdemo");
    EXPECT_EQ(parsed(DatabaseUrlWithPassword(stored, password)).password, password);
    EXPECT_EQ(parsed(DatabaseUrlWithPassword("postgresql://goods@db1:5432/goodsdemo", password)).password, password);
    EXPECT_EQ(DatabaseUrlWithPassword(stored, QString()), stored);

    const QString odbc = DatabaseUrlWithPassword("odbc:DSN=goods;UID=me", password);
    EXPECT_EQ(odbc, "odbc:DSN=goods;UID=me;PWD={a b'c\\d;e}}f}");
    // Stored again, the password goes and nothing of it is left behind.
    EXPECT_EQ(StorableDatabaseUrl(odbc), "odbc:DSN=goods;UID=me");
}

TEST(ConnectionSettings, RecentListIsCappedMostRecentFirstWithoutDuplicates)
{
    TempDir dir;
    const QString file = dir.file("goodsback.conf");
    const auto urlOf = [&](int i) { return QStringLiteral("sqlite:%1db%2.sqlite").arg(dir.path()).arg(i); };
    {
        ConnectionSettings settings(file);
        EXPECT_TRUE(settings.last().isEmpty());
        EXPECT_TRUE(settings.recent().isEmpty());
        for (int i = 1; i <= ConnectionSettings::kMaxRecent + 2; ++i)
            ASSERT_TRUE(settings.remember(urlOf(i)));
    }
    ConnectionSettings settings(file); // read back from the file
    QStringList expected;
    for (int i = ConnectionSettings::kMaxRecent + 2; i >= 3; --i)
        expected << urlOf(i);
    EXPECT_EQ(settings.recent(), expected);
    EXPECT_EQ(settings.last(), urlOf(ConnectionSettings::kMaxRecent + 2));

    // A connection used again moves to the front, once.
    ASSERT_TRUE(settings.remember(urlOf(5)));
    expected.removeAll(urlOf(5));
    expected.prepend(urlOf(5));
    EXPECT_EQ(settings.recent(), expected);
    EXPECT_EQ(settings.last(), urlOf(5));

    // The same server database written another way, or with another password, is one entry.
    ASSERT_TRUE(settings.remember("postgresql://goods:one@db1:5432/goodsdemo"));
    ASSERT_TRUE(settings.remember("postgresql:host=db1 port=5432 dbname=goodsdemo user=goods password=two"));
    EXPECT_EQ(settings.recent().count(StorableDatabaseUrl("postgresql://goods@db1:5432/goodsdemo")), 1);
    EXPECT_EQ(settings.recent().size(), ConnectionSettings::kMaxRecent);
    EXPECT_EQ(settings.recent().first(), settings.last());

    settings.forget(settings.last());
    EXPECT_TRUE(settings.last().isEmpty());
    EXPECT_EQ(settings.recent().size(), ConnectionSettings::kMaxRecent - 1);
    EXPECT_FALSE(settings.remember("nonsense")); // not a database URL: nothing stored
    EXPECT_EQ(settings.recent().size(), ConnectionSettings::kMaxRecent - 1);
}

TEST(ConnectionSettings, SettingsFileInTheUsersConfigFolderNeverHoldsAPassword)
{
    TempDir dir;
    // The user's config folder of this test.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    const QString organization = QCoreApplication::organizationName();
    const QString application = QCoreApplication::applicationName();
    QCoreApplication::setOrganizationName("GoodsBack");
    QCoreApplication::setApplicationName("goodsback");
    {
        ConnectionSettings settings;
        ASSERT_TRUE(settings.remember("postgresql://goods:PgSecret42@db1:5432/goodsdemo"));
        ASSERT_TRUE(settings.remember("postgresql:host=db2 dbname=x user=y password='Kw Secret43'"));
        ASSERT_TRUE(settings.remember("odbc:DSN=goods;UID=me;PWD={Odbc;Secret44}"));
        ASSERT_TRUE(settings.remember("odbc:DSN=other;Password=OdbcSecret45;UID=me"));
        EXPECT_EQ(QDir::cleanPath(settings.fileName()), QDir::cleanPath(dir.file("GoodsBack/goodsback.conf")));
        EXPECT_EQ(settings.recent().size(), 4);
    }
    QCoreApplication::setOrganizationName(organization);
    QCoreApplication::setApplicationName(application);
    const QByteArray bytes = settingsFileBytes(dir.file("GoodsBack/goodsback.conf"));
    EXPECT_TRUE(bytes.contains("db1")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("DSN=goods")) << bytes.constData();
    for (const char *secret : {"PgSecret42", "Secret43", "Secret44", "OdbcSecret45"})
        EXPECT_FALSE(bytes.contains(secret)) << secret << "\n" << bytes.constData();
}

TEST(ConnectionSettings, CommandLineWinsOverTheRememberedConnection)
{
    TempDir dir;
    ConnectionSettings remembered(dir.file("remembered.conf"));
    ASSERT_TRUE(remembered.remember("postgresql://goods:pw@db1:5432/goodsdemo"));
    const QString rememberedUrl = remembered.last();
    ConnectionSettings empty(dir.file("empty.conf"));
    ConnectionSettings demo(dir.file("demo.conf"));
    ASSERT_TRUE(demo.remember("sqlite:" + DefaultDemoDatabasePath()));

    using Source = StartupDatabase::Source;
    const struct {
        QStringList args;
        const ConnectionSettings *settings;
        Source source;
        QString url;
        bool demo;
        bool requireInitialised;
    } cases[] = {
        {{"goodsback", "--database", "sqlite:/tmp/x.sqlite"}, &remembered, Source::CommandLine, "sqlite:/tmp/x.sqlite", false, true},
        {{"goodsback", "--demo"}, &remembered, Source::CommandLine, "", true, false},
        {{"goodsback"}, &remembered, Source::Remembered, rememberedUrl, false, true},
        {{"goodsback"}, &empty, Source::Demo, "", true, false},
        // Pictures never depend on what the user chose last.
        {{"goodsback", "--screenshot", "/tmp/pictures"}, &remembered, Source::Demo, "", true, false},
        // The remembered demo database is made again when its file has gone.
        {{"goodsback"}, &demo, Source::Remembered, demo.last(), true, false},
    };
    for (const auto &c : cases) {
        HostOptions options;
        QString error;
        ASSERT_TRUE(ParseHostOptions(c.args, &options, &error)) << error;
        const StartupDatabase start = ChooseStartupDatabase(options, *c.settings);
        const std::string where = c.args.join(' ').toStdString() + " / " + c.settings->fileName().toStdString();
        EXPECT_EQ(int(start.source), int(c.source)) << where;
        EXPECT_EQ(start.service.databaseUrl, c.url) << where;
        EXPECT_EQ(start.service.demo, c.demo) << where;
        EXPECT_EQ(start.service.requireInitialised, c.requireInitialised) << where;
    }
}

TEST(ConnectionSettings, ChoiceKeepsTheRunsDatePinAndLogButNotItsDialect)
{
    DataServiceOptions base;
    base.today = "20050706";
    base.sqlLogFile = "/tmp/log.txt";
    base.dialect = "SQLSERVER";
    base.demo = true;
    ConnectionChoice existing{"sqlite:/tmp/a.sqlite", false, std::nullopt};
    ConnectionChoice fresh{"sqlite:/tmp/b.sqlite", false, DatabaseInitialisation{"001", "张三"}};
    ConnectionChoice demo{"sqlite:/tmp/c.sqlite", true, std::nullopt};
    const struct {
        const ConnectionChoice *choice;
        bool demo;
        bool requireInitialised;
        bool initialise;
    } cases[] = {{&existing, false, true, false}, {&fresh, false, false, true}, {&demo, true, false, false}};
    for (const auto &c : cases) {
        const DataServiceOptions options = OptionsForChoice(base, *c.choice);
        EXPECT_EQ(options.databaseUrl, c.choice->url);
        EXPECT_EQ(options.today, base.today);
        EXPECT_EQ(options.sqlLogFile, base.sqlLogFile);
        EXPECT_TRUE(options.dialect.isEmpty());
        EXPECT_EQ(options.demo, c.demo) << c.choice->url;
        EXPECT_EQ(options.requireInitialised, c.requireInitialised) << c.choice->url;
        EXPECT_EQ(options.initialise.has_value(), c.initialise) << c.choice->url;
    }
}
