// Finishing an update that a crash, a kill or a failure cut short. Every
// run that reads or changes the board calls this before anything else (the
// node start-up form, PT2P, PCORDER, PFORDER and PUPDATE): a complete
// journal in the current folder is carried out again from the start, by
// the command that wrote it, and committed; an incomplete one came from a
// run cut off before its first change and is removed. Each case writes a
// line to standard error. A failure while finishing ends the run with its
// report and leaves the journal for the next run.
#pragma once

#include <optional>

#include "common/context.h"
#include "formats/journal.h"

namespace pelk {

// The command whose interrupted update was finished, or nothing.
std::optional<JournalCommand> FinishInterruptedUpdate(Context& ctx);

}  // namespace pelk
