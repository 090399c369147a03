#include "support/song_fixture.h"

#include "support/screen_cells.h"
#include "support/song_state.h"

#include <cstdlib>

#include "pc/dos.h"
#include "player/app/korerror.h"
#include "player/gf1/gus.h"
#include "player/replay/channel.h"
#include "player/song/instrument_table.h"
#include "player/song/song_memory.h"
#include "player/song/xm_loader.h"
#include "player/song/xm_records.h"

namespace testing_support {

namespace {
void throw_korerror(std::int32_t number) {
    throw KorError{number};
}
} // namespace

void SongTest::SetUp() {
    unsetenv("ULTRASND");
    FreshMachine::SetUp();
    machine().bus.set_recorder(nullptr);
    korvan::set_korerror_hook(throw_korerror);
    korvan::Init_Gus(0x220);
    korvan::speaker_off();
    fresh_song();
}

void SongTest::fresh_song() {
    korvan::set_song_memory_limit(0);
    clear_song();
}

void SongTest::TearDown() {
    korvan::set_korerror_hook(nullptr);
    korvan::set_song_memory_limit(0);
    korvan::release_song();
    FreshMachine::TearDown();
}

void SongTest::load(const xm::Song& song) {
    load_bytes(xm::build(song));
}

void SongTest::load_bytes(const std::vector<std::uint8_t>& bytes) {
    xm::TempFile file(bytes);
    korvan::load_module(file.path().c_str());
}

int SongTest::load_error(const std::vector<std::uint8_t>& bytes) {
    try {
        load_bytes(bytes);
    } catch (const KorError& e) {
        return e.number;
    }
    return -1;
}

std::vector<std::uint8_t> card_bytes(std::uint32_t address, std::size_t length) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < length; ++i)
        out.push_back(korvan::UltraPeekData(address + static_cast<std::uint32_t>(i)));
    return out;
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

std::vector<std::uint8_t> pc_bytes(int inst, int smp) {
    const korvan::sample_header& h = *korvan::insts[inst].sheader[smp];
    return {korvan::sampdata[inst][smp], korvan::sampdata[inst][smp] + h.sample_length};
}

} // namespace testing_support
