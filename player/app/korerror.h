// The numbered errors that end the player before playback begins.
#pragma once

#include <cstdint>

namespace korvan {

// Prints the numbered message (0 to 5) on the console and ends the program with status 1.
[[noreturn]] void korerror(std::int32_t errornumber);

// Tests and the fuzzer watch the errors: the hook runs after the message and before the exit, and
// may leave by throwing. When it returns, the program ends as usual. nullptr removes it.
using KorerrorHook = void (*)(std::int32_t errornumber);
void set_korerror_hook(KorerrorHook hook);

} // namespace korvan
