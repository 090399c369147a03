#include "pc/host/port_trace.h"

#include <cerrno>
#include <charconv>
#include <cstring>

#include "pc/timer_chip.h"

namespace pc::host {

namespace {
constexpr std::size_t flush_at = 1 << 16;

void append_hex(std::string& out, unsigned value, int digits) {
    static const char hex[] = "0123456789abcdef";
    out += "0x";
    for (int d = digits - 1; d >= 0; --d) out += hex[(value >> (4 * d)) & 0xF];
}
} // namespace

std::unique_ptr<PortTrace> PortTrace::open(const std::string& path, std::uint16_t card_base,
                                           std::string* error) {
    std::unique_ptr<PortTrace> trace(new PortTrace(path, card_base));
    if (!trace->file_.open(path)) {
        if (error) *error = "cannot write " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    trace->open_ = true;
    return trace;
}

PortTrace::PortTrace(std::string path, std::uint16_t card_base)
    : path_(std::move(path)), base_(card_base) {
    buffer_.reserve(flush_at + 64);
}

PortTrace::~PortTrace() {
    close(nullptr);
}

void PortTrace::record(const PortAccess& a) {
    // Only the card's two port ranges; the timer chip and the rest are the PC's own.
    unsigned offset = static_cast<std::uint16_t>(a.port - base_);
    if (!open_ || !(offset <= 0x0F || (offset >= 0x100 && offset <= 0x10F))) return;
    std::uint64_t microseconds = a.time * 1000000 / TimerChip::input_clock_hz;
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, microseconds).ptr;
    buffer_.append(digits, end);
    buffer_ += a.direction == PortDirection::In ? " in8 " : (a.width == 16 ? " out16 " : " out8 ");
    append_hex(buffer_, a.port, 3);
    buffer_ += ' ';
    append_hex(buffer_, a.value, a.width == 16 ? 4 : 2);
    buffer_ += '\n';
    if (buffer_.size() >= flush_at) flush_buffer();
}

void PortTrace::flush_buffer() {
    if (!failed_ && !file_.write(buffer_.data(), buffer_.size())) {
        failed_ = true;
        failure_ = errno;
    }
    buffer_.clear();
}

bool PortTrace::close(std::string* error) {
    if (!open_) return !failed_;
    open_ = false;
    flush_buffer();
    if (failed_) {
        file_.discard();
    } else if (!file_.commit()) {
        failed_ = true;
        failure_ = errno;
    }
    if (failed_ && error) *error = "cannot write " + path_ + ": " + std::strerror(failure_);
    return !failed_;
}

} // namespace pc::host
