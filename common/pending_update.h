// A run that changes nothing (a dry run, a listing) finishes no interrupted
// update either, so what it would show is not what the board will be once
// the update is finished: when the journal of one is in the current folder,
// it says so on standard error and ends with exit code 95.
#pragma once

#include "common/context.h"

namespace pelk {

constexpr int kExitUpdatePending = 95;

void StopIfUpdatePending(Context& ctx);

}  // namespace pelk
