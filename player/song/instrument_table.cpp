// Placeholders for every pattern and instrument number, laid before a file is read.
#include <cstring>

#include "player/song/song_records.h"

namespace korvan {

namespace {
// Every heap buffer of the song is this much longer than its contents.
constexpr std::size_t slack = 64;
} // namespace

void SongRecords::Init_Instruments() {
    for (patterns& p : patts) {
        p.pattern_header_length = 0;
        p.packing_type = 0;
        p.number_of_rows = 1;
        p.packed_size = 0;
        p.packed_data = song_alloc(p.packed_size + slack);
        if (!p.packed_data) korerror(2);
    }
    for (instruments& in : insts) {
        in.inst_size = 0;
        std::memset(in.inst_name, 0, sizeof in.inst_name);
        std::memcpy(in.inst_name, "empty", 6);
        in.inst_type = 0;
        in.num_samples = 0;
        // Zero-filled: no sample headers, no sample map, both envelopes off.
        in.iheader = reinterpret_cast<inst_header*>(song_alloc(sizeof(inst_header) + slack));
        if (!in.iheader) korerror(3);
    }
}

} // namespace korvan
