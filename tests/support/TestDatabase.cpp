/*
 * Gives each test its own database. On SQLite this is a file URL in the test's temporary folder.
 * On PostgreSQL it is a new database on the server that GOODSBACK_TEST_PG names, made from
 * template0 or from another test's database, and dropped by the destructor. Every QtSql connection
 * name takes a fresh suffix from one process-wide counter so names never clash. Server statements
 * run on a short-lived connection to the database in the server URL.
 */
#include "support/TestDatabase.h"

#include "service/DataServiceFactory.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <atomic>

namespace {

// One counter serves every connection and database name; each increment yields a new suffix.
std::atomic<int> g_serial{0};

QString serverUrl()
{
    return qEnvironmentVariable("GOODSBACK_TEST_PG").trimmed();
}

// The server's URL with another database name.
QString urlFor(const QString &databaseName)
{
    QUrl url(serverUrl());
    // Only the path changes; host, port, user and password carry over.
    url.setPath(QLatin1Char('/') + databaseName);
    return url.toString();
}

QSqlDatabase openConnection(const QString &name, const QString &driver, const QString &url, const QString &file)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(driver, name);
    if (driver == QLatin1String("QSQLITE")) {
        db.setDatabaseName(file);
    } else {
        const QUrl u(url);
        db.setHostName(u.host());
        // port(-1) yields -1 when the URL names no port, which leaves the driver's default port.
        db.setPort(u.port(-1));
        db.setUserName(u.userName());
        db.setPassword(u.password());
        // The database name is the URL path without its leading slash.
        db.setDatabaseName(u.path().mid(1));
    }
    // A failed open is only a failed expectation; the handle is still returned, so later queries
    // on it fail too.
    EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
    return db;
}

// Runs one statement on the server's maintenance database.
bool onServer(const QString &statement, QString *error)
{
    const QString name = QStringLiteral("test-server-%1").arg(++g_serial);
    bool ok = false;
    {
        QSqlDatabase db = openConnection(name, QStringLiteral("QPSQL"), serverUrl(), QString());
        QSqlQuery query(db);
        ok = query.exec(statement);
        if (!ok && error)
            *error = query.lastError().text();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace

TestDatabase::TestDatabase(const QString &name)
    : m_engine(CurrentTestEngine()), m_connection(QStringLiteral("test-db-%1").arg(++g_serial))
{
    if (m_engine == TestEngine::Sqlite) {
        // Only the URL is set here; SQLite creates the file when a connection first opens it.
        m_url = QStringLiteral("sqlite:")
            + m_dir.file(name.endsWith(QLatin1String(".sqlite")) ? name : name + QStringLiteral(".sqlite"));
        return;
    }
    createOnServer(name, QStringLiteral("template0"));
}

TestDatabase::TestDatabase(const SqliteFile &file)
    : m_engine(TestEngine::Sqlite), m_url(QStringLiteral("sqlite:") + file.path),
      m_connection(QStringLiteral("test-db-%1").arg(++g_serial))
{
}

TestDatabase::TestDatabase(const QString &name, const TestDatabase &original)
    : m_engine(original.m_engine), m_connection(QStringLiteral("test-db-%1").arg(++g_serial))
{
    // Closed first so the file copy is consistent, and so PostgreSQL can use the original as a
    // template, which it refuses while the original has other sessions.
    original.disconnect();
    if (m_engine == TestEngine::Sqlite) {
        m_url = QStringLiteral("sqlite:")
            + m_dir.file(name.endsWith(QLatin1String(".sqlite")) ? name : name + QStringLiteral(".sqlite"));
        // mid(7) strips the 7-character "sqlite:" prefix to get the file path.
        EXPECT_TRUE(QFile::copy(original.m_url.mid(7), m_url.mid(7)));
        return;
    }
    createOnServer(name, original.m_pgName);
}

void TestDatabase::createOnServer(const QString &name, const QString &templateName)
{
    // The pid, the counter and the cleaned name keep names distinct across concurrent test
    // processes and within one. For example, "copy.sqlite" in process 42 with counter 3 gives
    // gbtest_42_3_copy.
    m_pgName = QStringLiteral("gbtest_%1_%2_%3")
                   .arg(QCoreApplication::applicationPid())
                   .arg(g_serial.load())
                   .arg(QString(name).remove(QStringLiteral(".sqlite")).replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_")).toLower());
    QString error;
    EXPECT_TRUE(onServer(QStringLiteral("create database %1 template %2 encoding 'UTF8'").arg(m_pgName, templateName), &error))
        << error.toStdString();
    m_url = urlFor(m_pgName);
}

void TestDatabase::disconnect() const
{
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

TestDatabase::~TestDatabase()
{
    disconnect();
    // Only server databases are dropped; a SQLite file goes with the temporary folder or is left
    // in place. "with (force)" ends any sessions still open.
    if (!m_pgName.isEmpty())
        onServer(QStringLiteral("drop database if exists ") + m_pgName + QStringLiteral(" with (force)"), nullptr);
}

QSqlDatabase TestDatabase::connection() const
{
    // Reuses the connection registered under m_connection, opening it on first use.
    if (QSqlDatabase::contains(m_connection))
        return QSqlDatabase::database(m_connection);
    return newConnection(m_connection);
}

QSqlDatabase TestDatabase::newConnection(const QString &name) const
{
    if (m_engine == TestEngine::Sqlite)
        return openConnection(name, QStringLiteral("QSQLITE"), QString(), m_url.mid(7));
    return openConnection(name, QStringLiteral("QPSQL"), m_url, QString());
}

QStringList TestDatabase::tables() const
{
    QStringList names;
    for (const QString &t : connection().tables(QSql::Tables))
        names.append(t.toLower());
    names.sort();
    return names;
}

QStringList TestDatabase::indexes() const
{
    QSqlQuery query(connection());
    // SQLite's internal indexes and PostgreSQL indexes named like *_pkey are left out, so only the
    // other indexes are listed.
    query.exec(m_engine == TestEngine::Sqlite
                   ? QStringLiteral("select lower(name) from sqlite_master where type='index' and name not like 'sqlite_%'")
                   : QStringLiteral("select lower(indexname) from pg_indexes where schemaname='public' and indexname not like '%_pkey'"));
    QStringList names;
    while (query.next())
        names.append(query.value(0).toString());
    names.sort();
    return names;
}

DataServiceClient TestDatabase::openService(const QString &today, const QString &goLiveMonth) const
{
    DataServiceOptions options;
    options.today = today;
    options.goLiveMonth = goLiveMonth;
    return openService(options);
}

DataServiceClient TestDatabase::openService(DataServiceOptions options) const
{
    options.databaseUrl = m_url;
    QString error;
    HalvaneMIS_TLB::ICoorDisp *service = OpenDataService(options, &error);
    EXPECT_NE(service, nullptr) << error.toStdString();
    DataServiceClient client(service);
    if (service)
        service->Release();
    return client;
}
