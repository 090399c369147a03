#include "converter/readers/byte_source.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace brix {

namespace {
constexpr std::size_t buffer_size = 1 << 16;
constexpr std::uint64_t unknown_size = std::numeric_limits<std::uint64_t>::max();
} // namespace

ByteSource::ByteSource(const std::uint8_t* data, std::size_t size)
    : is_open_(true), begin_(data), cur_(data), end_(data + size), size_(size) {}

ByteSource::~ByteSource() {
    if (file_) std::fclose(file_);
}

std::unique_ptr<ByteSource> ByteSource::open_file(const char* name) {
    auto source = std::make_unique<ByteSource>();
    source->file_ = std::fopen(name, "rb");
    if (!source->file_) return source;
    source->is_open_ = true;
    source->buffer_ = std::make_unique<std::uint8_t[]>(buffer_size);
    source->begin_ = source->cur_ = source->end_ = source->buffer_.get();
    struct stat info {};
    if (fstat(fileno(source->file_), &info) == 0 && S_ISREG(info.st_mode)) {
        source->size_ = static_cast<std::uint64_t>(info.st_size);
    } else {
        source->size_ = unknown_size; // a pipe or a device: read until it ends
        source->keeps_all_ = true;
    }
    return source;
}

bool ByteSource::size_known() const {
    return size_ != unknown_size;
}

// Reads the next block of an input that keeps all it has read onto the end of what it keeps.
bool ByteSource::keep_more() {
    const std::size_t kept = kept_.size();
    kept_.resize(kept + buffer_size);
    std::size_t got = std::fread(kept_.data() + kept, 1, buffer_size, file_);
    kept_.resize(kept + got);
    begin_ = kept_.data();
    cur_ = begin_ + kept;
    end_ = begin_ + kept_.size();
    return got != 0;
}

bool ByteSource::refill() {
    if (!file_) return false;
    if (keeps_all_) return keep_more();
    buffer_offset_ += static_cast<std::uint64_t>(end_ - begin_);
    std::size_t got = std::fread(buffer_.get(), 1, buffer_size, file_);
    begin_ = cur_ = buffer_.get();
    end_ = begin_ + got;
    return got != 0;
}

int ByteSource::refill_and_get() {
    if (!refill()) return -1;
    return *cur_++;
}

std::size_t ByteSource::read(std::uint8_t* dst, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        std::size_t at_hand = static_cast<std::size_t>(end_ - cur_);
        if (at_hand == 0) {
            if (!file_) break;
            std::size_t wanted = count - done;
            if (wanted >= buffer_size && !keeps_all_) {
                // Large blocks go straight to their place, past the buffer.
                buffer_offset_ += static_cast<std::uint64_t>(end_ - begin_);
                begin_ = cur_ = end_ = buffer_.get();
                std::size_t got = std::fread(dst + done, 1, wanted, file_);
                buffer_offset_ += got;
                done += got;
                if (got < wanted) break;
                continue;
            }
            if (!refill()) break;
            continue;
        }
        std::size_t n = std::min(at_hand, count - done);
        std::memcpy(dst + done, cur_, n);
        cur_ += n;
        done += n;
    }
    return done;
}

std::uint64_t ByteSource::skip(std::uint64_t count) {
    std::uint64_t at_hand = static_cast<std::uint64_t>(end_ - cur_);
    if (count <= at_hand) {
        cur_ += count;
        return count;
    }
    if (file_ && size_ != unknown_size) {
        std::uint64_t start = position();
        seek(start + std::min(count, remaining()));
        return position() - start;
    }
    std::uint64_t done = at_hand;
    cur_ = end_;
    while (done < count && refill()) {
        std::uint64_t n = std::min(count - done, static_cast<std::uint64_t>(end_ - cur_));
        cur_ += n;
        done += n;
    }
    return done;
}

void ByteSource::seek(std::uint64_t offset) {
    std::uint64_t buffered = static_cast<std::uint64_t>(end_ - begin_);
    if (offset >= buffer_offset_ && offset - buffer_offset_ <= buffered) {
        cur_ = begin_ + (offset - buffer_offset_);
        return;
    }
    if (!file_) {
        cur_ = end_;
        return;
    }
    if (keeps_all_) {
        // Beyond what is kept: read on to it.
        cur_ = end_;
        skip(offset - position());
        return;
    }
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<long>::max()) ||
        std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) {
        // Nowhere to go: the source behaves as ended.
        offset = size_ == unknown_size ? position() : size_;
        std::fseek(file_, 0, SEEK_END);
    }
    buffer_offset_ = offset;
    begin_ = cur_ = end_ = buffer_.get();
}

} // namespace brix
