// The I/O port bus: 8-bit and 16-bit output, 8-bit input, dispatched to the device attached at the
// port. Every access holds the processor for its own duration and can be recorded.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pc/cpu.h"

namespace pc {

enum class PortDirection : std::uint8_t { Out, In };

struct PortAccess {
    std::uint64_t time; // machine time in timer-chip input clocks (1193182 per second)
    std::uint16_t port;
    std::uint8_t width; // 8 or 16
    PortDirection direction;
    std::uint16_t value;

    bool operator==(const PortAccess&) const = default;
};

// A device answers the ports it is attached at. A 16-bit write to a device that has no 16-bit path
// arrives as two byte writes, low byte at the port and high byte at the next one, as on the ISA
// bus.
class PortDevice {
public:
    virtual ~PortDevice() = default;
    virtual void out8(std::uint16_t port, std::uint8_t value) = 0;
    virtual void out16(std::uint16_t port, std::uint16_t value) {
        out8(port, static_cast<std::uint8_t>(value));
        out8(static_cast<std::uint16_t>(port + 1), static_cast<std::uint8_t>(value >> 8));
    }
    virtual std::uint8_t in8(std::uint16_t port) = 0;
};

class PortRecorder {
public:
    virtual ~PortRecorder() = default;
    virtual void record(const PortAccess& access) = 0;
};

// Keeps every access in memory; what the tests read.
class PortLog : public PortRecorder {
public:
    void record(const PortAccess& access) override { accesses.push_back(access); }
    std::vector<PortAccess> accesses;
};

class PortBus {
public:
    // Ports first..last (inclusive) now reach the device; nullptr detaches them.
    void attach(std::uint16_t first, std::uint16_t last, PortDevice* device) {
        for (unsigned p = first; p <= last; ++p) devices_[p] = device;
    }
    void detach_all() { devices_.fill(nullptr); }

    // Recording: every access goes to the recorder until it is set back to nullptr.
    void set_recorder(PortRecorder* recorder) {
        cpu::Hold hold;
        recorder_ = recorder;
    }
    PortRecorder* recorder() const { return recorder_; }

    // Machine time stamped on recorded accesses; the machine advances it under the processor lock.
    void set_time(std::uint64_t clocks) { time_ = clocks; }
    std::uint64_t time() const { return time_; }

    // Each access holds the processor for its own duration; a thread that holds it already (with
    // interrupts disabled, or inside the interrupt) goes straight on.
    void out8(std::uint16_t port, std::uint8_t value) {
        if (cpu::held_here()) return out8_held(port, value);
        cpu::Hold hold;
        out8_held(port, value);
    }
    void out16(std::uint16_t port, std::uint16_t value) {
        if (cpu::held_here()) return out16_held(port, value);
        cpu::Hold hold;
        out16_held(port, value);
    }
    std::uint8_t in8(std::uint16_t port) {
        if (cpu::held_here()) return in8_held(port);
        cpu::Hold hold;
        return in8_held(port);
    }

private:
    void out8_held(std::uint16_t port, std::uint8_t value) {
        if (recorder_) recorder_->record({time_, port, 8, PortDirection::Out, value});
        if (PortDevice* d = devices_[port]) d->out8(port, value);
    }
    void out16_held(std::uint16_t port, std::uint16_t value) {
        if (recorder_) recorder_->record({time_, port, 16, PortDirection::Out, value});
        if (PortDevice* d = devices_[port]) d->out16(port, value);
    }
    std::uint8_t in8_held(std::uint16_t port) {
        PortDevice* d = devices_[port];
        std::uint8_t value = d ? d->in8(port) : 0xFF; // nothing answers: the bus floats high
        if (recorder_) recorder_->record({time_, port, 8, PortDirection::In, value});
        return value;
    }

    std::array<PortDevice*, 0x10000> devices_{};
    PortRecorder* recorder_ = nullptr;
    std::uint64_t time_ = 0;
};

} // namespace pc
