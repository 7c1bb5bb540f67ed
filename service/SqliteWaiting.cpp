/*
 * Sets a busy handler on the SQLite connection behind a QSqlDatabase, reached through the driver's
 * native handle; each time SQLite meets another connection's lock, the handler sleeps 1 to 2 ms
 * and asks for a retry until the pause count reaches its limit.
 */
#include "service/SqliteWaiting.h"

#include <QRandomGenerator>
#include <QSqlDriver>
#include <QThread>

#include <sqlite3.h>

namespace {

constexpr int kPausesBeforeGivingUp = 3300; // about 5 s of pauses of 1 to 2 ms

int pauseWhileBusy(void *, int pausesSoFar)
{
    if (pausesSoFar >= kPausesBeforeGivingUp)
        return 0; // the statement fails as busy
    QThread::usleep(1000 + QRandomGenerator::global()->bounded(1000));
    // Returning 1 makes SQLite try the lock again, while 0 lets the statement fail as busy.
    return 1;
}

} // namespace

bool WaitBrieflyForLocks(const QSqlDatabase &db)
{
    if (!db.isOpen() || !db.driver())
        return false;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.constData());
    return connection && sqlite3_busy_handler(connection, pauseWhileBusy, nullptr) == SQLITE_OK;
}
