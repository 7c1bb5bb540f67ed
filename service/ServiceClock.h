// The service's date and time: the database engine's clock, or a date pinned
// by the host (the time of day still comes from the engine).
#pragma once

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

class SqlDialect;

class ServiceClock {
public:
    // `yyyymmdd` pins the date; an empty text unpins it. False for a text
    // that is not a date.
    bool pin(const QString &yyyymmdd);
    QDate pinnedDate() const { return m_pinned; }

    // Invalid when the engine cannot be asked.
    QDateTime now(const QSqlDatabase &db, const SqlDialect &dialect, QString *error = nullptr) const;

private:
    QDate m_pinned;
};

// The date of an 8-digit text YYYYMMDD; invalid for anything else.
QDate DateFromDigits(const QString &yyyymmdd);
