// The instruments' volume and panning envelopes, advanced at a fixed rate whatever the tempo.
#pragma once

namespace korvan {

// One step of every playing channel's volume envelope, written to its voice.
void Process_Vol_Env();
// One step of every playing channel's panning envelope, written to its voice.
void Process_Pan_Env();

} // namespace korvan
