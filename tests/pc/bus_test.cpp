#include <gtest/gtest.h>

#include "pc/bus.h"

namespace {

class ScratchDevice : public pc::PortDevice {
public:
    void out8(std::uint16_t port, std::uint8_t value) override { writes.push_back({port, value}); }
    std::uint8_t in8(std::uint16_t port) override { return static_cast<std::uint8_t>(port); }
    std::vector<std::pair<std::uint16_t, std::uint8_t>> writes;
};

TEST(PortBus, DispatchesToTheAttachedDeviceOnly) {
    pc::PortBus bus;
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
    pc::PortBus bus;
    ScratchDevice device;
    bus.attach(0x300, 0x303, &device);
    bus.out16(0x302, 0xBEEF);
    EXPECT_EQ(device.writes,
              (std::vector<std::pair<std::uint16_t, std::uint8_t>>{{0x302, 0xEF}, {0x303, 0xBE}}));
}

TEST(PortBus, RecordsEveryAccessWithTimeWidthDirectionAndValue) {
    pc::PortBus bus;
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

} // namespace
