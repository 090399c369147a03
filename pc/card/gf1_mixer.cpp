// How the card sounds: voices stepping through memory, volume ramps, panning, the mix.
#include <algorithm>

#include "pc/card/gf1_card.h"
#include "pc/card/gf1_model.h"

namespace pc {

void Gf1Card::render(float* out, std::size_t frames, unsigned /*rate*/) {
    std::fill(out, out + 2 * frames, 0.0f);
}

} // namespace pc
