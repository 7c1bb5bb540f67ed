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

bool RunStatement(const QSqlDatabase &db, const QString &statement, QString *error)
{
    QSqlQuery query(db);
    if (query.exec(statement))
        return true;
    if (error)
        *error = EngineMessages(query.lastError()).join(QLatin1Char(' '));
    return false;
}
