// The statement log: one human-readable block per call of the data service,
// with its time, operation, the statement texts exactly as received, the
// outcome and the time the call took. Written as UTF-8 to a file and/or
// handed to a sink (tests).
#pragma once

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>

#include <functional>

struct LogEntry {
    QDateTime at;
    QString operation;
    QString argument;       // a non-SQL argument worth showing (operator code, selector)
    QStringList statements; // as received
    bool ok = true;
    QString outcome;        // "12 rows", "ok", a value
    QStringList errors;
    qint64 elapsedMs = 0;
};

class StatementLog {
public:
    // Appends to `path` from now on; an empty path stops writing a file.
    // False (and no file) when it cannot be opened.
    bool setFile(const QString &path, QString *error = nullptr);
    void setSink(std::function<void(const QString &block)> sink) { m_sink = std::move(sink); }
    bool enabled() const { return m_file.isOpen() || bool(m_sink); }

    void write(const LogEntry &entry);
    static QString format(const LogEntry &entry);

private:
    QFile m_file;
    std::function<void(const QString &)> m_sink;
};
