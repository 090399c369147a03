#include "pc/host/terminal.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <termios.h>
#include <unistd.h>

#include "pc/host/screen_presenter.h"
#include "pc/host/screen_timing.h"
#include "pc/host/terminal_input.h"
#include "pc/shell.h"

namespace pc::host {

namespace {

using Clock = std::chrono::steady_clock;

struct Session {
    Machine* machine = nullptr;
    ScreenPresenter presenter;
    TerminalInput input;
    bool attached = false;
    std::optional<Clock::time_point> escape_at;
    // Set while the screen follows the sound; the clock's thread reaches it through `timing`.
    std::unique_ptr<ScreenTiming> timing_owner;
    std::atomic<ScreenTiming*> timing{nullptr};
};

Session& session() {
    static Session s;
    return s;
}

// What the signal handlers may touch: flags, the wake-up pipe, and a copy of what puts the
// terminal back.
volatile std::sig_atomic_t terminate_signal = 0;
volatile std::sig_atomic_t size_changed = 0;
std::atomic<bool> loop_woken{false};
int wake_pipe[2] = {-1, -1};
termios normal_mode{};
bool have_normal_mode = false;
char reset_text[256];
std::size_t reset_length = 0;

void restore_terminal_now() {
    if (have_normal_mode) tcsetattr(STDIN_FILENO, TCSANOW, &normal_mode);
    if (reset_length > 0) {
        ssize_t ignored = write(STDOUT_FILENO, reset_text, reset_length);
        (void)ignored;
    }
}

void poke_wake_pipe() {
    char byte = 0;
    ssize_t ignored = write(wake_pipe[1], &byte, 1);
    (void)ignored;
}

extern "C" void on_signal(int number) {
    int saved_errno = errno;
    if (number == SIGWINCH) {
        size_changed = 1;
    } else if (terminate_signal != 0) {
        // Asked twice: no more waiting for the key loop to notice.
        restore_terminal_now();
        _exit(128 + number);
    } else {
        terminate_signal = number;
    }
    poke_wake_pipe();
    errno = saved_errno;
}

extern "C" void on_fault(int) {
    // The handler is reset on entry, so the fault strikes again, unhandled, after this.
    restore_terminal_now();
}

void install_signal_handlers() {
    if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) wake_pipe[0] = -1;
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = on_signal;
    for (int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH})
        sigaction(number, &action, nullptr);
    action.sa_handler = on_fault;
    action.sa_flags = SA_RESETHAND;
    for (int number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        sigaction(number, &action, nullptr);
}

void drain_wake_pipe() {
    char buffer[64];
    while (wake_pipe[0] >= 0 && read(wake_pipe[0], buffer, sizeof buffer) > 0) {}
}

void wait_for_keys(int max_wait_ms);

// Called whenever the program looks for a key and none waits: shows the screen, waits for keys
// up to `max_wait_ms`, and answers signals.
void feed_keyboard(int max_wait_ms) {
    wait_for_keys(max_wait_ms);
}

void wait_for_keys(int max_wait_ms) {
    Session& s = session();
    Machine& machine = *s.machine;
    ScreenTiming* timing = s.timing_owner.get();
    // The program's pass is over: what it drew of its own is a picture of the time it stands at.
    if (timing) {
        Cpu::Hold hold(machine.cpu); // the clock's thread writes video memory too
        timing->program_idle(machine.screen, machine.time_clocks());
    }
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(max_wait_ms);
    for (;;) {
        if (terminate_signal != 0) std::exit(128 + terminate_signal);
        // A terminal that closed without the hang-up signal reaching us (another process group
        // had it, such as a shell started with "o") ends the program the same way.
        if (s.input.hung_up()) std::exit(128 + SIGHUP);
        if (size_changed) {
            size_changed = 0;
            s.presenter.resized();
        }
        Clock::time_point now = Clock::now();
        const TextScreen* shown = timing ? timing->due(now) : &machine.screen;
        if (shown) s.presenter.present(*shown);
        if (s.escape_at && now >= *s.escape_at) {
            machine.keyboard.type(27);
            return;
        }
        Clock::time_point until = deadline;
        Clock::duration frame =
            shown ? s.presenter.time_to_next_frame(*shown) : Clock::duration::max();
        if (frame != Clock::duration::max()) until = std::min(until, now + frame);
        if (timing) {
            Clock::duration next = timing->time_to_next(now);
            if (next != Clock::duration::max()) until = std::min(until, now + next);
        }
        if (s.escape_at) until = std::min(until, *s.escape_at);
        bool woken = false;
        std::string keys = s.input.wait(until, wake_pipe[0], &woken);
        if (woken) drain_wake_pipe();
        for (char key : keys) machine.keyboard.type(static_cast<std::uint8_t>(key));
        // Always taken down, or a wake-up that came with keys would keep the next one from
        // reaching the pipe.
        const bool news = loop_woken.exchange(false);
        if (!keys.empty() || news) return;
        if (Clock::now() >= deadline) return;
    }
}

void release_terminal() {
    Session& s = session();
    s.presenter.suspend();
    s.input.restore();
}

void reclaim_terminal() {
    Session& s = session();
    s.input.enter_raw();
    s.input.reset();
    s.presenter.resume();
    const TextScreen* shown = s.timing_owner ? s.timing_owner->due(Clock::now()) : nullptr;
    s.presenter.present(shown ? *shown : s.machine->screen, true);
}

} // namespace

bool attach_terminal(Machine& machine, std::string* why_not) {
    Session& s = session();
    if (s.attached) return s.presenter.is_open();
    s.machine = &machine;
    s.input.capture();
    if (const termios* mode = s.input.original_mode()) {
        normal_mode = *mode;
        have_normal_mode = true;
    }
    install_signal_handlers();
    bool shown = s.presenter.open(why_not);
    s.input.enter_raw();
    if (shown) {
        s.presenter.keep_terminal_mode();
        const std::string& reset = s.presenter.emergency_reset();
        reset_length = std::min(reset.size(), sizeof reset_text);
        std::copy_n(reset.data(), reset_length, reset_text);
    }
    s.attached = true;
    std::atexit(detach_terminal);
    machine.set_console_on_screen(shown);
    machine.keyboard.set_feeder(feed_keyboard);
    machine.shell = {release_terminal, reclaim_terminal};
    if (shown) s.presenter.present(machine.screen, true);
    return shown;
}

void press_escape_at(Clock::time_point when) {
    session().escape_at = when;
}

void follow_sound(HeardAt heard_at) {
    Session& s = session();
    if (!s.attached || !s.presenter.is_open() || s.timing_owner) return;
    s.timing_owner = std::make_unique<ScreenTiming>(std::move(heard_at));
    s.timing.store(s.timing_owner.get(), std::memory_order_release);
}

void row_picture(const std::function<void(TextScreen&)>& draw) {
    Session& s = session();
    if (ScreenTiming* t = s.timing.load(std::memory_order_acquire)) {
        TextScreen picture = s.machine->screen;
        draw(picture);
        t->post(picture, s.machine->time_clocks());
    }
    wake_key_wait();
}

void wake_key_wait() {
    if (wake_pipe[1] >= 0 && !loop_woken.exchange(true)) poke_wake_pipe();
}

void detach_terminal() {
    Session& s = session();
    if (!s.attached) return;
    s.attached = false;
    // The last picture heard is the one to leave; the clock no longer waits for the loop.
    const TextScreen* shown = nullptr;
    if (s.timing_owner) shown = s.timing_owner->due(Clock::now());
    s.presenter.close(shown ? *shown : s.machine->screen);
    s.input.restore();
    s.machine->set_console_on_screen(false);
    s.machine->keyboard.set_feeder(nullptr);
    s.machine->shell = {};
}

} // namespace pc::host
