// The host's side of the sound: where the machine's audio goes. Every sink pulls frames from the
// machine (pc::Machine::run), so the machine's time advances with the sound it produces.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pc {
class Machine;
}

namespace pc::host {

// Plays in real time: an SDL2 audio device, or, where none can be opened, a silent pacer that pulls
// at the wall clock's rate. The pull runs on its own thread; the machine's interrupt runs there.
class RealtimeOutput {
public:
    using Clock = std::chrono::steady_clock;

    virtual ~RealtimeOutput() = default;
    // Opens the device (or the pacer, with the reason in `why_silent`). Nothing plays until
    // start(). What the sound libraries print meanwhile is kept, not shown.
    static std::unique_ptr<RealtimeOutput> open(Machine& machine, unsigned rate,
                                                std::string* why_silent);
    virtual void start() = 0;
    // Returns once nothing pulls any more: no interrupt runs after it.
    virtual void stop() = 0;
    virtual bool audible() const = 0;
    // Which device plays and how.
    virtual std::string description() const = 0;
    // What the sound libraries printed while the device was being opened.
    const std::string& library_messages() const { return library_messages_; }

    // When the sound of machine time `clocks` (timer-chip input clocks) is heard: for the silent
    // pacer, when it is due. Nothing while the machine has not yet rendered that time.
    std::optional<Clock::time_point> heard_at(std::uint64_t clocks) const;

protected:
    // A pull rendered machine time `start` up to `end`; the sound of `start` is heard at `heard`.
    void note_pull(std::uint64_t start, std::uint64_t end, Clock::time_point heard);

private:
    struct Pull {
        std::uint64_t start, end;
        Clock::time_point heard;
    };
    mutable std::mutex pulls_mutex_;
    std::array<Pull, 64> pulls_{};
    std::size_t pull_count_ = 0;
    std::string library_messages_;
};

// Renders to a WAV or FLAC file (chosen by the name's extension), or as WAV to standard output
// (the path "-"), as fast as `pull` gives sound: until it gives fewer frames than asked (the
// song's end) and, when `max_seconds` is above 0, until that much has been rendered. A file
// appears under its name only when it is complete. Returns false with a message in `error` when
// it cannot be written, or when `stop` said so (then with nothing left).
struct RenderOptions {
    std::string path;
    unsigned rate = 48000;
    // Up to `frames` stereo frames into `out`; how many. Fewer: the sound has ended.
    std::function<std::size_t(float* out, std::size_t frames)> pull;
    // Whether the sound ends by itself: else only max_seconds ends it.
    bool ends = true;
    std::function<void(double seconds)> progress; // called now and then with the time rendered
    double max_seconds = 0.0;
    std::function<bool()> stop; // asked between pulls: the render is given up
};
// The path that means standard output.
inline constexpr const char* standard_output_path = "-";
bool render_to_file(const RenderOptions& options, double* seconds_rendered, std::string* error);

// Reads a sound file back as interleaved float frames (for checks and tools).
struct SoundFile {
    std::vector<float> samples;
    unsigned rate = 0;
    int channels = 0;
};
bool read_sound_file(const std::string& path, SoundFile* sound, std::string* error);

} // namespace pc::host
