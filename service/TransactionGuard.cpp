#include "service/TransactionGuard.h"

#include "service/SqlDialect.h"
#include "service/SqlRun.h"

TransactionGuard::TransactionGuard(const QSqlDatabase &db, const SqlDialect &dialect) : m_db(db), m_dialect(dialect) {}

TransactionGuard::~TransactionGuard()
{
    rollback();
}

bool TransactionGuard::begin(QString *error)
{
    m_open = RunStatement(m_db, m_dialect.beginStatement(), error);
    return m_open;
}

bool TransactionGuard::commit(QString *error)
{
    if (!m_open)
        return false;
    if (!RunStatement(m_db, QStringLiteral("commit"), error))
        return false; // still open: the destructor rolls it back
    m_open = false;
    return true;
}

void TransactionGuard::rollback()
{
    if (m_open) {
        m_open = false;
        RunStatement(m_db, QStringLiteral("rollback"), nullptr);
    }
}
