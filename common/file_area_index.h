// RebuildFileAreaIndex: brings pelkfil.idx (in MainDir) up to date with
// pelkfil.dat and the number of lines of pelkfil.cfg. With `force` off it
// rebuilds only an index whose size is wrong. A missing pelkfil.cfg ends
// the program with "Can't find PELKFIL.CFG!" and exit code 68.
#pragma once

#include "common/context.h"

namespace pelk {

void RebuildFileAreaIndex(Context& ctx, bool force);

}  // namespace pelk
