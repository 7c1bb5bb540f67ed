// One write transaction: begun by begin(), rolled back when the guard goes
// out of scope unless commit() succeeded.
#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

class SqlDialect;

class TransactionGuard {
public:
    TransactionGuard(const QSqlDatabase &db, const SqlDialect &dialect);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard &) = delete;
    TransactionGuard &operator=(const TransactionGuard &) = delete;

    bool begin(QString *error);
    // Begins a transaction that creates tables: it waits for any other
    // service doing the same on the database.
    bool beginSchemaChange(QString *error);
    bool commit(QString *error);
    void rollback();
    bool isOpen() const { return m_open; }
    // The engine's error of the last begin() or commit() that failed.
    const QSqlError &lastFailure() const { return m_failure; }

private:
    QSqlDatabase m_db;
    const SqlDialect &m_dialect;
    bool m_open = false;
    QSqlError m_failure;
};
