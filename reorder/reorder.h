// The two reorder commands: PCORDER renumbers the message conferences and
// PFORDER the file areas, in the order the sysop picks on the list editor.
#pragma once

#include "common/context.h"

namespace pelk {

void RunPcorder(Context& ctx);
void RunPforder(Context& ctx);

}  // namespace pelk
