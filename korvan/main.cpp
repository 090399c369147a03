// korvan: plays an XM module on the emulated GF1 card, with its status screen in the terminal, or
// renders it into a sound file.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "korvan/render_song.h"
#include "libkorvan/engine.h"
#include "pc/host/audio.h"
#include "pc/host/port_trace.h"
#include "pc/host/terminal.h"
#include "player/app/options.h"
#include "player/info/song_report.h"

namespace {

// The song on its machine, from the start of main to the end of the process: the audio thread
// runs the machine's clock until stop_output.
korvan::Engine* engine = nullptr;
std::unique_ptr<pc::host::RealtimeOutput> output;
std::unique_ptr<pc::host::PortTrace> trace;

// Runs at exit before the machine goes away: the audio thread runs the machine's clock.
void stop_output() {
    if (output) output->stop();
}

// A song whose file ends early plays as far as it goes, and the user is told so on standard
// error: at once, or, where that would land on the playing screen, once the terminal is back.
std::string damaged_note;

void tell_damaged() {
    if (damaged_note.empty()) return;
    std::fputs(damaged_note.c_str(), stderr);
    damaged_note.clear();
}

void note_if_damaged(const std::string& module, bool screen_shown,
                     const char* what_follows = "playing what it holds") {
    if (!engine->player().module_ended_early()) return;
    damaged_note = "korvan: " + module + " ends early: the song is damaged; " + what_follows + "\n";
    if (!screen_shown || !isatty(STDERR_FILENO)) tell_damaged();
}

int report_song(const korvan::Options& options) {
    // The same steps as start-up takes up to the loaded song; the card's output stays off.
    korvan::Player& player = engine->player();
    player.prepare_to_load();
    player.load_module(options.module.c_str());
    korvan::info::SongReport report = korvan::info::report_loaded_song(player.song_data());
    report.module = options.module;
    for (const std::string& line : korvan::info::report_lines(report))
        std::printf("%s\n", line.c_str());
    note_if_damaged(options.module, false, "the report is of what it holds");
    return 0;
}

// What the sound libraries said while the device was opened, and which device plays.
void report_sound(const pc::host::RealtimeOutput& out) {
    std::string said = out.library_messages();
    if (!said.empty() && said.back() != '\n') said += '\n';
    std::fprintf(stderr, "%skorvan: %s\n", said.c_str(), out.description().c_str());
}

int play(const korvan::Options& options) {
    pc::Machine& machine = engine->machine();
    korvan::Player& player = engine->player();
    std::string why_silent;
    output = pc::host::RealtimeOutput::open(machine, options.rate, &why_silent);
    if (options.verbose) report_sound(*output);
    if (!output->audible())
        std::fprintf(stderr, "korvan: no sound device (%s); playing silently\n",
                     why_silent.c_str());
    std::string why_no_screen;
    std::atexit(tell_damaged); // before the terminal's own clean-up, so that it runs after it
    bool screen_shown = pc::host::attach_terminal(machine, &why_no_screen);
    if (!screen_shown && isatty(STDOUT_FILENO))
        std::fprintf(stderr, "korvan: %s; playing without the screen\n", why_no_screen.c_str());
    // The screen shows the row being heard, not the one the machine has just made.
    pc::host::follow_sound(
        [out = output.get()](std::uint64_t clocks) { return out->heard_at(clocks); });
    // A finished row is news for the key loop: its wait for a key ends at once, so the row is
    // drawn without delay however long the wait would have been; and the row's picture is taken
    // for the screen that follows the sound.
    machine.set_interrupt_observer([&player, rows = std::uint64_t{0}]() mutable {
        if (player.status.rows == rows) return;
        rows = player.status.rows;
        pc::host::row_picture([&player](pc::TextScreen& picture) {
            if (player.draws_rows()) korvan::Player::draw_status(player.status, picture.memory());
        });
    });
    output->start();
    std::atexit(stop_output);
    player.start_up(options.module.c_str());
    note_if_damaged(options.module, screen_shown);
    if (options.seconds) {
        auto limit = std::chrono::duration<double>(*options.seconds);
        pc::host::press_escape_at(
            std::chrono::steady_clock::now() +
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(limit));
    }
    player.key_loop();
    player.shut_down();
    return 0;
}

// A bar on standard error, when that is a terminal, by song time against the limit or else by
// order position.
class ProgressBar {
public:
    ProgressBar(const korvan::Player& player, std::optional<double> limit)
        : player_(player), limit_(limit), shown_(isatty(STDERR_FILENO)) {}

    void update(double seconds) {
        if (!shown_) return;
        auto now = std::chrono::steady_clock::now();
        if (now - last_ < std::chrono::milliseconds(100)) return;
        last_ = now;
        double fraction =
            limit_ ? seconds / *limit_
                   : (player_.status.order + 1.0) / std::max<int>(1, player_.xmh.song_length);
        int filled = static_cast<int>(std::clamp(fraction, 0.0, 1.0) * width);
        std::fprintf(stderr, "\r[%s%s] %s ", std::string(filled, '#').c_str(),
                     std::string(width - filled, '.').c_str(),
                     korvan::info::minutes_and_seconds(seconds).c_str());
        std::fflush(stderr);
        drawn_ = true;
    }
    void clear() {
        if (drawn_) std::fprintf(stderr, "\r%*s\r", width + 12, "");
        drawn_ = false;
    }

private:
    static constexpr int width = 40;
    const korvan::Player& player_;
    std::optional<double> limit_;
    bool shown_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point last_{};
};

// A render stopped by one of these leaves nothing behind and ends by the signal, as if it had not
// been caught.
volatile std::sig_atomic_t stop_signal = 0;

extern "C" void on_stop_signal(int number) {
    stop_signal = number;
}

void catch_stop_signals() {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = on_stop_signal;
    for (int number : {SIGINT, SIGTERM, SIGHUP}) sigaction(number, &action, nullptr);
}

bool finish_trace();

[[noreturn]] void end_by_signal(int number) {
    signal(number, SIG_DFL);
    raise(number);
    std::_Exit(128 + number);
}

int render(const korvan::Options& options) {
    const bool to_pipe = options.render_path == pc::host::standard_output_path;
    if (to_pipe && isatty(STDOUT_FILENO)) {
        std::fprintf(stderr, "korvan: --render - writes sound to standard output, which is a "
                             "terminal; send it to a player (| aplay) or a file\n");
        return 1;
    }
    catch_stop_signals();
    engine->open_file(options.module.c_str());
    note_if_damaged(options.module, false);
    ProgressBar bar(engine->player(), options.seconds);
    korvan::SongRender job;
    job.path = options.render_path;
    job.rate = options.rate;
    job.seconds = options.seconds.value_or(0.0);
    job.loops = options.loops;
    job.progress = [&](double seconds) { bar.update(seconds); };
    job.stop = [] { return stop_signal != 0; };
    double seconds = 0;
    std::string error;
    bool written = korvan::render_song(*engine, job, &seconds, &error);
    engine->player().shut_down();
    bar.clear();
    if (stop_signal != 0) {
        finish_trace();
        end_by_signal(stop_signal);
    }
    if (!written) {
        std::fprintf(stderr, "korvan: %s\n", error.c_str());
        return 1;
    }
    // A trace that could not be written fails the whole run: no word of success before it.
    if (!finish_trace()) return 1;
    std::fprintf(to_pipe ? stderr : stdout, "korvan: rendered %s of song time to %s\n",
                 korvan::info::minutes_and_seconds(seconds).c_str(),
                 to_pipe ? "standard output" : options.render_path.c_str());
    return 0;
}

// Every access of the card's ports into a file, from the first on.
bool start_trace(const std::string& path) {
    if (path.empty()) return true;
    std::string error;
    trace = pc::host::PortTrace::open(path, engine->machine().card().base_port(), &error);
    if (!trace) {
        std::fprintf(stderr, "korvan: %s\n", error.c_str());
        return false;
    }
    engine->machine().bus.set_recorder(trace.get());
    return true;
}

// What korvan finds in its environment: where the card sits, and where its messages go.
korvan::Engine::Settings settings_from_environment() {
    korvan::Engine::Settings settings;
    settings.ultrasnd = std::getenv("ULTRASND");
    settings.card_base = static_cast<std::uint16_t>(
        korvan::ultrasnd_base_port(settings.ultrasnd, settings.card_base));
    settings.console = stdout;
    return settings;
}

bool finish_trace() {
    if (!trace) return true;
    engine->machine().bus.set_recorder(nullptr);
    std::string error;
    bool closed = trace->close(&error);
    trace.reset();
    if (!closed) std::fprintf(stderr, "korvan: %s\n", error.c_str());
    return closed;
}

// The song's machine and player, made once with the settings start-up reads.
void make_engine(const korvan::Options* options) {
    korvan::Engine::Settings settings = settings_from_environment();
    if (options) {
        settings.rate = options->rate;
        settings.full = options->full;
        settings.loops = options->seconds ? 0 : options->loops;
        // Standard output carries the sound: the program's own lines go to standard error.
        if (options->render_path == pc::host::standard_output_path) settings.console = stderr;
    }
    engine = new korvan::Engine(settings);
}

int run(int argc, char** argv) {
    if (argc < 2) {
        make_engine(nullptr);
        engine->player().korerror(0);
    }
    std::error_code no_file;
    if (korvan::asks_for_help(argv[1]) && !std::filesystem::exists(argv[1], no_file)) {
        std::fputs(korvan::usage_text(), stdout);
        return 0;
    }
    korvan::Options options = korvan::parse_options(argc, argv);
    if (!options.error.empty()) {
        std::fprintf(stderr, "korvan: %s (korvan --help shows the options)\n",
                     options.error.c_str());
        return 1;
    }
    make_engine(&options);
    if (options.info) return report_song(options);
    if (!start_trace(options.trace_path)) return 1;
    int status = options.render_path.empty() ? play(options) : render(options);
    stop_output();
    return finish_trace() ? status : 1;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const korvan::FatalError&) {
        // The numbered message is on the console already.
        stop_output();
        finish_trace();
        return 1;
    }
}
