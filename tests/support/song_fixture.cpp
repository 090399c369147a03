#include "support/song_fixture.h"

namespace testing_support {

void SongTest::SetUp() {
    FreshMachine::SetUp();
    machine().bus.set_recorder(nullptr);
    Init_Gus(0x220);
    speaker_off();
    fresh_song();
}

void SongTest::fresh_song() {
    memory.set_limit(0);
    clear_song();
}

void SongTest::TearDown() {
    FreshMachine::TearDown();
}

void SongTest::load(const xm::Song& song) {
    load_bytes(xm::build(song));
}

void SongTest::load_bytes(const std::vector<std::uint8_t>& bytes) {
    xm::TempFile module_file(bytes);
    load_module(module_file.path().c_str());
}

int SongTest::load_error(const std::vector<std::uint8_t>& bytes) {
    try {
        load_bytes(bytes);
    } catch (const KorError& e) {
        return e.number;
    }
    return -1;
}

std::string SongTest::status_field() {
    return text_at(7, 22, 40);
}

std::vector<std::uint8_t> sample_bytes(const std::vector<int>& values, bool is_16bit) {
    std::vector<std::uint8_t> out;
    for (int v : values) {
        out.push_back(static_cast<std::uint8_t>(v));
        if (is_16bit) out.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    return out;
}

} // namespace testing_support
