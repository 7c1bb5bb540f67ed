#include "CommandForwarding.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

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

} // namespace

bool IsCommandLine(int argc, char **argv)
{
    return argc > 1 && argv[1][0] != '\0' && argv[1][0] != '-';
}

int ForwardCommandLine(char **argv)
{
    const std::string cli = executableFolder(argv[0]) + "goodsback-cli";
    execv(cli.c_str(), argv);
    std::fprintf(stderr, "goodsback: cannot start %s: %s\n", cli.c_str(), std::strerror(errno));
    return 2;
}
