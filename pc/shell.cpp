#include "pc/shell.h"

#include <cerrno>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace pc {

namespace {
ShellHandover& handover() {
    static ShellHandover h;
    return h;
}
} // namespace

void set_shell_handover(ShellHandover h) {
    handover() = std::move(h);
}

int run_shell() {
    const char* shell = std::getenv("SHELL");
    if (!shell || !*shell) shell = "/bin/sh";
    if (handover().release_terminal) handover().release_terminal();
    int status = -1;
    pid_t child = fork();
    if (child == 0) {
        execl(shell, shell, static_cast<char*>(nullptr));
        _exit(127);
    }
    if (child > 0) {
        int wstatus = 0;
        while (waitpid(child, &wstatus, 0) < 0 && errno == EINTR) {}
        status = WIFEXITED(wstatus) && WEXITSTATUS(wstatus) != 127 ? WEXITSTATUS(wstatus) : -1;
    }
    if (handover().reclaim_terminal) handover().reclaim_terminal();
    return status;
}

} // namespace pc
