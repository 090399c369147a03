// The command interpreter that a program can start and wait for: the user's $SHELL, else /bin/sh.
#pragma once

#include <functional>

namespace pc {

// The host hands the terminal over to the shell and takes it back afterwards.
struct ShellHandover {
    std::function<void()> release_terminal;
    std::function<void()> reclaim_terminal;
};
void set_shell_handover(ShellHandover handover);

// Starts the shell with no arguments and the program's environment and waits for it. Returns its
// exit status, or -1 when it could not be started.
int run_shell();

} // namespace pc
