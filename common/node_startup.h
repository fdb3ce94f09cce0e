// Node start-up housekeeping: loads the system configuration record named
// by the context's ConfigSuffix and brings the node's shared files up to
// date (node status file, event calendar, system note, daily statistics,
// file-area index). Returns false, having touched nothing, when the
// configuration file cannot be opened.
#pragma once

#include "common/context.h"

namespace pelk {

bool NodeStartUp(Context& ctx);

// For a run that changes nothing (a reorder's --list or --dry-run): loads
// the configuration like NodeStartUp, then, instead of the housekeeping,
// only looks for what would make the housekeeping refuse: a missing
// pelkfil.cfg (68) and a file-area index that could not be rebuilt (69).
// Writes no file. Returns false when the configuration cannot be opened.
bool CheckNodeStartUp(Context& ctx);

}  // namespace pelk
