// Running one statement on a connection and reading the engine's messages
// when it fails.
#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>

// The engine's own text first, then the driver's when it adds something.
QStringList EngineMessages(const QSqlError &error);
// Runs `statement`; on failure *error (when given) receives the engine's messages.
bool RunStatement(const QSqlDatabase &db, const QString &statement, QString *error);
