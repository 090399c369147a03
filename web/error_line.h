// The player's own line for a song that cannot be opened, such as
// "[■korvan■] ERROR 005 : Not an XM module", in UTF-8 without the line breaks around it.
#pragma once

#include <string>

namespace web {

// `number` is the player's error number, 1 to 5.
std::string error_line(int number);

} // namespace web
