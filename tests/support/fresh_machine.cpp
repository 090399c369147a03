#include "support/fresh_machine.h"

namespace testing_support {

void FreshMachine::SetUp() {
    pc::machine().power_on({0x220});
    pc::machine().bus.set_recorder(&log_);
}

void FreshMachine::TearDown() {
    pc::machine().bus.set_recorder(nullptr);
}

void FreshMachine::run_frames(std::size_t frames, unsigned rate) {
    std::vector<float> sink(2 * 4096);
    while (frames > 0) {
        std::size_t n = std::min<std::size_t>(frames, 4096);
        pc::machine().run(sink.data(), n, rate);
        frames -= n;
    }
}

pc::PortAccess out8(std::uint16_t port, std::uint8_t value) {
    return {0, port, 8, pc::PortDirection::Out, value};
}
pc::PortAccess out16(std::uint16_t port, std::uint16_t value) {
    return {0, port, 16, pc::PortDirection::Out, value};
}
pc::PortAccess in8(std::uint16_t port, std::uint8_t value) {
    return {0, port, 8, pc::PortDirection::In, value};
}

std::vector<pc::PortAccess> untimed(const std::vector<pc::PortAccess>& accesses) {
    std::vector<pc::PortAccess> out = accesses;
    for (auto& a : out) a.time = 0;
    return out;
}

} // namespace testing_support
