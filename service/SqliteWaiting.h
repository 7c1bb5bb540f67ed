// How a SQLite connection waits for another one's write lock.
#pragma once

#include <QSqlDatabase>

// Replaces SQLite's own busy timeout, which sleeps ever longer between tries
// (up to 100 ms, so a waiter often sleeps on while the lock is free), with
// short random pauses of 1 to 2 ms for about as long (5 s): savers queued
// behind one another then follow each other closely. False when `db` is not
// an open SQLite connection.
bool WaitBrieflyForLocks(const QSqlDatabase &db);
