#include "support/fresh_machine.h"

#include <cstring>

namespace testing_support {

void FreshMachine::SetUp() {
    machine().power_on({0x220});
    machine().bus.set_recorder(&log_);
}

void FreshMachine::TearDown() {
    // A test that installed a clock leaves the vector as it found it.
    if (dos.get_vector(korvan::user_tick_vector) != pc::bios_user_tick) reset_timer();
    machine().bus.set_recorder(nullptr);
}

void FreshMachine::run_frames(std::size_t frames, unsigned rate) {
    std::vector<float> sink(2 * 4096);
    while (frames > 0) {
        std::size_t n = std::min<std::size_t>(frames, 4096);
        machine().run(sink.data(), n, rate);
        frames -= n;
    }
}

std::uint8_t FreshMachine::char_at(int x, int y) {
    return dos.video_memory()[(y * 80 + x) * 2];
}
std::uint8_t FreshMachine::attr_at(int x, int y) {
    return dos.video_memory()[(y * 80 + x) * 2 + 1];
}
std::string FreshMachine::text_at(int x, int y, int length) {
    std::string out;
    for (int i = 0; i < length; ++i) out += static_cast<char>(char_at(x + i, y));
    return out;
}

void FreshMachine::stage_song_header(const char* name, int channels) {
    std::memset(&xmh, 0, sizeof xmh);
    std::strncpy(xmh.module_name, name, sizeof xmh.module_name - 1);
    xmh.num_channels = static_cast<korvan::word>(channels);
    Init_Channels();
}

void FreshMachine::show_status(int order, int row, int bpm, int speed,
                               const std::vector<std::int16_t>& volumes) {
    status.order = static_cast<std::uint16_t>(order);
    status.row = static_cast<std::uint16_t>(row);
    status.bpm = bpm;
    status.speed = speed;
    status.channels = static_cast<int>(volumes.size());
    for (std::size_t n = 0; n < volumes.size(); ++n) status.channel[n].volume = volumes[n];
    ++status.rows;
    screen_update();
}

std::vector<std::uint8_t> FreshMachine::card_bytes(std::uint32_t address, std::size_t length) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < length; ++i)
        out.push_back(UltraPeekData(address + static_cast<std::uint32_t>(i)));
    return out;
}

std::vector<std::uint8_t> FreshMachine::pc_bytes(int inst, int smp) {
    const korvan::sample_header& h = *insts[inst].sheader[smp];
    return {sampdata[inst][smp], sampdata[inst][smp] + h.sample_length};
}

void FreshMachine::clear_song() {
    memory.release();
    static_cast<korvan::SongData&>(*this) = korvan::SongData{};
    Init_Instruments();
    Init_Channels();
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
