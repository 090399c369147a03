// Loads arbitrary bytes as a module, as the player loads a file named on its command line, makes
// the song report of --info, then plays what was loaded for 2,000 ticks, reading rows often, and
// 2,000 ticks of the full replay.
//
// The song memory is limited to the placeholders plus the input's size, so that the out-of-memory
// errors are reached too. A numbered error ends the run quietly only when the song memory really
// refused a buffer, or when the input does not begin as an XM module; any other error would be a
// fault and aborts.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "pc/machine.h"
#include "player/app/korerror.h"
#include "player/app/startup.h"
#include "player/clock/tempo.h"
#include "player/clock/timer.h"
#include "player/full/full_player.h"
#include "player/gf1/gus.h"
#include "player/info/song_report.h"
#include "player/replay/channel.h"
#include "player/song/instrument_table.h"
#include "player/song/song_memory.h"
#include "player/song/xm_loader.h"
#include "player/song/xm_records.h"

namespace {

struct Refused {};

std::size_t refusals_before = 0;

void on_korerror(std::int32_t number) {
    bool out_of_memory = number >= 2 && number <= 4;
    if (out_of_memory && korvan::song_memory_refusals() > refusals_before) throw Refused{};
    if (number == 5) throw Refused{}; // not an XM module: refused before anything is read
    std::abort();
}

// The input as a file with a name, the way load_module wants it.
class MemoryFile {
public:
    MemoryFile(const std::uint8_t* data, std::size_t size) : fd_(memfd_create("module", 0)) {
        if (fd_ < 0) std::abort();
        for (std::size_t done = 0; done < size;) {
            ssize_t n = write(fd_, data + done, size - done);
            if (n <= 0) std::abort();
            done += static_cast<std::size_t>(n);
        }
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    ~MemoryFile() { close(fd_); }
    const char* path() const { return path_.c_str(); }

private:
    int fd_;
    std::string path_;
};

// The song as the timer interrupt plays it: envelopes and tick effects on every pass, and a row
// when the tick count passes the speed. The speed counts as at most 3 here, so that every input
// reads hundreds of rows; now and then the skip-back key moves the order position as the keyboard
// loop would.
void play(int ticks) {
    using namespace korvan;
    set_song_tempo();
    volticks = 0; // as init_timer leaves it, so every input plays the same way
    for (int v = 0; v < 32; ++v) UltraSetPanning(v, 32);
    for (int tick = 0; tick < ticks; ++tick) {
        Process_Envelopes();
        Process_TickEffects();
        ++Actual_Tick;
        if (Actual_Tick > std::min<int>(Speed, 3)) {
            Actual_Tick = 0;
            Process_Row();
        }
        if (tick % 97 == 96) {
            Songpos -= 2;
            Break_The_Pattern = 1;
        }
    }
}

// The full replay's ticks, with the skip key now and then.
void play_full(int ticks) {
    using namespace korvan;
    full::prepare_song();
    for (int tick = 0; tick < ticks; ++tick) {
        full::replay_tick();
        if (tick % 97 == 96) {
            Songpos -= 2;
            Break_The_Pattern = 1;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    unsetenv("ULTRASND");
    // Messages go to the emulated screen, not into the fuzzer's output.
    pc::machine().set_console_on_screen(true);
    korvan::set_korerror_hook(on_korerror);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemoryFile file(data, size);
    korvan::release_song();
    korvan::set_song_memory_limit(0);
    korvan::Init_Gus(0x220);
    korvan::speaker_off();
    korvan::Init_Instruments();
    korvan::Init_Channels();
    korvan::set_song_memory_limit(korvan::song_memory_used() + size);
    refusals_before = korvan::song_memory_refusals();
    try {
        korvan::load_module(file.path());
    } catch (const Refused&) {
        return 0;
    }
    korvan::info::report_lines(korvan::info::report_loaded_song()); // what --info prints
    play(2000);
    play_full(2000);
    return 0;
}
