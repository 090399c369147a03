// Placeholders for every pattern and instrument number, laid before a file is read.
#pragma once

namespace korvan {

// 256 patterns of one empty row and 128 instruments named "empty" without samples or envelopes,
// each with its own buffer.
void Init_Instruments();

} // namespace korvan
