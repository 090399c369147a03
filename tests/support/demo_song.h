// The demo song that assets/demo.xm holds, described in code.
#pragma once

#include "support/xm_builder.h"

namespace xm {

Song demo_song();

} // namespace xm
