/*
 * Keeps an optional append-mode file and an optional sink; write() turns a LogEntry into one text
 * block and hands it to whichever is set, and builds nothing when neither is.
 */
#include "service/StatementLog.h"

#include "service/PasswordHash.h"

bool StatementLog::setFile(const QString &path, QString *error)
{
    // Closing first means a failed open leaves no file, not the previous one.
    if (m_file.isOpen())
        m_file.close();
    if (path.isEmpty())
        return true;
    m_file.setFileName(path);
    if (m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return true;
    if (error)
        *error = m_file.errorString();
    return false;
}

QString StatementLog::format(const LogEntry &entry)
{
    QString block = QStringLiteral("=== %1  %2  (%3 ms)\n")
                        .arg(entry.at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")), entry.operation)
                        .arg(entry.elapsedMs);
    if (!entry.argument.isEmpty())
        block += QStringLiteral("argument: ") + entry.argument + QLatin1Char('\n');
    const qsizetype count = entry.statements.size();
    for (qsizetype i = 0; i < count; ++i) {
        // A single statement is labelled 'sql:', several are numbered, as 'sql 2/3:'.
        const QString label = count == 1 ? QStringLiteral("sql: ") : QStringLiteral("sql %1/%2: ").arg(i + 1).arg(count);
        block += label + entry.statements.at(i) + QLatin1Char('\n');
    }
    if (entry.ok) {
        block += QStringLiteral("=> ") + entry.outcome + QLatin1Char('\n');
    } else {
        // A failure reads 'failed' or 'failed: outcome', then each error on its own line indented
        // by three spaces.
        block += QStringLiteral("=> failed") + (entry.outcome.isEmpty() ? QString() : QStringLiteral(": ") + entry.outcome)
            + QLatin1Char('\n');
        for (const QString &e : entry.errors)
            block += QStringLiteral("   ") + e + QLatin1Char('\n');
    }
    // A password hash written through SQL never reaches the log as it is.
    return MaskPasswordHashes(block) + QLatin1Char('\n');
}

void StatementLog::write(const LogEntry &entry)
{
    if (!enabled())
        return;
    const QString block = format(entry);
    if (m_file.isOpen()) {
        m_file.write(block.toUtf8());
        // Flushing each block keeps the file complete up to the last finished call.
        m_file.flush();
    }
    if (m_sink)
        m_sink(block);
}
