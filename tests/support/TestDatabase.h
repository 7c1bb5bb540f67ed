// A new, empty database for one test, on the engine the run asks for:
// GOODSBACK_TEST_ENGINE=postgresql runs on the server GOODSBACK_TEST_PG names
// (a database of its own, dropped afterwards), anything else on a SQLite file
// in a temporary folder. One test body thus runs on both engines.
#pragma once

#include "support/TempDir.h"
#include "support/TestEngine.h"

#include "dataservice/DataServiceClient.h"
#include "service/DataServiceFactory.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

class TestDatabase {
public:
    explicit TestDatabase(const QString &name = QStringLiteral("test"));
    // An existing SQLite file, left in place afterwards.
    struct SqliteFile {
        QString path;
    };
    explicit TestDatabase(const SqliteFile &file);
    // A copy of `original` (a file copy, or a database made from it as a
    // template); nothing may be connected to `original` meanwhile.
    TestDatabase(const QString &name, const TestDatabase &original);
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    TestEngine engine() const { return m_engine; }
    // Closes the test's own connection (before the database is copied).
    void disconnect() const;
    // The URL a service opens it by (sqlite:PATH or postgresql://...).
    QString url() const { return m_url; }
    // A folder of the test's own, for logs and other files.
    const TempDir &dir() const { return m_dir; }

    // The data service on this database with its date pinned to `today`
    // and month tables from `goLiveMonth`; an unassigned client (and a failed
    // expectation) when it cannot be opened.
    DataServiceClient openService(const QString &today, const QString &goLiveMonth) const;
    // The same with the other options of `options` (its URL is this database's).
    DataServiceClient openService(DataServiceOptions options) const;
    // A connection of the test's own to look at the database directly.
    QSqlDatabase connection() const;
    // Another connection under `name`, for use in the calling thread only;
    // the caller closes it and removes `name`.
    QSqlDatabase newConnection(const QString &name) const;
    // The tables, lower case, sorted.
    QStringList tables() const;
    // The indexes, lower case, sorted.
    QStringList indexes() const;

private:
    void createOnServer(const QString &name, const QString &templateName);

    TestEngine m_engine;
    TempDir m_dir;
    QString m_url;
    QString m_pgName;       // the server's database name
    QString m_connection;   // the QtSql connection name of connection()
};
