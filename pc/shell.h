// The command interpreter that a program can start and wait for: the user's $SHELL, else /bin/sh.
#pragma once

#include <functional>

namespace pc {

// The host hands the terminal over to the shell and takes it back afterwards.
struct ShellHandover {
    std::function<void()> release_terminal;
    std::function<void()> reclaim_terminal;
};

// Starts the shell with no arguments and the program's environment and waits for it, the terminal
// handed over around it. Returns its exit status, or -1 when it could not be started.
int run_shell(const ShellHandover& handover);

} // namespace pc
