#include "service/SqlRun.h"

#include <QSqlQuery>

QStringList EngineMessages(const QSqlError &error)
{
    QStringList messages;
    const QString engine = error.databaseText().trimmed();
    const QString driver = error.driverText().trimmed();
    if (!engine.isEmpty())
        messages.append(engine);
    if (!driver.isEmpty() && driver != engine)
        messages.append(driver);
    if (messages.isEmpty())
        messages.append(QStringLiteral("数据库未给出错误信息"));
    return messages;
}

QString EngineText(const QSqlError &error)
{
    return EngineMessages(error).first();
}

bool RunStatement(const QSqlDatabase &db, const QString &statement, QString *error, QSqlError *failure)
{
    QSqlQuery query(db);
    if (query.exec(statement))
        return true;
    if (error)
        *error = EngineMessages(query.lastError()).join(QLatin1Char(' '));
    if (failure)
        *failure = query.lastError();
    return false;
}

bool IsTransientFailure(const QSqlError &error)
{
    if (error.type() == QSqlError::NoError)
        return false;
    const QString code = error.nativeErrorCode().trimmed();
    if (code == QLatin1String("40P01") || code == QLatin1String("40001"))
        return true;
    // SQLite's codes come as numbers of up to four digits (a PostgreSQL
    // SQLSTATE has five characters, digits alone for 42501 and the like);
    // extended codes keep the primary one in the low byte.
    bool isNumber = false;
    const int number = code.size() < 5 ? code.toInt(&isNumber) : 0;
    if (isNumber && ((number & 0xff) == 5 || (number & 0xff) == 6)) // SQLITE_BUSY, SQLITE_LOCKED
        return true;
    const QString text = error.databaseText();
    return text.contains(QLatin1String("database is locked")) || text.contains(QLatin1String("deadlock detected"));
}
