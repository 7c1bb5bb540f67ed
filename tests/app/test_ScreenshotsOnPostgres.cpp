// The host's screenshot mode on a fresh PostgreSQL database writes the same
// pictures as on a SQLite file: the demo data, the forms and their queries
// work on both engines. Runs on PostgreSQL only (ctest label postgresql).
#include "support/TempDir.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <cstdio>

namespace {
// The date the SQLite screenshot run of the package check pins.
const QString kToday = QStringLiteral("20060706");

struct ScreenshotRun {
    bool finished = false;
    int code = -1;
    QString err;
    QStringList pictures; // the .png names written, sorted
};

// Runs the host in screenshot mode on `url` with the demo data into `out`,
// its settings kept in `home`.
ScreenshotRun TakeScreenshots(const QString &url, const QString &out, const QString &home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("HOME", home);
    environment.insert("XDG_CONFIG_HOME", home + ".config");
    environment.insert("XDG_DATA_HOME", home + ".local/share");
    QProcess host;
    host.setProcessEnvironment(environment);
    host.start(qEnvironmentVariable("GOODSBACK_HOST"),
               {"--database", url, "--demo", "--today", kToday, "--screenshot", out});
    ScreenshotRun run;
    run.finished = host.waitForFinished(240000);
    if (!run.finished) {
        host.kill();
        host.waitForFinished();
    }
    run.code = host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1;
    run.err = QString::fromUtf8(host.readAllStandardError());
    run.pictures = QDir(out).entryList({"*.png"}, QDir::Files, QDir::Name);
    return run;
}
} // namespace

TEST(ScreenshotsOnPostgres, WriteTheSamePicturesAsOnSqlite)
{
    SKIP_WITHOUT_TEST_ENGINE();
    if (!OnPostgres())
        GTEST_SKIP() << "runs on PostgreSQL only (GOODSBACK_TEST_ENGINE=postgresql)";
#ifdef __SANITIZE_ADDRESS__
    // Two full screenshot runs of a sanitized host take minutes; the optimised
    // build checks the pictures.
    GTEST_SKIP() << "runs on the optimised build only";
#endif
    ASSERT_FALSE(qEnvironmentVariable("GOODSBACK_HOST").isEmpty());
    TempDir dir;

    const ScreenshotRun sqlite = TakeScreenshots("sqlite:" + dir.file("demo.sqlite"), dir.file("sqlite"), dir.file("home-sqlite/"));
    ASSERT_TRUE(sqlite.finished) << "the SQLite run did not finish in time";
    ASSERT_EQ(sqlite.code, 0) << sqlite.err.toStdString();
    ASSERT_FALSE(sqlite.pictures.isEmpty()) << "the SQLite run wrote no pictures";

    const TestDatabase database("screenshots"); // a fresh, empty database on the server
    const ScreenshotRun postgres = TakeScreenshots(database.url(), dir.file("postgresql"), dir.file("home-postgresql/"));
    ASSERT_TRUE(postgres.finished) << "the PostgreSQL run did not finish in time";
    ASSERT_EQ(postgres.code, 0) << postgres.err.toStdString();
    EXPECT_EQ(postgres.pictures, sqlite.pictures);
    for (const QString &picture : postgres.pictures)
        EXPECT_GT(QFileInfo(dir.file("postgresql/") + picture).size(), 0) << picture.toStdString();

    // ./test.sh puts this line into its summary.
    if (!HasFailure())
        std::printf("screenshots on PostgreSQL: %lld pictures, the same names as on SQLite\n",
                    static_cast<long long>(postgres.pictures.size()));
}
