// Rendering the machine's sound into a file, as fast as it goes.
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "pc/host/audio.h"
#include "pc/machine.h"

namespace pc::host {

namespace {

bool ends_with(const std::string& name, const char* suffix) {
    std::size_t n = std::strlen(suffix);
    return name.size() > n && strcasecmp(name.c_str() + name.size() - n, suffix) == 0;
}

int format_for(const std::string& path) {
    return ends_with(path, ".flac") ? SF_FORMAT_FLAC | SF_FORMAT_PCM_16
                                    : SF_FORMAT_WAV | SF_FORMAT_PCM_16;
}

// A file that is being written under a temporary name beside its final one.
class PartFile {
public:
    bool open(const std::string& path, unsigned rate, std::string* error) {
        path_ = path;
        temporary_ = path + ".part-XXXXXX";
        int fd = mkstemp(temporary_.data());
        if (fd < 0) {
            *error = "cannot write " + path + ": " + std::strerror(errno);
            temporary_.clear();
            return false;
        }
        // mkstemp makes the file private; a finished sound file gets the usual permissions.
        mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
        SF_INFO info{};
        info.samplerate = static_cast<int>(rate);
        info.channels = 2;
        info.format = format_for(path);
        fd_ = fd;
        file_ = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
        if (!file_) {
            *error = "cannot write " + path + ": " + sf_strerror(nullptr);
            return false;
        }
        sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
        return true;
    }
    bool write(const float* frames, std::size_t count, std::string* error) {
        sf_count_t n = static_cast<sf_count_t>(count);
        if (sf_writef_float(file_, frames, n) == n) return true;
        *error = "cannot write " + path_ + ": " + sf_strerror(file_);
        return false;
    }
    // Closes the file and gives it its name.
    bool finish(std::string* error) {
        int status = sf_close(file_);
        file_ = nullptr;
        if (close(fd_) != 0 && status == 0) status = SF_ERR_SYSTEM;
        fd_ = -1;
        if (status != 0) {
            *error = "cannot write " + path_ + ": " + sf_error_number(status);
            return false;
        }
        if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
            *error = "cannot write " + path_ + ": " + std::strerror(errno);
            return false;
        }
        temporary_.clear();
        return true;
    }
    ~PartFile() {
        if (file_) sf_close(file_);
        if (fd_ >= 0) close(fd_);
        if (!temporary_.empty()) std::remove(temporary_.c_str());
    }

private:
    std::string path_;
    std::string temporary_;
    SNDFILE* file_ = nullptr;
    int fd_ = -1;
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
    PartFile file;
    if (!file.open(options.path, options.rate, error)) return false;

    const unsigned rate = options.rate;
    const std::uint64_t limit = options.max_seconds > 0.0
                                    ? static_cast<std::uint64_t>(options.max_seconds * rate + 0.5)
                                    : UINT64_MAX;
    // The sound of many interrupts goes to the file in one piece: a write per interrupt would cost
    // more than mixing a quiet song.
    constexpr std::size_t buffer_frames = 16384;
    std::vector<float> buffer(2 * buffer_frames);
    std::size_t filled = 0;
    std::uint64_t done = 0;
    std::uint64_t next_progress = 0;
    Machine& m = machine();
    while (done < limit && (!options.keep_going || options.keep_going())) {
        // Up to the next interrupt at most, so that keep_going sees every one.
        std::size_t n = std::min(buffer_frames, m.frames_to_next_interrupt(rate));
        n = static_cast<std::size_t>(std::min<std::uint64_t>(n, limit - done));
        if (filled + n > buffer_frames) {
            if (!file.write(buffer.data(), filled, error)) return false;
            filled = 0;
        }
        m.run(buffer.data() + 2 * filled, n, rate);
        filled += n;
        done += n;
        if (options.progress && done >= next_progress) {
            options.progress(double(done) / rate);
            next_progress = done + rate / 4;
        }
    }
    if (filled > 0 && !file.write(buffer.data(), filled, error)) return false;
    if (!file.finish(error)) return false;
    if (seconds_rendered) *seconds_rendered = double(done) / rate;
    if (options.progress) options.progress(double(done) / rate);
    return true;
}

bool read_sound_file(const std::string& path, SoundFile* sound, std::string* error) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        if (error) *error = "cannot read " + path + ": " + sf_strerror(nullptr);
        return false;
    }
    sound->rate = static_cast<unsigned>(info.samplerate);
    sound->channels = info.channels;
    sound->samples.assign(static_cast<std::size_t>(info.frames * info.channels), 0.0f);
    sf_count_t got = sf_readf_float(file, sound->samples.data(), info.frames);
    sf_close(file);
    sound->samples.resize(static_cast<std::size_t>(got * info.channels));
    return true;
}

} // namespace pc::host
