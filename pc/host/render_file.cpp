// Rendering the machine's sound into a file or a pipe, as fast as it goes.
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <strings.h>

#include "files/output_file.h"
#include "pc/host/audio.h"
#include "pc/host/sound_file_library.h"
#include "pc/host/wav_writer.h"

namespace pc::host {

namespace {

bool ends_with(const std::string& name, const char* suffix) {
    std::size_t n = std::strlen(suffix);
    return name.size() > n && strcasecmp(name.c_str() + name.size() - n, suffix) == 0;
}

std::string cannot_write(const std::string& name, const char* why) {
    return "cannot write " + name + ": " + why;
}

// Where the sound goes, in its format.
class Sink {
public:
    virtual ~Sink() = default;
    virtual bool write(const float* frames, std::size_t count, std::string* error) = 0;
    virtual bool finish(std::string* error) = 0;
};

class WavSink final : public Sink {
public:
    bool open(int fd, const std::string& name, unsigned rate, std::optional<std::uint64_t> frames,
              std::string* error) {
        return wav_.open(fd, name, rate, frames, error);
    }
    bool write(const float* frames, std::size_t count, std::string* error) override {
        return wav_.write(frames, count, error);
    }
    bool finish(std::string* error) override { return wav_.finish(error); }

private:
    WavWriter wav_;
};

class FlacSink final : public Sink {
public:
    ~FlacSink() override {
        if (file_) sf_->close(file_);
    }
    bool open(int fd, const std::string& name, unsigned rate, std::string* error) {
        name_ = name;
        std::string why_not;
        sf_ = SoundFileLibrary::load(&why_not);
        if (!sf_) {
            *error = cannot_write(name, why_not.c_str());
            return false;
        }
        SF_INFO info{};
        info.samplerate = static_cast<int>(rate);
        info.channels = 2;
        info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
        file_ = sf_->open_fd(fd, SFM_WRITE, &info, SF_FALSE);
        if (!file_) {
            *error = cannot_write(name, sf_->strerror(nullptr));
            return false;
        }
        sf_->command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
        return true;
    }
    bool write(const float* frames, std::size_t count, std::string* error) override {
        sf_count_t n = static_cast<sf_count_t>(count);
        if (sf_->writef_float(file_, frames, n) == n) return true;
        *error = cannot_write(name_, sf_->strerror(file_));
        return false;
    }
    bool finish(std::string* error) override {
        int status = sf_->close(file_);
        file_ = nullptr;
        if (status == 0) return true;
        *error = cannot_write(name_, sf_->error_number(status));
        return false;
    }

private:
    const SoundFileLibrary* sf_ = nullptr;
    std::string name_;
    SNDFILE* file_ = nullptr;
};

} // namespace

bool render_to_file(const RenderOptions& options, double* seconds_rendered, std::string* error) {
    std::string ignored;
    if (!error) error = &ignored;
    if (seconds_rendered) *seconds_rendered = 0.0;
    if (options.rate == 0) {
        *error = "cannot render at 0 Hz";
        return false;
    }
    const unsigned rate = options.rate;
    const std::uint64_t limit = options.max_seconds > 0.0
                                    ? static_cast<std::uint64_t>(options.max_seconds * rate + 0.5)
                                    : UINT64_MAX;

    const bool to_pipe = options.path == standard_output_path;
    const std::string name = to_pipe ? "standard output" : options.path;
    files::OutputFile file;
    if (!to_pipe && !file.open(options.path)) {
        *error = cannot_write(name, std::strerror(errno));
        return false;
    }
    const int fd = to_pipe ? STDOUT_FILENO : file.fd();
    std::unique_ptr<Sink> sink;
    if (!to_pipe && ends_with(options.path, ".flac")) {
        auto flac = std::make_unique<FlacSink>();
        if (!flac->open(fd, name, rate, error)) return false;
        sink = std::move(flac);
    } else {
        auto wav = std::make_unique<WavSink>();
        // The length is known in advance only when nothing but the limit ends the render.
        std::optional<std::uint64_t> frames;
        if (!options.ends && limit != UINT64_MAX) frames = limit;
        if (!wav->open(fd, name, rate, frames, error)) return false;
        sink = std::move(wav);
    }

    // The sound goes out in large pieces: a write per interrupt would cost more than mixing a
    // quiet song.
    constexpr std::size_t buffer_frames = 16384;
    std::vector<float> buffer(2 * buffer_frames);
    std::size_t filled = 0;
    std::uint64_t done = 0;
    std::uint64_t next_progress = 0;
    while (done < limit) {
        if (options.stop && options.stop()) {
            *error = "stopped before the end; nothing written";
            return false;
        }
        const auto want =
            static_cast<std::size_t>(std::min<std::uint64_t>(buffer_frames - filled, limit - done));
        const std::size_t n = options.pull(buffer.data() + 2 * filled, want);
        filled += n;
        done += n;
        if (filled == buffer_frames) {
            if (!sink->write(buffer.data(), filled, error)) return false;
            filled = 0;
        }
        if (options.progress && done >= next_progress) {
            options.progress(double(done) / rate);
            next_progress = done + rate / 4;
        }
        if (n < want) break; // the sound has ended
    }
    if (filled > 0 && !sink->write(buffer.data(), filled, error)) return false;
    if (!sink->finish(error)) return false;
    if (!to_pipe && !file.commit()) {
        *error = cannot_write(name, std::strerror(errno));
        return false;
    }
    if (seconds_rendered) *seconds_rendered = double(done) / rate;
    if (options.progress) options.progress(double(done) / rate);
    return true;
}

bool read_sound_file(const std::string& path, SoundFile* sound, std::string* error) {
    std::string why_not;
    const SoundFileLibrary* sf = SoundFileLibrary::load(&why_not);
    SF_INFO info{};
    SNDFILE* file = sf ? sf->open(path.c_str(), SFM_READ, &info) : nullptr;
    if (!file) {
        if (error) *error = "cannot read " + path + ": " + (sf ? sf->strerror(nullptr) : why_not);
        return false;
    }
    sound->rate = static_cast<unsigned>(info.samplerate);
    sound->channels = info.channels;
    sound->samples.assign(static_cast<std::size_t>(info.frames * info.channels), 0.0f);
    sf_count_t got = sf->readf_float(file, sound->samples.data(), info.frames);
    sf->close(file);
    sound->samples.resize(static_cast<std::size_t>(got * info.channels));
    return true;
}

} // namespace pc::host
