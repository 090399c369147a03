// Where a song ends when it is rendered without a time limit: at the first row it comes back to.
// The player knows no other end (a song loops through its restart position forever), and it has no
// pattern loop, so playing a row for the second time means the song has started over.
#pragma once

#include <bitset>
#include <cstdint>

namespace korvan {

class SongEndWatch {
public:
    // Looks at the song position (order position and row); true once it stands at a position
    // that it already stood at earlier, with other positions in between.
    bool passed_the_end();

private:
    std::bitset<256 * 256> seen_;
    int last_ = -1;
};

} // namespace korvan
