// Holds a month's bill numbers for the saver that has just read the month's
// largest number, until its batch is through: other savers of the month wait
// for it (a few seconds at most) instead of reading the same number and
// colliding on it. The hold ends with the next batch, the next query, when
// control returns to the event loop, or with the service: never while a
// form merely shows the next number.
#pragma once

#include "service/SqlDialect.h"
#include "service/TransactionGuard.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include <memory>

class BillNumberReservation {
public:
    BillNumberReservation() = default;
    ~BillNumberReservation();
    BillNumberReservation(const BillNumberReservation &) = delete;
    BillNumberReservation &operator=(const BillNumberReservation &) = delete;

    // The month (YYYYMM) whose largest bill number `sql` reads, as the entry
    // form asks for it before a save; empty for any other statement.
    static QString MonthReadBy(const QString &sql);

    // Holds `yearMonth` on `db`; false, with nothing held, where the engine
    // holds nothing this way or the hold did not come in time.
    bool take(const QSqlDatabase &db, const SqlDialect &dialect, const QString &yearMonth);
    bool held() const { return !m_month.isEmpty(); }
    // The write transaction that holds the month, where the engine holds it
    // so (SQLite): the saver's batch runs and commits in it.
    TransactionGuard *transaction() { return m_transaction && m_transaction->isOpen() ? m_transaction.get() : nullptr; }
    void release();

private:
    QSqlDatabase m_db;
    const SqlDialect *m_dialect = nullptr;
    QString m_month;
    std::unique_ptr<TransactionGuard> m_transaction;
    QObject m_idle;       // owns the pending release for the event loop
    unsigned m_serial = 0; // which hold that release is for
};
