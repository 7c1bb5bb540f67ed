/*
 * Runs one write transaction, either through the Qt driver's own transaction calls or, when the
 * dialect gives a begin statement, through plain SQL statements sent with RunStatement. begin() or
 * beginSchemaChange() opens it, commit() closes it, and the destructor calls rollback(), which
 * does nothing once m_open is false. Each method picks its path by checking whether
 * beginStatement() is empty, so the dialect must answer the same way for the guard's whole life.
 */
#include "service/TransactionGuard.h"

#include "service/SqlDialect.h"
#include "service/SqlRun.h"

#include <QSqlError>

TransactionGuard::TransactionGuard(const QSqlDatabase &db, const SqlDialect &dialect) : m_db(db), m_dialect(dialect) {}

TransactionGuard::~TransactionGuard()
{
    // After a successful commit m_open is false, so only a transaction that is still open is
    // undone here.
    rollback();
}

bool TransactionGuard::begin(QString *error)
{
    const QString statement = m_dialect.beginStatement();
    // An empty begin statement means the driver's own transaction API is used.
    if (statement.isEmpty()) {
        m_open = m_db.transaction();
        if (!m_open) {
            m_failure = m_db.lastError();
            if (error)
                *error = EngineMessages(m_failure).join(QLatin1Char(' '));
        }
    } else {
        m_open = RunStatement(m_db, statement, error, &m_failure);
    }
    return m_open;
}

bool TransactionGuard::beginSchemaChange(QString *error)
{
    if (!begin(error))
        return false;
    const QString lock = m_dialect.schemaLockStatement();
    // The lock runs inside the transaction just opened; if it fails, the transaction stays open
    // for the destructor to roll back.
    return lock.isEmpty() || RunStatement(m_db, lock, error);
}

bool TransactionGuard::commit(QString *error)
{
    if (!m_open)
        return false;
    const bool committed = m_dialect.beginStatement().isEmpty()
        ? m_db.commit()
        : RunStatement(m_db, QStringLiteral("commit"), error, &m_failure);
    if (!committed) {
        if (m_dialect.beginStatement().isEmpty()) {
            m_failure = m_db.lastError();
            if (error)
                *error = EngineMessages(m_failure).join(QLatin1Char(' '));
        }
        return false; // still open: the destructor rolls it back
    }
    m_open = false;
    return true;
}

void TransactionGuard::rollback()
{
    if (!m_open)
        return;
    // Cleared first, so the destructor never repeats a rollback; the rollback's own result is
    // ignored.
    m_open = false;
    if (m_dialect.beginStatement().isEmpty())
        m_db.rollback();
    else
        RunStatement(m_db, QStringLiteral("rollback"), nullptr);
}
