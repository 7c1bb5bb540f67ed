// The subcommands as one family: each prints its help on standard output and
// ends with 0; a bad command line is reported on standard error and ends
// with 2, before any database is opened. Through the in-process entry point
// and through the real program.
#include "CommandRun.h"
#include "Commands.h"
#include "ServiceOptions.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

CommandRun runCommand(const QStringList &arguments)
{
    return RunCaptured(RunCommand, QStringList{"goodsback"} + arguments);
}

// The help's usage line names the command as the user types it, whatever
// the program's file is called.
bool namesItsCommand(const QString &help, const char *command)
{
    return help.section(QLatin1Char('\n'), 0, 0).startsWith(QStringLiteral("Usage: goodsback %1 [options]").arg(command));
}

// Each command and an option its help must name besides --database.
const struct {
    const char *command;
    const char *option;
} kCommands[] = {
    {"init", "--operator-name"}, {"load-master", "--replace"}, {"check", "--goods"},
    {"import", "--centre"},      {"search", "--where"},        {"browse", "--kind"},
    {"history", "--as-of"},      {"operator", "--new-password-file"}, {"audit", "--from"},
};

TEST(Commands, EveryCommandPrintsItsHelpOnStandardOutputAndEndsWithZero)
{
    for (const auto &c : kCommands) {
        SCOPED_TRACE(c.command);
        const CommandRun run = runCommand({c.command, "--help"});
        EXPECT_EQ(run.code, kDone);
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        EXPECT_TRUE(run.out.contains("--database")) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains(c.option)) << run.out.toStdString();
        EXPECT_TRUE(namesItsCommand(run.out, c.command)) << run.out.toStdString();
    }
}

TEST(Commands, EveryCommandReportsAnUnknownOptionOnStandardErrorAndEndsWithTwo)
{
    for (const auto &c : kCommands) {
        SCOPED_TRACE(c.command);
        const CommandRun run = runCommand({c.command, "--database", "sqlite:/nonexistent/x.sqlite", "--no-such-option"});
        EXPECT_EQ(run.code, kFailed);
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("goodsback %1: ").arg(c.command))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("no-such-option")) << run.err.toStdString();
    }
}

// The real program: what a script sees of the streams and the exit status.
TEST(Commands, TheProgramPrintsHelpOnStandardOutputAndEndsWithZero)
{
    const QString host = qEnvironmentVariable("GOODSBACK_HOST");
    if (host.isEmpty())
        GTEST_SKIP() << "GOODSBACK_HOST names no host program";
    for (const auto &c : kCommands) {
        SCOPED_TRACE(c.command);
        QProcess process;
        process.start(host, {c.command, "--help"});
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), kDone);
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        EXPECT_TRUE(out.contains(c.option)) << out.toStdString();
        EXPECT_TRUE(namesItsCommand(out, c.command)) << out.toStdString();
        EXPECT_TRUE(process.readAllStandardError().isEmpty());
    }
}

} // namespace
