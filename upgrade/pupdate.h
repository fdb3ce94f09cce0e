// PUPDATE: brings every pelkcfg.* file of the current directory one layout
// step forward, chosen by a letter A to H on the command line. A step reads
// the older layout, sets the fields the step adds to their initial values
// and writes the newer layout. A file whose size is not the step's source
// layout is left untouched and reported (exit code 16 after "Done."). The
// new contents go to temporary files, which are flushed to the disk
// together and then replace the old files one by one, so a failure never
// leaves a cut file behind.
#pragma once

#include "common/context.h"

namespace pelk {

void RunPupdate(Context& ctx);

}  // namespace pelk
