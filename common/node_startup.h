// Node start-up housekeeping: loads the system configuration record named
// by the context's ConfigSuffix and brings the node's shared files up to
// date (node status file, event calendar, system note, daily statistics,
// file-area index). Returns false, having touched nothing, when the
// configuration file cannot be opened.
#pragma once

#include "common/context.h"

namespace pelk {

bool NodeStartUp(Context& ctx);

}  // namespace pelk
