// `goodsback COMMAND ...` (init, load-master, check, ...) runs in
// goodsback-cli, the program beside the host that holds the commands: the
// host links none of the module's code, the commands need some of its rules.
// `goodsback --screenshot DIR ...` runs in goodsback-tour beside it, a
// program of the build tree (it drives the forms with Qt Test); the package
// has none, and its host refuses the screenshot mode.
#pragma once

// True when the first argument names a command rather than a host option.
bool IsCommandLine(int argc, char **argv);
// Replaces this process by goodsback-cli with the same arguments; returns
// only when that fails, with the exit code after printing why.
int ForwardCommandLine(char **argv);

// True when the arguments are a good host command line with --screenshot DIR.
bool IsScreenshotRun(int argc, char **argv);
// Replaces this process by goodsback-tour with the same arguments; returns
// only when that fails (no tour beside the host: an installed host), with
// the exit code 2 after printing why.
int ForwardScreenshotRun(char **argv);
