/*
 * Runs the sqlite3 command-line shell read-only on a database file, its output discarded, and
 * times each run: wall time by a QElapsedTimer, processor time as the growth of
 * getrusage(RUSAGE_CHILDREN), which covers only children already waited for, so waitForFinished
 * must come before the second reading.
 */
#include "BenchTiming.h"

#include <QProcess>
#include <QStandardPaths>

#include <sys/resource.h>

#include <stdexcept>

namespace {

// Processor time of the waited-for child processes, in milliseconds.
qint64 childrenCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval &t) { return qint64(t.tv_sec) * 1000 + t.tv_usec / 1000; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

} // namespace

std::optional<Timing> SqliteShellRun(const QString &file, const QString &sql, int repeat)
{
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty())
        return std::nullopt;
    Timing best;
    for (int i = 0; i < repeat; ++i) {
        const qint64 cpuBefore = childrenCpuMs();
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        process.start(shell, {QStringLiteral("-readonly"), file, sql});
        if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            throw std::runtime_error("the sqlite3 shell failed: " + process.readAllStandardError().toStdString());
        const Timing t{timer.elapsed(), childrenCpuMs() - cpuBefore};
        // The first run fills the empty Timing, then the run with least processor time wins; with
        // repeat below 1 the -1 figures come back.
        if (best.wall < 0 || t.cpu < best.cpu)
            best = t;
    }
    return best;
}
