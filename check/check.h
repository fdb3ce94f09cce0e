// CHECK: a read-only check of a whole board. `pelkutls CHECK [suffix]
// [--json]` loads "pelkcfg." + suffix (default "1") and checks every file
// of the board it names against what the BBS and the other commands rely
// on, writing one line per finding and a summary line to standard output.
// It creates, writes, renames, removes and locks nothing, runs no node
// start-up and replays no journal, so it can run at any time, also on a
// read-only board. Without a configuration there is no board to check: the
// missing or unloadable configuration is the first finding, the journal and
// the leftovers of the current folder are still looked at, and the run ends
// with its summary like any other.
#pragma once

#include <string>
#include <vector>

#include "common/context.h"

namespace pelk {

// Exit code of a check that found at least one problem.
inline constexpr int kExitCheckProblems = 10;

// True when the command line asks for CHECK (the word in any letter case).
bool IsCheckCommand(const std::vector<std::string>& args);

// Runs CHECK with the context's command line (its first word is CHECK) and
// returns the exit code: 0 without problems (notes allowed), 10 with at
// least one, 1 for a bad command line (an unknown option starting with
// "--", or more than one suffix), which is refused on standard error.
int RunCheck(Context& ctx);

}  // namespace pelk
