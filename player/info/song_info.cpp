#include "player/info/song_info.h"

#include <cstdio>

#include "player/app/startup.h"
#include "player/info/song_report.h"
#include "player/song/xm_loader.h"

namespace korvan::info {

int print_song_info(const char* modulename) {
    // The same steps as start-up takes up to the loaded song; the card's output stays off.
    prepare_to_load();
    load_module(modulename);
    SongReport report = report_loaded_song();
    report.module = modulename;
    for (const std::string& line : report_lines(report)) std::printf("%s\n", line.c_str());
    return 0;
}

} // namespace korvan::info
