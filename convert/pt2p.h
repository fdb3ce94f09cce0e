// PT2P: converts a TAVI installation into PELK's files in one unattended
// pass (configuration, users, message bases, file directory, conference
// user pointers). Parameter 2 of the command line names TAVI's
// configuration file.
#pragma once

#include "common/context.h"

namespace pelk {

void RunPt2p(Context& ctx);

}  // namespace pelk
