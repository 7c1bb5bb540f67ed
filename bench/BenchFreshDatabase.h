// A new database for one benchmark run, removed afterwards unless kept: a
// SQLite file (in a temporary folder by default) or a database of its own on
// a PostgreSQL server.
#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

class FreshDatabase {
public:
    // `prefix` names the PostgreSQL databases made ("goodsback_bench", ...).
    explicit FreshDatabase(QString prefix) : m_prefix(std::move(prefix)) {}
    ~FreshDatabase();
    FreshDatabase(const FreshDatabase &) = delete;
    FreshDatabase &operator=(const FreshDatabase &) = delete;

    // A SQLite file in `file` (which must not exist yet; empty: a temporary folder).
    bool createSqlite(const QString &file, bool keep, QString *error);
    // A database of its own on the PostgreSQL server `serverUrl` names.
    bool createPostgres(const QString &serverUrl, bool keep, QString *error);

    QString url() const { return m_url; }

private:
    // Runs one statement on the server's maintenance database.
    bool onServer(const QString &statement, QString *error) const;

    QString m_prefix;
    bool m_keep = false;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_server;
    QString m_pgName;
    QString m_url;
};
