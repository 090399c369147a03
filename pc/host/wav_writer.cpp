#include "pc/host/wav_writer.h"

#include "files/output_file.h"
#include "pc/pcm16.h"

#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>

namespace pc::host {

namespace {

constexpr std::size_t header_bytes = 44;
constexpr unsigned frame_bytes = 4; // two 16-bit channels

void put_le(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void put_tag(std::vector<std::uint8_t>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

} // namespace

std::vector<std::uint8_t> WavWriter::header(std::uint64_t data_bytes) const {
    std::vector<std::uint8_t> h;
    h.reserve(header_bytes);
    put_tag(h, "RIFF");
    put_le(h, static_cast<std::uint32_t>(data_bytes + header_bytes - 8), 4);
    put_tag(h, "WAVE");
    put_tag(h, "fmt ");
    put_le(h, 16, 4);
    put_le(h, 1, 2); // PCM
    put_le(h, 2, 2); // channels
    put_le(h, rate_, 4);
    put_le(h, rate_ * frame_bytes, 4);
    put_le(h, frame_bytes, 2);
    put_le(h, 16, 2);
    put_tag(h, "data");
    put_le(h, static_cast<std::uint32_t>(data_bytes), 4);
    return h;
}

bool WavWriter::failed(std::string* error) {
    if (error) *error = "cannot write " + name_ + ": " + std::strerror(errno);
    return false;
}

bool WavWriter::put(const void* bytes, std::size_t count, std::string* error) {
    return files::write_all(fd_, bytes, count) || failed(error);
}

bool WavWriter::open(int fd, std::string name, unsigned rate, std::optional<std::uint64_t> frames,
                     std::string* error) {
    fd_ = fd;
    name_ = std::move(name);
    rate_ = rate;
    data_bytes_ = 0;
    struct stat st {};
    seekable_ = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && lseek(fd, 0, SEEK_CUR) >= 0;
    // Unknown, the length is stated as the size that sound tools take for "unspecified" (about
    // three hours at 48 kHz); other players read on until the stream ends.
    std::uint64_t stated = unspecified_data_bytes;
    if (frames && *frames * frame_bytes <= max_data_bytes) stated = *frames * frame_bytes;
    if (seekable_) stated = 0; // put right at the end
    std::vector<std::uint8_t> h = header(stated);
    return put(h.data(), h.size(), error);
}

bool WavWriter::write(const float* frames, std::size_t count, std::string* error) {
    if (data_bytes_ + std::uint64_t{count} * frame_bytes > max_data_bytes) {
        if (error)
            *error = "cannot write " + name_ + ": a WAV file holds at most 4 GB (FLAC holds more)";
        return false;
    }
    converted_.resize(2 * count);
    to_pcm16(frames, converted_.data(), 2 * count);
    static_assert(std::endian::native == std::endian::little, "WAV samples are little-endian");
    if (!put(converted_.data(), converted_.size() * sizeof(std::int16_t), error)) return false;
    data_bytes_ += std::uint64_t{count} * frame_bytes;
    return true;
}

bool WavWriter::finish(std::string* error) {
    if (!seekable_) return true;
    std::vector<std::uint8_t> h = header(data_bytes_);
    if (pwrite(fd_, h.data(), h.size(), 0) != static_cast<ssize_t>(h.size())) return failed(error);
    return true;
}

} // namespace pc::host
