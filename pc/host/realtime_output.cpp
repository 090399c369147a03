// Real-time play: the sound device pulls frames from the machine on its own thread; without a
// device, a silent pacer does the same at the wall clock's rate.
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "pc/host/audio.h"
#include "pc/host/sdl_audio.h"
#include "pc/host/stderr_capture.h"
#include "pc/machine.h"
#include "pc/timer_chip.h"

namespace pc::host {

using Clock = RealtimeOutput::Clock;

std::optional<Clock::time_point> RealtimeOutput::heard_at(std::uint64_t clocks) const {
    std::lock_guard lock(pulls_mutex_);
    if (pull_count_ == 0) return std::nullopt;
    const std::size_t kept = std::min(pull_count_, pulls_.size());
    for (std::size_t k = 1; k <= kept; ++k) {
        const Pull& p = pulls_[(pull_count_ - k) % pulls_.size()];
        if (clocks >= p.end && k == 1) return std::nullopt; // not rendered yet
        if (clocks >= p.start || k == kept) {
            auto after = std::chrono::duration<double>(
                double(clocks > p.start ? clocks - p.start : 0) / TimerChip::input_clock_hz);
            return p.heard + std::chrono::duration_cast<Clock::duration>(after);
        }
    }
    return std::nullopt;
}

void RealtimeOutput::note_pull(std::uint64_t start, std::uint64_t end, Clock::time_point heard) {
    std::lock_guard lock(pulls_mutex_);
    pulls_[pull_count_ % pulls_.size()] = {start, end, heard};
    ++pull_count_;
}

namespace {

// Frames per device buffer: about 21 ms, short enough that the estimate of when a pulled frame is
// heard stays within a few milliseconds whatever the device does with it.
unsigned buffer_frames(unsigned rate) {
    unsigned frames = 256;
    while (frames * 1000 / rate < 20) frames *= 2;
    return frames;
}

// How long after it is pulled the start of a buffer is heard. A sound server holds the buffer
// behind what it still has queued (three quarters of a buffer, measured through PulseAudio); a
// bare ALSA device plays a buffer after the one playing. KORVAN_LATENCY_MS sets it instead, for a
// device that keeps more.
Clock::duration device_latency(unsigned frames, unsigned rate) {
    if (const char* set = std::getenv("KORVAN_LATENCY_MS")) {
        char* end = nullptr;
        long ms = std::strtol(set, &end, 10);
        if (end != set && *end == '\0' && ms >= 0 && ms <= 10000)
            return std::chrono::milliseconds(ms);
    }
    return std::chrono::microseconds(std::uint64_t{frames} * 750000 / rate);
}

class DeviceOutput final : public RealtimeOutput {
public:
    // The audio subsystem is initialised; the object gives it back when it goes.
    DeviceOutput(Machine& machine, const SdlAudio& sdl, unsigned rate)
        : machine_(machine), sdl_(sdl), rate_(rate) {}
    ~DeviceOutput() override {
        stop();
        sdl_.QuitSubSystem(SDL_INIT_AUDIO);
    }
    bool open_device(std::string* error) {
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(rate_);
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = static_cast<Uint16>(buffer_frames(rate_));
        want.callback = &DeviceOutput::pull;
        want.userdata = this;
        SDL_AudioSpec have{};
        // The device must take the format as it is: the machine renders stereo float frames at
        // the chosen rate.
        device_ = sdl_.OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ == 0) {
            *error = sdl_.GetError();
            return false;
        }
        frames_ = have.samples;
        latency_ = device_latency(frames_, rate_);
        const char* driver = sdl_.GetCurrentAudioDriver();
        driver_ = driver ? driver : "?";
        return true;
    }
    void start() override {
        if (device_) sdl_.PauseAudioDevice(device_, 0);
    }
    void stop() override {
        // Closing waits for a pull that is under way.
        if (device_) sdl_.CloseAudioDevice(device_);
        device_ = 0;
    }
    bool audible() const override { return true; }
    std::string description() const override {
        return "sound through SDL's " + driver_ + " driver, " + std::to_string(frames_) +
               " frames a buffer at " + std::to_string(rate_) + " Hz, heard " +
               std::to_string(
                   std::chrono::duration_cast<std::chrono::milliseconds>(latency_).count()) +
               " ms after it is made";
    }

    static void pull(void* self, Uint8* stream, int bytes) {
        auto* out = static_cast<DeviceOutput*>(self);
        Clock::time_point now = Clock::now();
        Machine& m = out->machine_;
        std::uint64_t start = m.time_clocks();
        m.run(reinterpret_cast<float*>(stream), static_cast<std::size_t>(bytes) / 8, out->rate_);
        out->note_pull(start, m.time_clocks(), now + out->latency_);
    }

private:
    Machine& machine_;
    const SdlAudio& sdl_;
    SDL_AudioDeviceID device_ = 0;
    unsigned rate_;
    unsigned frames_ = 0;
    Clock::duration latency_{};
    std::string driver_;
};

class SilentPacer final : public RealtimeOutput {
public:
    SilentPacer(Machine& machine, unsigned rate) : machine_(machine), rate_(rate) {}
    ~SilentPacer() override { stop(); }
    void start() override {
        if (thread_.joinable()) return;
        stopping_ = false;
        thread_ = std::thread([this] { pace(); });
    }
    void stop() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }
    bool audible() const override { return false; }
    std::string description() const override { return "no sound: paced by the clock"; }

private:
    void pace() {
        // No one listens, so only the song's pace matters: waking 20 times a second, the screen
        // still sees it move smoothly, and the wake-ups, not the mixing, are what play costs.
        constexpr auto period = std::chrono::milliseconds(50);
        std::vector<float> buffer(2 * 4096);
        auto origin = Clock::now();
        std::uint64_t pulled = 0;
        Machine& m = machine_;
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            lock.unlock();
            Clock::time_point now = Clock::now();
            auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - origin);
            auto due = static_cast<std::uint64_t>(elapsed.count()) * rate_ / 1000000;
            // Far behind (the process was stopped): start afresh, as a device drops what it missed.
            if (due > pulled + rate_ / 2) pulled = due;
            while (pulled < due) {
                std::size_t n =
                    static_cast<std::size_t>(std::min<std::uint64_t>(due - pulled, 4096));
                std::uint64_t start = m.time_clocks();
                m.run(buffer.data(), n, rate_);
                pulled += n;
                // These frames were due by now: the last of them is "heard" at once.
                std::uint64_t end = m.time_clocks();
                auto behind =
                    std::chrono::microseconds((end - start) * 1000000 / TimerChip::input_clock_hz);
                note_pull(start, end, now - behind);
            }
            lock.lock();
            wake_.wait_for(lock, period, [this] { return stopping_; });
        }
    }

    Machine& machine_;
    unsigned rate_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
};

// The device as a user of this machine would get it, or the reason there is none; whatever the
// sound libraries print meanwhile goes into `said`.
std::unique_ptr<RealtimeOutput> open_device(Machine& machine, unsigned rate, std::string* reason,
                                            std::string* said) {
    const SdlAudio* sdl = SdlAudio::load(reason);
    if (!sdl) return nullptr;
    StderrCapture quiet;
    std::unique_ptr<DeviceOutput> output;
    if (sdl->InitSubSystem(SDL_INIT_AUDIO) != 0) {
        *reason = sdl->GetError();
    } else {
        output = std::make_unique<DeviceOutput>(machine, *sdl, rate);
        if (!output->open_device(reason)) output.reset(); // gives the subsystem back
    }
    *said = quiet.finish();
    return output;
}

} // namespace

std::unique_ptr<RealtimeOutput> RealtimeOutput::open(Machine& machine, unsigned rate,
                                                     std::string* why_silent) {
    std::string reason, said;
    std::unique_ptr<RealtimeOutput> output = open_device(machine, rate, &reason, &said);
    if (!output) {
        if (why_silent) *why_silent = reason.empty() ? "no audio device" : reason;
        output = std::make_unique<SilentPacer>(machine, rate);
    }
    output->library_messages_ = said;
    return output;
}

} // namespace pc::host
