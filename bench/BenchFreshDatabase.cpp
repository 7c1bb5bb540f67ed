/*
 * Makes the database one benchmark run writes into and removes it on destruction. createSqlite
 * only settles a path and a sqlite: URL and creates nothing on disk. createPostgres runs create
 * database through onServer, which opens a short-lived Qt SQL connection to the server URL for
 * that one statement. The destructor drops the PostgreSQL database, or lets the temporary folder
 * delete itself, unless keep was given.
 */
#include "BenchFreshDatabase.h"

#include "service/DatabaseUrl.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

FreshDatabase::~FreshDatabase()
{
    // m_pgName is set only after a successful create, so only a database this object made is
    // dropped; with (force) ends sessions still on it, and a failed drop is ignored.
    if (!m_keep && !m_pgName.isEmpty()) {
        QString ignored;
        onServer(QStringLiteral("drop database if exists %1 with (force)").arg(m_pgName), &ignored);
    }
    if (m_keep && m_dir)
        m_dir->setAutoRemove(false);
}

// A SQLite file in `file` (which must not exist yet; empty: a temporary folder).
bool FreshDatabase::createSqlite(const QString &file, bool keep, QString *error)
{
    m_keep = keep;
    QString path = file;
    if (path.isEmpty()) {
        m_dir = std::make_unique<QTemporaryDir>();
        if (!m_dir->isValid()) {
            *error = QStringLiteral("no temporary folder: ") + m_dir->errorString();
            return false;
        }
        path = m_dir->filePath(QStringLiteral("bills.sqlite"));
    } else if (QFile::exists(path)) {
        *error = QStringLiteral("%1 exists already: name a new file").arg(path);
        return false;
    }
    m_url = QStringLiteral("sqlite:") + path;
    return true;
}

// A database of its own on the PostgreSQL server `serverUrl` names.
bool FreshDatabase::createPostgres(const QString &serverUrl, bool keep, QString *error)
{
    m_keep = keep;
    m_server = serverUrl;
    // The process id plus the last eight digits of the clock in milliseconds, e.g.
    // goodsback_bench_4321_12345678, keeps concurrent or successive runs apart.
    const QString name = QStringLiteral("%1_%2_%3")
                             .arg(m_prefix)
                             .arg(QCoreApplication::applicationPid())
                             .arg(QDateTime::currentMSecsSinceEpoch() % 100000000);
    if (!onServer(QStringLiteral("create database %1 template template0 encoding 'UTF8'").arg(name), error))
        return false;
    m_pgName = name;
    QUrl url(serverUrl);
    url.setPath(QLatin1Char('/') + name);
    m_url = url.toString();
    return true;
}

// Runs one statement on the server's maintenance database.
bool FreshDatabase::onServer(const QString &statement, QString *error) const
{
    DatabaseConnection c;
    if (!ParseDatabaseUrl(m_server, &c, error))
        return false;
    if (c.driver != QLatin1String("QPSQL")) {
        *error = QStringLiteral("the server must be a postgresql:// URL");
        return false;
    }
    const QString connection = m_prefix + QStringLiteral("-server");
    bool ok = false;
    {
        QSqlDatabase db = AddDatabaseConnection(c, connection);
        if (!db.open()) {
            *error = db.lastError().text();
        } else {
            QSqlQuery query(db);
            ok = query.exec(statement);
            if (!ok)
                *error = query.lastError().text();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}
