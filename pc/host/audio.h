// The host's side of the sound: where the machine's audio goes. Every sink pulls frames from the
// machine (pc::Machine::run), so the machine's time advances with the sound it produces.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pc::host {

// Plays in real time: an SDL2 audio device, or, where none can be opened, a silent pacer that pulls
// at the wall clock's rate. The pull runs on its own thread; the machine's interrupt runs there.
class RealtimeOutput {
public:
    virtual ~RealtimeOutput() = default;
    // Opens the device (or the pacer, with the reason in `why_silent`). Nothing plays until
    // start().
    static std::unique_ptr<RealtimeOutput> open(unsigned rate, std::string* why_silent);
    virtual void start() = 0;
    // Returns once nothing pulls any more: no interrupt runs after it.
    virtual void stop() = 0;
    virtual bool audible() const = 0;
};

// Renders to a WAV or FLAC file (chosen by the name's extension) as fast as the machine goes, one
// timer period at a time, while `keep_going` says so (asked after every timer interrupt) and, when
// `max_seconds` is above 0, until that much has been rendered. The file appears under its name only
// when it is complete. Returns false with a message in `error` when it cannot be written.
struct RenderOptions {
    std::string path;
    unsigned rate = 48000;
    std::function<bool()> keep_going;
    std::function<void(double seconds)> progress; // called now and then with the time rendered
    double max_seconds = 0.0;
};
bool render_to_file(const RenderOptions& options, double* seconds_rendered, std::string* error);

// Reads a sound file back as interleaved float frames (for checks and tools).
struct SoundFile {
    std::vector<float> samples;
    unsigned rate = 0;
    int channels = 0;
};
bool read_sound_file(const std::string& path, SoundFile* sound, std::string* error);

} // namespace pc::host
