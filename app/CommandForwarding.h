// `goodsback COMMAND ...` (init, load-master, check, ...) runs in
// goodsback-cli, the program beside the host that holds the commands: the
// host links none of the module's code, the commands need some of its rules.
#pragma once

// True when the first argument names a command rather than a host option.
bool IsCommandLine(int argc, char **argv);
// Replaces this process by goodsback-cli with the same arguments; returns
// only when that fails, with the exit code after printing why.
int ForwardCommandLine(char **argv);
