#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <vector>

#include "pc/bus.h"

namespace {

class ScratchDevice : public pc::PortDevice {
public:
    void out8(std::uint16_t port, std::uint8_t value) override { writes.push_back({port, value}); }
    std::uint8_t in8(std::uint16_t port) override { return static_cast<std::uint8_t>(port); }
    std::vector<std::pair<std::uint16_t, std::uint8_t>> writes;
};

// A device with a 16-bit path of its own, which notes every write with its width.
class WordDevice : public pc::PortDevice {
public:
    explicit WordDevice(int id) : id_(id) {}
    void out8(std::uint16_t port, std::uint8_t value) override { note(port, value, 8); }
    void out16(std::uint16_t port, std::uint16_t value) override { note(port, value, 16); }
    std::uint8_t in8(std::uint16_t) override { return 0; }
    std::vector<std::tuple<int, std::uint16_t, std::uint16_t, int>>* seen = nullptr;

private:
    void note(std::uint16_t port, std::uint16_t value, int width) {
        seen->emplace_back(id_, port, value, width);
    }
    int id_;
};

TEST(PortBus, DispatchesToTheAttachedDeviceOnly) {
    pc::Cpu cpu;
    pc::PortBus bus{cpu};
    ScratchDevice device;
    bus.attach(0x300, 0x303, &device);
    bus.out8(0x2FF, 1);
    bus.out8(0x300, 2);
    bus.out8(0x303, 3);
    bus.out8(0x304, 4);
    EXPECT_EQ(device.writes,
              (std::vector<std::pair<std::uint16_t, std::uint8_t>>{{0x300, 2}, {0x303, 3}}));
    EXPECT_EQ(bus.in8(0x301), 0x01);
    EXPECT_EQ(bus.in8(0x305), 0xFF) << "a port nobody answers floats high";
}

TEST(PortBus, WordWriteToAByteDeviceSplitsLowByteFirst) {
    pc::Cpu cpu;
    pc::PortBus bus{cpu};
    ScratchDevice device;
    bus.attach(0x300, 0x303, &device);
    bus.out16(0x302, 0xBEEF);
    EXPECT_EQ(device.writes,
              (std::vector<std::pair<std::uint16_t, std::uint8_t>>{{0x302, 0xEF}, {0x303, 0xBE}}));
}

TEST(PortBus, RecordsEveryAccessWithTimeWidthDirectionAndValue) {
    pc::Cpu cpu;
    pc::PortBus bus{cpu};
    ScratchDevice device;
    bus.attach(0x300, 0x303, &device);
    pc::PortLog log;
    bus.set_recorder(&log);
    bus.set_time(42);
    bus.out8(0x300, 7);
    bus.out16(0x302, 0x1234);
    bus.in8(0x301);
    bus.out8(0x999, 1); // recorded even though nothing answers
    bus.set_recorder(nullptr);
    bus.out8(0x300, 8);
    std::vector<pc::PortAccess> expected = {
        {42, 0x300, 8, pc::PortDirection::Out, 7},
        {42, 0x302, 16, pc::PortDirection::Out, 0x1234},
        {42, 0x301, 8, pc::PortDirection::In, 0x01},
        {42, 0x999, 8, pc::PortDirection::Out, 1},
    };
    EXPECT_EQ(log.accesses, expected);
}

// The same writes, one at a time or gathered in a run, reach the same devices in the same order,
// and the recorder sees the same accesses.
TEST(PortBus, AWriteRunDeliversExactlyWhatSingleWritesWould) {
    struct Write {
        std::uint16_t port, value;
        int width;
    };
    using Sequence = std::vector<Write>;
    Sequence long_one;
    for (int i = 0; i < 10000; ++i) // several buffers full
        long_one.push_back({static_cast<std::uint16_t>(0x300 + i % 7),
                            static_cast<std::uint16_t>(i), i % 3 == 0 ? 16 : 8});
    const std::vector<std::pair<const char*, Sequence>> cases = {
        {"one device", {{0x300, 1, 8}, {0x301, 0x1234, 16}, {0x302, 3, 8}}},
        {"back and forth between devices",
         {{0x300, 1, 8}, {0x310, 2, 8}, {0x301, 3, 16}, {0x311, 4, 16}, {0x300, 5, 8}}},
        {"one device at two apart ranges", {{0x300, 1, 8}, {0x320, 2, 8}, {0x303, 3, 8}}},
        {"ports nobody answers in between", {{0x2FF, 1, 8}, {0x300, 2, 8}, {0x400, 3, 8}}},
        {"the last port of the bus", {{0xFFFF, 7, 8}, {0x300, 8, 8}}},
        {"a device attached among another's ports",
         {{0x302, 1, 8}, {0x304, 2, 8}, {0x306, 3, 16}, {0x303, 4, 16}, {0x305, 5, 8}}},
        {"longer than a run holds", long_one},
    };
    for (const auto& [what, writes] : cases) {
        SCOPED_TRACE(what);
        std::vector<std::tuple<int, std::uint16_t, std::uint16_t, int>> seen[2];
        pc::PortLog logs[2];
        for (int way = 0; way < 2; ++way) {
            pc::Cpu cpu;
            pc::PortBus bus{cpu};
            WordDevice first(1), second(2), last(3), among(4);
            for (WordDevice* d : {&first, &second, &last, &among}) d->seen = &seen[way];
            bus.attach(0x300, 0x307, &first);
            bus.attach(0x320, 0x323, &first);
            bus.attach(0x310, 0x317, &second);
            bus.attach(0xFFFF, 0xFFFF, &last);
            bus.attach(0x304, 0x305, &among); // first keeps 0x300..0x303 and 0x306..0x307
            bus.set_recorder(&logs[way]);
            bus.set_time(99);
            auto each = [&](const std::function<void(const Write&)>& send) {
                for (const Write& w : writes) send(w);
            };
            if (way == 0) {
                each([&](const Write& w) {
                    if (w.width == 16)
                        bus.out16(w.port, w.value);
                    else
                        bus.out8(w.port, static_cast<std::uint8_t>(w.value));
                });
            } else {
                pc::PortBus::WriteRun run(bus);
                each([&](const Write& w) {
                    if (w.width == 16)
                        run.out16(w.port, w.value);
                    else
                        run.out8(w.port, static_cast<std::uint8_t>(w.value));
                });
            }
        }
        EXPECT_EQ(seen[1], seen[0]);
        EXPECT_EQ(logs[1].accesses, logs[0].accesses);
        EXPECT_EQ(logs[0].accesses.size(), writes.size());
    }
}

TEST(PortBus, AWordInARunReachesAByteDeviceAsTwoBytes) {
    pc::Cpu cpu;
    pc::PortBus bus{cpu};
    ScratchDevice device;
    bus.attach(0x300, 0x303, &device);
    {
        pc::PortBus::WriteRun run(bus);
        run.out16(0x302, 0xBEEF);
        run.out8(0x300, 1);
    }
    EXPECT_EQ(device.writes, (std::vector<std::pair<std::uint16_t, std::uint8_t>>{
                                 {0x302, 0xEF}, {0x303, 0xBE}, {0x300, 1}}));
}

} // namespace
