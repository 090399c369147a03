#include "player/app/kormain.h"

namespace korvan {

constinit const picture::Image KORMAIN = picture::draw_kormain();

} // namespace korvan
