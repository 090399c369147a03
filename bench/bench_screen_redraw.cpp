// How soon a finished row reaches the terminal, and what the key loop costs meanwhile.
//
// The playing screen runs in a pseudo-terminal: a stand-in for the timer interrupt ends a row every
// 60 ms (as the interrupt does: new values, the row's status, row_changed set, the key loop
// woken), the key loop
// redraws, and a reader on the terminal's other side notes when the drawing arrives. Reported:
// the delay from the end of a row to the first bytes of its drawing (mean and worst), the key
// loop's own processor time as a share of one core, and how long a lone Escape takes to end the
// loop (the terminal gives no sign that no sequence follows, so it is decided by a short silence).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <cstring>

#include "libkorvan/engine.h"
#include "pc/host/terminal.h"

namespace {

using Clock = std::chrono::steady_clock;

double thread_cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_RowToTerminal(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    int master = -1, slave = -1;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    std::fflush(stdout);
    int saved_in = dup(STDIN_FILENO), saved_out = dup(STDOUT_FILENO);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);

    std::mutex arrivals_lock;
    std::vector<Clock::time_point> arrivals;
    std::atomic<bool> reading{true};
    std::thread reader([&] {
        char buffer[8192];
        while (reading) {
            ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0) break;
            std::lock_guard lock(arrivals_lock);
            arrivals.push_back(Clock::now());
        }
    });

    korvan::Engine engine{korvan::Engine::Settings{}};
    korvan::Player& p = engine.player();
    std::strncpy(p.xmh.module_name, "redraw bench", sizeof p.xmh.module_name - 1);
    p.xmh.num_channels = 8;
    p.BPM = 124;
    p.Speed = 5;
    std::string why;
    pc::host::attach_terminal(engine.machine(), &why);
    p.show_mainscreen();

    std::vector<Clock::time_point> row_ends;
    Clock::time_point escape_pressed;
    std::thread interrupt([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the first full drawing
        for (int r = 0; r < rows; ++r) {
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            {
                pc::Cpu::Hold processor(p.cpu());
                p.Row = static_cast<korvan::word>(r % 64);
                for (int c = 0; c < 8; ++c)
                    p.Channel[c].volume = static_cast<std::int16_t>((r * 7 + c * 13) % 65);
                p.publish_row_status();
                p.row_changed = 1;
                row_ends.push_back(Clock::now());
            }
            pc::host::wake_key_wait();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        char escape = 27;
        escape_pressed = Clock::now();
        ssize_t ignored = write(master, &escape, 1);
        (void)ignored;
    });

    double cpu_before = thread_cpu_seconds();
    Clock::time_point start = Clock::now();
    for (auto _ : state) p.key_loop();
    Clock::time_point loop_end = Clock::now();
    double loop_seconds = std::chrono::duration<double>(loop_end - start).count();
    double cpu = thread_cpu_seconds() - cpu_before;
    interrupt.join();

    pc::host::detach_terminal();
    std::fflush(stdout);
    dup2(saved_in, STDIN_FILENO);
    dup2(saved_out, STDOUT_FILENO);
    close(saved_in);
    close(saved_out);
    reading = false;
    close(slave);
    close(master);
    reader.join();

    double total = 0, worst = 0;
    int measured = 0;
    for (Clock::time_point end : row_ends) {
        std::lock_guard lock(arrivals_lock);
        for (Clock::time_point arrival : arrivals) {
            if (arrival < end) continue;
            double ms = std::chrono::duration<double, std::milli>(arrival - end).count();
            total += ms;
            worst = std::max(worst, ms);
            ++measured;
            break;
        }
    }
    state.counters["rows"] = measured;
    state.counters["mean_ms"] = measured ? total / measured : 0;
    state.counters["worst_ms"] = worst;
    state.counters["key_loop_core_pct"] = 100.0 * cpu / loop_seconds;
    state.counters["escape_ms"] =
        std::chrono::duration<double, std::milli>(loop_end - escape_pressed).count();
}
BENCHMARK(BM_RowToTerminal)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
