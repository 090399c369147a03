// Real-time play: the sound device pulls frames from the machine on its own thread; without a
// device, a silent pacer does the same at the wall clock's rate.
#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "pc/host/audio.h"
#include "pc/machine.h"

namespace pc::host {

namespace {

class DeviceOutput final : public RealtimeOutput {
public:
    // The audio subsystem is initialised; the object gives it back when it goes.
    explicit DeviceOutput(unsigned rate) : rate_(rate) {}
    ~DeviceOutput() override {
        stop();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    bool open_device(std::string* error) {
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(rate_);
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = 2048; // 43 ms at 48 kHz: few wake-ups, and keys still answer at once
        want.callback = &DeviceOutput::pull;
        want.userdata = this;
        SDL_AudioSpec have{};
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ == 0) *error = SDL_GetError();
        return device_ != 0;
    }
    void start() override {
        if (device_) SDL_PauseAudioDevice(device_, 0);
    }
    void stop() override {
        // Closing waits for a pull that is under way.
        if (device_) SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    bool audible() const override { return true; }

    static void pull(void* self, Uint8* stream, int bytes) {
        auto* out = static_cast<DeviceOutput*>(self);
        machine().run(reinterpret_cast<float*>(stream), static_cast<std::size_t>(bytes) / 8,
                      out->rate_);
    }

private:
    SDL_AudioDeviceID device_ = 0;
    unsigned rate_;
};

class SilentPacer final : public RealtimeOutput {
public:
    explicit SilentPacer(unsigned rate) : rate_(rate) {}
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

private:
    void pace() {
        using clock = std::chrono::steady_clock;
        // No one listens, so only the song's pace matters: waking 20 times a second, the screen
        // still sees it move smoothly, and the wake-ups, not the mixing, are what play costs.
        constexpr auto period = std::chrono::milliseconds(50);
        std::vector<float> buffer(2 * 4096);
        auto origin = clock::now();
        std::uint64_t pulled = 0;
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            lock.unlock();
            auto elapsed =
                std::chrono::duration_cast<std::chrono::microseconds>(clock::now() - origin);
            auto due = static_cast<std::uint64_t>(elapsed.count()) * rate_ / 1000000;
            // Far behind (the process was stopped): start afresh, as a device drops what it missed.
            if (due > pulled + rate_ / 2) pulled = due;
            while (pulled < due) {
                std::size_t n =
                    static_cast<std::size_t>(std::min<std::uint64_t>(due - pulled, 4096));
                machine().run(buffer.data(), n, rate_);
                pulled += n;
            }
            lock.lock();
            wake_.wait_for(lock, period, [this] { return stopping_; });
        }
    }

    unsigned rate_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
};

} // namespace

std::unique_ptr<RealtimeOutput> RealtimeOutput::open(unsigned rate, std::string* why_silent) {
    std::string reason;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        reason = SDL_GetError();
    } else {
        auto output = std::make_unique<DeviceOutput>(rate);
        if (output->open_device(&reason)) return output;
    }
    if (why_silent) *why_silent = reason.empty() ? "no audio device" : reason;
    return std::make_unique<SilentPacer>(rate);
}

} // namespace pc::host
