// The tempo state of the playback clock. BPM and Speed hold one less than the song's values.
#pragma once

#include <cstdint>

#include "player/song/xm_loader.h"
#include "player/types.h"

namespace korvan {

class Tempo : public XmLoader {
public:
    explicit Tempo(pc::Machine& machine) : XmLoader(machine) {
        BPM.belong_to(cpu());
        Speed.belong_to(cpu());
    }

    double ticks_to_wait = 0.0;
    double TBPM = 0.0;
    Shared<std::uint8_t> BPM;
    Shared<std::uint8_t> Speed;
    std::int16_t Actual_Tick = 0;

    void Set_Timer_Defaults();
    void SetTimer(word bpms, word speedy);
    void Set_BPM(word bpms);
    void Set_Speed(word speedy);

private:
    void recompute_tick_length();
};

} // namespace korvan
