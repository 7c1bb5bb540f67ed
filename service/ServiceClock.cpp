/*
 * Gives the service its date and time by asking the database engine for its clock, so every client
 * sees the same time. A date pinned by the host replaces only the engine's date and keeps its time
 * of day.
 */
#include "service/ServiceClock.h"

#include "service/SqlDialect.h"
#include "service/SqlRun.h"

#include <QSqlQuery>

QDate DateFromDigits(const QString &yyyymmdd)
{
    if (yyyymmdd.size() != 8)
        return QDate();
    for (QChar c : yyyymmdd)
        if (!c.isDigit())
            return QDate();
    return QDate::fromString(yyyymmdd, QStringLiteral("yyyyMMdd"));
}

bool ServiceClock::pin(const QString &yyyymmdd)
{
    if (yyyymmdd.isEmpty()) {
        m_pinned = QDate();
        return true;
    }
    const QDate date = DateFromDigits(yyyymmdd);
    if (!date.isValid())
        return false;
    m_pinned = date;
    return true;
}

QDateTime ServiceClock::now(const QSqlDatabase &db, const SqlDialect &dialect, QString *error) const
{
    QSqlQuery query(db);
    if (!query.exec(dialect.nowStatement()) || !query.next()) {
        if (error)
            *error = EngineMessages(query.lastError()).join(QLatin1Char(' '));
        return QDateTime();
    }
    // The dialect's statement must answer text in the form yyyy-MM-dd HH:mm:ss. Any other form
    // fails here rather than giving a wrong time.
    QDateTime engineNow = QDateTime::fromString(query.value(0).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!engineNow.isValid()) {
        if (error)
            *error = QStringLiteral("数据库返回的时间无法识别: ") + query.value(0).toString();
        return QDateTime();
    }
    if (m_pinned.isValid())
        engineNow.setDate(m_pinned);
    return engineNow;
}
