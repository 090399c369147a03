#include "pc/host/terminal_input.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace pc::host {

void TerminalInput::capture() {
    captured_ = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &original_) == 0;
}

void TerminalInput::enter_raw() {
    if (!captured_) return;
    termios raw = original_;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
}

void TerminalInput::restore() {
    if (captured_) tcsetattr(STDIN_FILENO, TCSANOW, &original_);
}

TerminalInput::Clock::time_point TerminalInput::decision_due() const {
    return last_input_ + std::chrono::milliseconds(TerminalKeyDecoder::escape_wait_ms);
}

std::string TerminalInput::wait(Clock::time_point until, int wake_fd, bool* woken) {
    std::string keys;
    if (decoder_.pending()) until = std::min(until, decision_due());
    Clock::time_point now = Clock::now();
    auto left =
        std::chrono::ceil<std::chrono::milliseconds>(std::max(until - now, Clock::duration{}));
    pollfd fds[2] = {{at_end_ ? -1 : STDIN_FILENO, POLLIN, 0}, {wake_fd, POLLIN, 0}};
    int ready = poll(fds, 2, static_cast<int>(left.count()));
    if (woken) *woken = ready > 0 && (fds[1].revents & POLLIN);
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
        char buffer[256];
        ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n > 0) {
            decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(n)), keys);
            last_input_ = Clock::now();
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            at_end_ = true; // no more keys will ever come from here
        }
    }
    if (decoder_.pending() && Clock::now() >= decision_due()) decoder_.timeout(keys);
    return keys;
}

} // namespace pc::host
