// Workstations killed while saving: each run starts a client saving
// three-page settings bills in a loop, kills it with SIGKILL at a random
// moment (seeded, so a run can be repeated), and checks the database in a
// fresh process: no half-written bill, no duplicate number, and every number
// a client was told before it died is its bill.
//
//   bench_crash_saves [--engine sqlite|postgresql] [--server URL] [--file PATH]
//                     [--runs 100] [--seed 1] [--max-delay-ms 1500] [--saver PATH] [--keep]
//
// The saving client and the checker are bench_concurrent_saves (--client,
// --check), found beside this program. Exits 1 when a check found a fault or a
// run went wrong.
#include "service/DataServiceFactory.h"
#include "service/DatabaseUrl.h"
#include "BenchFreshDatabase.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <random>

namespace {


// Reads what `process` prints until `done` says enough or `deadline` passes;
// reading on keeps a client from blocking on a full pipe.
template <typename Done>
bool ReadUntil(QProcess &process, QByteArray &output, QDeadlineTimer deadline, Done done)
{
    while (!done(output)) {
        if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
            return done(output);
        process.waitForReadyRead(int(std::clamp<qint64>(deadline.remainingTime(), 1, 50)));
        output += process.readAllStandardOutput();
    }
    return true;
}

// The figures of a "check key=value ..." line.
QHash<QString, qint64> CheckFigures(const QByteArray &output)
{
    QHash<QString, qint64> figures;
    for (const QByteArray &line : output.split('\n')) {
        if (!line.startsWith("check "))
            continue;
        for (const QByteArray &pair : line.mid(6).split(' ')) {
            const qsizetype eq = pair.indexOf('=');
            if (eq > 0)
                figures.insert(QString::fromLatin1(pair.left(eq)), pair.mid(eq + 1).toLongLong());
        }
    }
    return figures;
}

struct RunTally {
    int runs = 0;
    int killedInSave = 0;     // the kill came between "begin" and "end" of a save
    int killedInBatch = 0;    // ... and while a batch was under way
    int endedEarly = 0;       // the client ended before it was killed
    int notReady = 0;         // the client never became ready
    int checkFailures = 0;    // the checker could not check
    int faultyRuns = 0;       // runs after which the check found a fault
    qint64 confirmedPages = 0;
    QHash<QString, qint64> last; // the last check's figures
    qint64 worstPartial = 0;
    qint64 worstDuplicates = 0;
    qint64 worstLost = 0;
};

// Whether the client's last save had begun but not ended.
bool KilledInSave(const QByteArray &output)
{
    const qsizetype begin = output.lastIndexOf("\nbegin ");
    const qsizetype end = output.lastIndexOf("\nend ");
    return begin >= 0 && begin > end;
}

// Whether a batch had gone out and its outcome had not come back: the kill
// came while the service was writing the page (or just after its commit).
bool KilledInBatch(const QByteArray &output)
{
    return output.endsWith("\nbatch\n");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption engine(QStringLiteral("engine"), QStringLiteral("sqlite or postgresql."), QStringLiteral("name"), QStringLiteral("sqlite"));
    const QCommandLineOption server(QStringLiteral("server"), QStringLiteral("PostgreSQL server URL (default: $GOODSBACK_TEST_PG)."),
                                    QStringLiteral("url"), qEnvironmentVariable("GOODSBACK_TEST_PG"));
    const QCommandLineOption file(QStringLiteral("file"), QStringLiteral("New SQLite file (default: a temporary one)."), QStringLiteral("path"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Clients started and killed."), QStringLiteral("n"), QStringLiteral("100"));
    const QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("Seed of the kill moments."), QStringLiteral("s"), QStringLiteral("1"));
    const QCommandLineOption maxDelay(QStringLiteral("max-delay-ms"), QStringLiteral("Latest kill after the client is ready."),
                                      QStringLiteral("ms"), QStringLiteral("1500"));
    const QCommandLineOption saverOption(QStringLiteral("saver"), QStringLiteral("The saving client (default: bench_concurrent_saves beside this program)."),
                                         QStringLiteral("path"));
    const QCommandLineOption keep(QStringLiteral("keep"), QStringLiteral("Keep the database afterwards."));
    const QCommandLineOption verbose(QStringLiteral("verbose"), QStringLiteral("One line per run."));
    parser.addOptions({engine, server, file, runsOption, seedOption, maxDelay, saverOption, keep, verbose});
    parser.process(app);

    bool ok = false;
    const int runs = parser.value(runsOption).toInt(&ok);
    bool seedOk = false;
    const quint32 seed = parser.value(seedOption).toUInt(&seedOk);
    bool delayOk = false;
    const int maxDelayMs = parser.value(maxDelay).toInt(&delayOk);
    const QString engineName = parser.value(engine).toLower();
    const bool postgres = engineName == QLatin1String("postgresql");
    if (!ok || runs < 1 || runs > 999 || !seedOk || !delayOk || maxDelayMs < 0
        || (!postgres && engineName != QLatin1String("sqlite"))) {
        std::fprintf(stderr, "--runs 1-999, --seed a whole number, --max-delay-ms 0 or more, --engine sqlite or postgresql\n");
        return 2;
    }
    const QString saver = parser.isSet(saverOption)
        ? parser.value(saverOption)
        : QCoreApplication::applicationDirPath() + QStringLiteral("/bench_concurrent_saves");
    if (!QFileInfo(saver).isExecutable()) {
        std::fprintf(stderr, "the saving client %s is missing (build bench_concurrent_saves)\n", qPrintable(saver));
        return 2;
    }
    if (postgres && parser.value(server).isEmpty()) {
        std::fprintf(stderr, "PostgreSQL needs --server URL (or GOODSBACK_TEST_PG)\n");
        return 2;
    }

    FreshDatabase database(QStringLiteral("goodsback_crash"));
    QString error;
    if (postgres ? !database.createPostgres(parser.value(server), parser.isSet(keep), &error)
                 : !database.createSqlite(parser.value(file), parser.isSet(keep), &error)) {
        std::fprintf(stderr, "cannot create the database: %s\n", qPrintable(error));
        return 2;
    }
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    {
        // The schema is made here, so that no kill lands in its creation.
        DataServiceOptions options;
        options.databaseUrl = database.url();
        options.today = today;
        options.goLiveMonth = today.left(6);
        HalvaneMIS_TLB::ICoorDisp *service = OpenDataService(options, &error);
        if (!service) {
            std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(database.url()), qPrintable(error));
            return 2;
        }
        service->Release();
    }
    // Everything every client printed, for the checker: the numbers they were told.
    QTemporaryDir notes;
    const QString outcomes = notes.filePath(QStringLiteral("outcomes.txt"));

    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delays(0, maxDelayMs);
    RunTally tally;
    QElapsedTimer total;
    total.start();
    for (int run = 1; run <= runs; ++run) {
        const int delayMs = delays(random);
        QProcess client;
        client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        client.start(saver, {QStringLiteral("--client"), QString::number(run), QStringLiteral("--database"), database.url(),
                             QStringLiteral("--today"), today, QStringLiteral("--saves"), QStringLiteral("99999"),
                             QStringLiteral("--seconds"), QString::number(maxDelayMs / 1000 + 60)});
        QByteArray output;
        const bool ready = ReadUntil(client, output, QDeadlineTimer(60000),
                                     [](const QByteArray &out) { return out.startsWith("ready\n"); });
        if (!ready) {
            ++tally.notReady;
            std::fprintf(stderr, "run %d: the client did not become ready: %s\n", run, output.constData());
        } else {
            ReadUntil(client, output, QDeadlineTimer(delayMs), [](const QByteArray &) { return false; });
        }
        if (client.state() == QProcess::NotRunning && ready)
            ++tally.endedEarly;
        if (client.state() != QProcess::NotRunning) {
            ::kill(pid_t(client.processId()), SIGKILL);
            client.waitForFinished(30000);
        }
        output += client.readAllStandardOutput();
        ++tally.runs;
        if (KilledInSave(output))
            ++tally.killedInSave;
        if (KilledInBatch(output))
            ++tally.killedInBatch;
        tally.confirmedPages += output.count(" saved ");
        {
            QFile all(outcomes);
            if (!all.open(QIODevice::Append)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(outcomes));
                return 2;
            }
            all.write(output.endsWith('\n') || output.isEmpty() ? output : output + '\n');
        }

        // The database as the next workstation finds it: a fresh process.
        QProcess checker;
        checker.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        checker.start(saver, {QStringLiteral("--check"), QStringLiteral("--database"), database.url(), QStringLiteral("--today"),
                              today, QStringLiteral("--outcomes"), outcomes, QStringLiteral("--interrupted")});
        if (!checker.waitForFinished(300000) || checker.exitStatus() != QProcess::NormalExit || checker.exitCode() > 1) {
            ++tally.checkFailures;
            std::fprintf(stderr, "run %d: the check did not run\n", run);
            continue;
        }
        const QHash<QString, qint64> figures = CheckFigures(checker.readAllStandardOutput());
        if (checker.exitCode() == 1)
            ++tally.faultyRuns;
        tally.last = figures;
        tally.worstPartial = std::max(tally.worstPartial, figures.value(QStringLiteral("partial")));
        tally.worstDuplicates = std::max(tally.worstDuplicates, figures.value(QStringLiteral("duplicate_numbers"))
                                                                  + figures.value(QStringLiteral("duplicate_lines")));
        tally.worstLost = std::max(tally.worstLost, figures.value(QStringLiteral("lost_confirmed")));
        if (parser.isSet(verbose))
            std::printf("run %3d: killed after %4d ms%s, %lld bills, partial %lld\n", run, delayMs,
                        KilledInBatch(output) ? " in a batch" : KilledInSave(output) ? " in a save" : "", static_cast<long long>(figures.value(QStringLiteral("bills"))),
                        static_cast<long long>(figures.value(QStringLiteral("partial"))));
    }

    const auto &last = tally.last;
    const auto v = [&last](const char *key) { return static_cast<long long>(last.value(QLatin1String(key))); };
    std::printf("Crash test on %s (%s), seed %u, kills up to %d ms after the client is ready\n",
                postgres ? "PostgreSQL" : "SQLite", qPrintable(database.url()), seed, maxDelayMs);
    std::printf("  %-46s %8d\n", "runs (client started, killed with SIGKILL)", tally.runs);
    std::printf("  %-46s %8d\n", "kills that landed inside a save", tally.killedInSave);
    std::printf("  %-46s %8d\n", "  of them while a batch was under way", tally.killedInBatch);
    std::printf("  %-46s %8d  (must be 0)\n", "clients that ended before the kill", tally.endedEarly);
    std::printf("  %-46s %8d  (must be 0)\n", "clients that never became ready", tally.notReady);
    std::printf("  %-46s %8d  (must be 0)\n", "checks that could not run", tally.checkFailures);
    std::printf("  %-46s %8lld\n", "pages confirmed saved to the clients", static_cast<long long>(tally.confirmedPages));
    std::printf("  %-46s %8lld\n", "bills stored", v("bills"));
    std::printf("  %-46s %8lld\n", "bills committed, the client killed before told", v("unconfirmed"));
    std::printf("  %-46s %8lld  (must be 0)\n", "partial bills after any run", static_cast<long long>(tally.worstPartial));
    std::printf("  %-46s %8lld  (must be 0)\n", "duplicate numbers after any run", static_cast<long long>(tally.worstDuplicates));
    std::printf("  %-46s %8lld  (must be 0)\n", "confirmed numbers not found after any run", static_cast<long long>(tally.worstLost));
    std::printf("  %-46s %8d  (must be 0)\n", "runs after which the check found a fault", tally.faultyRuns);
    std::printf("  %-46s %8.1f s\n", "time", total.elapsed() / 1000.0);
    const int faults = tally.faultyRuns + tally.endedEarly + tally.notReady + tally.checkFailures;
    std::printf("RESULT engine=%s runs=%d seed=%u killed_in_save=%d killed_in_batch=%d confirmed_pages=%lld bills=%lld unconfirmed=%lld "
                "partial=%lld duplicates=%lld lost_confirmed=%lld faulty_runs=%d run_failures=%d faults=%d\n",
                postgres ? "postgresql" : "sqlite", tally.runs, seed, tally.killedInSave, tally.killedInBatch,
                static_cast<long long>(tally.confirmedPages), v("bills"), v("unconfirmed"),
                static_cast<long long>(tally.worstPartial), static_cast<long long>(tally.worstDuplicates),
                static_cast<long long>(tally.worstLost), tally.faultyRuns, tally.endedEarly + tally.notReady + tally.checkFailures,
                faults);
    return faults == 0 ? 0 : 1;
}
