#include "player/app/korinfo.h"

namespace korvan {

constinit const picture::Image KORINFO = picture::draw_korinfo();

} // namespace korvan
