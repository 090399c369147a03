// The I/O port bus: 8-bit and 16-bit output, 8-bit input, dispatched to the device attached at the
// port. Every access holds the processor for its own duration and can be recorded.
//
// A long run of writes made with the processor held (a sample upload) can go through a WriteRun:
// the same writes in the same order reach the same devices and the recorder, but gathered, so
// that each device takes them as one burst instead of one call each.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "pc/cpu.h"
#include "pc/zero_pages.h"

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

// One output access of a run: eight bytes, which a run stores and a device compares as one word.
struct PortWrite {
    std::uint16_t port;
    std::uint16_t value;
    std::uint16_t width; // 8 or 16
    std::uint16_t unused;

    // The word whose bytes are those of the write.
    static constexpr std::uint64_t word(std::uint16_t port, std::uint16_t value,
                                        std::uint16_t width) {
        return port | std::uint64_t{value} << 16 | std::uint64_t{width} << 32;
    }
    std::uint64_t word() const {
        std::uint64_t bits;
        std::memcpy(&bits, this, sizeof bits);
        return bits;
    }
};
static_assert(sizeof(PortWrite) == 8 && std::endian::native == std::endian::little);

// Ports first..last, inclusive.
struct PortRange {
    std::uint16_t first, last;
    bool holds(std::uint16_t port) const {
        return unsigned(port - first) <= unsigned(last - first);
    }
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
    // Writes that follow each other with nothing in between, the first at a port within `ports`,
    // all of which reach this device: takes them exactly as if each came alone, in order, as long
    // as their ports lie within `ports`, and returns how many it took.
    virtual std::size_t out_burst(const PortWrite* writes, std::size_t count, PortRange ports) {
        std::size_t i = 0;
        for (; i < count && ports.holds(writes[i].port); ++i) {
            if (writes[i].width == 16)
                out16(writes[i].port, writes[i].value);
            else
                out8(writes[i].port, static_cast<std::uint8_t>(writes[i].value));
        }
        return i;
    }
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
    // The bus of the machine whose processor is `cpu`: accesses hold it.
    explicit PortBus(Cpu& cpu) : cpu_(cpu) {}
    PortBus(const PortBus&) = delete;
    PortBus& operator=(const PortBus&) = delete;

    // Ports first..last (inclusive) now reach the device; nullptr detaches them.
    void attach(std::uint16_t first, std::uint16_t last, PortDevice* device) {
        for (unsigned p = first; p <= last; ++p) devices_[p].device = device;
        // The ports beside them may have lost ports of their device, or gained some.
        if (first > 0) note_neighbours(static_cast<std::uint16_t>(first - 1));
        note_neighbours(first);
        if (last < 0xFFFF) note_neighbours(static_cast<std::uint16_t>(last + 1));
    }
    void detach_all() { devices_ = DeviceTable(); }

    // Recording: every access goes to the recorder until it is set back to nullptr.
    void set_recorder(PortRecorder* recorder) {
        Cpu::Hold hold(cpu_);
        recorder_ = recorder;
    }
    PortRecorder* recorder() const { return recorder_; }

    // Machine time stamped on recorded accesses; the machine advances it under the processor lock.
    void set_time(std::uint64_t clocks) { time_ = clocks; }
    std::uint64_t time() const { return time_; }

    // Each access holds the processor for its own duration; a thread that holds it already (with
    // interrupts disabled, or inside the interrupt) goes straight on.
    void out8(std::uint16_t port, std::uint8_t value) {
        if (cpu_.held_here()) return out8_held(port, value);
        Cpu::Hold hold(cpu_);
        out8_held(port, value);
    }
    void out16(std::uint16_t port, std::uint16_t value) {
        if (cpu_.held_here()) return out16_held(port, value);
        Cpu::Hold hold(cpu_);
        out16_held(port, value);
    }
    std::uint8_t in8(std::uint16_t port) {
        if (cpu_.held_here()) return in8_held(port);
        Cpu::Hold hold(cpu_);
        return in8_held(port);
    }

    // Writes gathered while this thread holds the processor, delivered in their order when the run
    // is flushed: before it ends, when it is full, or when asked. Nothing else may reach the bus
    // from this thread in between (no other run either); a read goes through the bus after a
    // flush().
    class WriteRun {
    public:
        explicit WriteRun(PortBus& bus) : bus_(bus), writes_(bus.run_buffer_.data()) {
            bus_.cpu_.acquire();
        }
        ~WriteRun() {
            flush();
            bus_.cpu_.release();
        }
        WriteRun(const WriteRun&) = delete;
        WriteRun& operator=(const WriteRun&) = delete;

        void out8(std::uint16_t port, std::uint8_t value) { add(port, value, 8); }
        void out16(std::uint16_t port, std::uint16_t value) { add(port, value, 16); }
        void flush() {
            bus_.deliver(writes_, count_);
            count_ = 0;
        }

    private:
        void add(std::uint16_t port, std::uint16_t value, std::uint16_t width) {
            // The count stays in a register while the run is built: only the buffer is shared.
            std::size_t n = count_;
            if (n == run_capacity) [[unlikely]] {
                bus_.deliver(writes_, n);
                n = 0;
            }
            const std::uint64_t bits = PortWrite::word(port, value, width);
            std::memcpy(static_cast<void*>(&writes_[n]), &bits, sizeof bits);
            count_ = n + 1;
        }
        PortBus& bus_;
        PortWrite* writes_;
        std::size_t count_ = 0;
    };

private:
    // Hands gathered writes to the recorder and, device by device, to their devices.
    [[gnu::noinline]] void deliver(const PortWrite* writes, std::size_t count) {
        if (recorder_) {
            for (std::size_t i = 0; i < count; ++i)
                recorder_->record({time_, writes[i].port,
                                   static_cast<std::uint8_t>(writes[i].width), PortDirection::Out,
                                   writes[i].value});
        }
        std::size_t first = 0;
        while (first < count) {
            // The device takes the writes that follow as long as they stay within the ports next
            // to the first one that reach it.
            const Attached& at = devices_[writes[first].port];
            if (!at.device) {
                ++first;
                continue;
            }
            first += at.device->out_burst(writes + first, count - first, at.ports);
        }
    }

    // Each of the ports next to each other that reach the same device as `port` learns them all.
    void note_neighbours(std::uint16_t port) {
        PortDevice* device = devices_[port].device;
        if (!device) return; // nothing is delivered there
        PortRange ports{port, port};
        while (ports.first > 0 && devices_[ports.first - 1u].device == device) --ports.first;
        while (ports.last < 0xFFFF && devices_[ports.last + 1u].device == device) ++ports.last;
        for (unsigned p = ports.first; p <= ports.last; ++p) devices_[p].ports = ports;
    }

    void out8_held(std::uint16_t port, std::uint8_t value) {
        if (recorder_) recorder_->record({time_, port, 8, PortDirection::Out, value});
        if (PortDevice* d = devices_[port].device) d->out8(port, value);
    }
    void out16_held(std::uint16_t port, std::uint16_t value) {
        if (recorder_) recorder_->record({time_, port, 16, PortDirection::Out, value});
        if (PortDevice* d = devices_[port].device) d->out16(port, value);
    }
    std::uint8_t in8_held(std::uint16_t port) {
        PortDevice* d = devices_[port].device;
        std::uint8_t value = d ? d->in8(port) : 0xFF; // nothing answers: the bus floats high
        if (recorder_) recorder_->record({time_, port, 8, PortDirection::In, value});
        return value;
    }

    static constexpr std::size_t run_capacity = 4096;
    // Which device answers each port, and the ports next to it that reach the same device: a
    // table of nullptr until devices attach.
    struct Attached {
        PortDevice* device;
        PortRange ports;
    };
    class DeviceTable {
    public:
        DeviceTable() : pages_(0x10000 * sizeof(Attached)) {}
        Attached& operator[](std::size_t port) {
            return reinterpret_cast<Attached*>(pages_.data())[port];
        }

    private:
        ZeroPages pages_;
    };
    Cpu& cpu_;
    DeviceTable devices_;
    std::array<PortWrite, run_capacity> run_buffer_;
    PortRecorder* recorder_ = nullptr;
    std::uint64_t time_ = 0;
};

} // namespace pc
