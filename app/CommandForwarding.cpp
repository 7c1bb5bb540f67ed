#include "CommandForwarding.h"

#include "HostOptions.h"

#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

constexpr int kCannotForward = 2;

// The folder of the running executable, with its trailing "/"; the folder
// of argv[0] when /proc cannot tell.
std::string executableFolder(const char *argv0)
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string self = length > 0 ? std::string(path, std::size_t(length)) : std::string(argv0 ? argv0 : "");
    const std::size_t slash = self.rfind('/');
    return slash == std::string::npos ? std::string("./") : self.substr(0, slash + 1);
}

// Replaces this process by `program` beside the host with the same
// arguments; returns its path when that fails, errno telling why.
std::string execBesideHost(const char *program, char **argv)
{
    const std::string path = executableFolder(argv[0]) + program;
    execv(path.c_str(), argv);
    return path;
}

int cannotStart(const std::string &path, int error)
{
    std::fprintf(stderr, "goodsback: cannot start %s: %s\n", path.c_str(), std::strerror(error));
    return kCannotForward;
}

bool namesScreenshotOption(const char *argument)
{
    return std::strcmp(argument, "--screenshot") == 0 || std::strncmp(argument, "--screenshot=", 13) == 0;
}

} // namespace

bool IsCommandLine(int argc, char **argv)
{
    return argc > 1 && argv[1][0] != '\0' && argv[1][0] != '-';
}

int ForwardCommandLine(char **argv)
{
    const std::string cli = execBesideHost("goodsback-cli", argv);
    return cannotStart(cli, errno);
}

bool IsScreenshotRun(int argc, char **argv)
{
    QStringList arguments;
    bool named = false;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
        named = named || (i > 0 && namesScreenshotOption(argv[i]));
    }
    // The parser tells an option from another option's value (--operator --screenshot).
    HostOptions options;
    QString error;
    return named && ParseHostOptions(arguments, &options, &error) && !options.screenshotDir.isEmpty();
}

int ForwardScreenshotRun(char **argv)
{
    const std::string tour = execBesideHost("goodsback-tour", argv);
    const int error = errno;
    if (error != ENOENT)
        return cannotStart(tour, error);
    std::fprintf(stderr,
                 "goodsback: --screenshot is not available in this host: the screenshot mode is part of the "
                 "build tree, in the program goodsback-tour built beside goodsback, and there is no %s. "
                 "Run the build tree's bin/goodsback --screenshot DIR (or bin/goodsback-tour) instead.\n",
                 tour.c_str());
    return kCannotForward;
}
