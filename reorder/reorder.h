// The two reorder commands: PCORDER renumbers the message conferences and
// PFORDER the file areas, in the order the sysop picks on the list editor or
// gives in an order file. Each runs its own checks and reads its items, runs
// the preflight, takes the terminal only for the editor, runs the preflight
// again and carries out the update; --list and --dry-run stop short of
// changing anything.
#pragma once

#include "common/context.h"
#include "reorder/reorder_options.h"

namespace pelk {

void RunPcorder(Context& ctx, const ReorderOptions& options);
void RunPforder(Context& ctx, const ReorderOptions& options);

}  // namespace pelk
