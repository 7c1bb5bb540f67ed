// Running one statement on a connection and reading the engine's messages
// when it fails.
#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>

// The engine's own text first, then the driver's when it adds something.
QStringList EngineMessages(const QSqlError &error);
// The engine's own text alone (the driver's only when the engine gave none).
QString EngineText(const QSqlError &error);
// Runs `statement`; on failure *error (when given) receives the engine's
// messages and *failure (when given) the engine's error.
bool RunStatement(const QSqlDatabase &db, const QString &statement, QString *error, QSqlError *failure = nullptr);
// Whether `error` is a conflict with another session that a second try may
// not meet: a deadlock or serialization failure (PostgreSQL), a busy or
// locked database (SQLite).
bool IsTransientFailure(const QSqlError &error);
