// PUPDATE: brings every pelkcfg.* file of the current directory one layout
// step forward, chosen by a letter A to H on the command line.
#pragma once

#include "common/context.h"

namespace pelk {

void RunPupdate(Context& ctx);

}  // namespace pelk
