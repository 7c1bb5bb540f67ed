// Timing for the benchmarks: wall and processor time of a step, the best of
// several runs (the machine may be shared: processor time is the steadier
// figure), the sqlite3 shell as the engine's own figure, and one line of
// output per figure.
#pragma once

#include <QElapsedTimer>
#include <QString>

#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>

// Milliseconds.
struct Timing {
    qint64 wall = -1;
    qint64 cpu = -1;
};

inline qint64 ProcessCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

inline Timing TimeOnce(const std::function<void()> &step)
{
    QElapsedTimer timer;
    timer.start();
    const qint64 cpu = ProcessCpuMs();
    step();
    return {timer.elapsed(), ProcessCpuMs() - cpu};
}

inline Timing BestOf(int repeat, const std::function<void()> &step)
{
    Timing best;
    for (int i = 0; i < repeat; ++i) {
        const Timing t = TimeOnce(step);
        if (best.wall < 0 || t.cpu < best.cpu)
            best = t;
    }
    return best;
}

// The sqlite3 shell running `sql` on `file` with its rows thrown away, the
// best of `repeat` runs; nothing when the shell is not installed. Its
// processor time is the child's (user + system). Throws std::runtime_error
// when the shell fails.
std::optional<Timing> SqliteShellRun(const QString &file, const QString &sql, int repeat);

inline void ReportTiming(const char *what, const Timing &t, const QString &detail = QString())
{
    std::printf("%-44s %6lld ms cpu %6lld ms wall  %s\n", what, static_cast<long long>(t.cpu),
                static_cast<long long>(t.wall), qPrintable(detail));
    std::fflush(stdout);
}
