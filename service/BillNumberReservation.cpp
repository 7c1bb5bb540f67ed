#include "service/BillNumberReservation.h"

#include "common/ReturnSchema.h"
#include "service/SqlRun.h"

#include <QAbstractEventDispatcher>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

BillNumberReservation::~BillNumberReservation()
{
    release();
}

QString BillNumberReservation::MonthReadBy(const QString &sql)
{
    static const QRegularExpression largest(
        QStringLiteral("^\\s*select\\s+max\\s*\\(\\s*f_djh\\s*\\)\\s+f_djh\\s+from\\s+%1(\\d{6})%2\\s*$")
            .arg(QRegularExpression::escape(QLatin1String(ReturnSchema::kMonthPrefix)),
                 QRegularExpression::escape(QLatin1String(ReturnSchema::kBillMasterSuffix))),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = largest.match(sql);
    return m.hasMatch() ? m.captured(1) : QString();
}

bool BillNumberReservation::take(const QSqlDatabase &db, const SqlDialect &dialect, const QString &yearMonth)
{
    release();
    switch (dialect.monthHold()) {
    case SqlDialect::MonthHold::None:
        return false;
    case SqlDialect::MonthHold::WriteTransaction:
        m_transaction = std::make_unique<TransactionGuard>(db, dialect);
        if (!m_transaction->begin(nullptr)) {
            m_transaction.reset();
            return false;
        }
        break;
    case SqlDialect::MonthHold::Lock: {
        TransactionGuard wait(db, dialect);
        if (!wait.begin(nullptr))
            return false;
        for (const QString &statement : dialect.monthLockStatements(yearMonth.toInt()))
            if (!RunStatement(db, statement, nullptr))
                return false; // the guard rolls back
        if (!wait.commit(nullptr))
            return false;
        break;
    }
    }
    m_db = db;
    m_dialect = &dialect;
    m_month = yearMonth;
    // A form that only shows the next number lets go as soon as it waits for
    // the user again.
    const unsigned serial = ++m_serial;
    if (QAbstractEventDispatcher::instance() && QThread::currentThread() == m_idle.thread())
        QTimer::singleShot(0, &m_idle, [this, serial] {
            if (serial == m_serial)
                release();
        });
    return true;
}

void BillNumberReservation::release()
{
    if (m_month.isEmpty())
        return;
    if (m_transaction) {
        m_transaction->commit(nullptr); // holds no change of its own: the batch has committed or rolled back
        m_transaction.reset();
    } else if (m_dialect) {
        RunStatement(m_db, m_dialect->monthUnlockStatement(m_month.toInt()), nullptr);
    }
    m_month.clear();
    // Holds no copy of the connection, which the service removes when it goes.
    m_db = QSqlDatabase();
    m_dialect = nullptr;
}
