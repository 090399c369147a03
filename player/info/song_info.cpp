#include "player/info/song_info.h"

#include <cstdio>

#include "player/gf1/gus.h"
#include "player/info/song_report.h"
#include "player/replay/channel.h"
#include "player/song/instrument_table.h"
#include "player/song/xm_loader.h"

namespace korvan::info {

int print_song_info(const char* modulename) {
    // The same steps as start-up takes up to the loaded song; the card's output stays off.
    Init_Gus(0x220);
    speaker_off();
    Break_The_Pattern = 0;
    Init_Instruments();
    Init_Channels();
    load_module(modulename);
    SongReport report = report_loaded_song();
    report.module = modulename;
    for (const std::string& line : report_lines(report)) std::printf("%s\n", line.c_str());
    return 0;
}

} // namespace korvan::info
