// Test support for crash sweeps. A command is run once on a fresh board to
// count its file operations (N) and keep the tree it leaves; then, for every
// operation k, a fresh board sees the command stopped at k twice over:
//  - a power cut: operation k and every later one fail, and the crash model
//    rewrites the board to what was flushed (also once after the last
//    operation, k = N + 1: a power cut right after the command ended);
//  - a kill: operation k and every later one fail, and everything done
//    before stays, as after kill -9.
// The plan's "next run" (the node start-up, or the command again) then runs
// on what survived, and every file of the whole board must equal, byte for
// byte, the finished board: the uninterrupted run followed by the same next
// run. When the plan says the crash came before the update's point of no
// return, the untouched board followed by the next run is expected instead.
// On a board where the next run changes nothing, these are simply the
// uninterrupted result and the untouched board. A crash right after an
// operation that leaves the disk as it was (an open, a read, a lookup) finds
// what the crash before it found, and is not tried again.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "tests/support/fault_sweep.h"

namespace pelk::testing {

struct CrashPlan {
  std::string name;
  // Writes the board into the (empty) host folder.
  std::function<void(const std::string& board)> build;
  // The command.
  BoardRun run;
  // Exit code of the uninterrupted run.
  int clean_code = 0;
  // The run after a crash.
  BoardRun next_run;
  // Whether a crash came before the point of no return, judged on the tree
  // it left (paths relative to the board) and the log lines of the
  // operations done before it ("7 write pelkutls.jnl"). Empty: every crash
  // must lead to the finished board.
  std::function<bool(const Tree& survived, const std::vector<std::string>& done)>
      before_commit;
};

struct CrashSummary {
  long operations = 0;  // N, the operations of the uninterrupted run
  long crashes = 0;     // power cuts and kills tried
  long finished = 0;    // next runs that reached the finished board
  long untouched = 0;   // next runs that reached the untouched board
  // One line per crash whose next run reached neither: the crash, the next
  // run's exit code and the first differences.
  std::vector<std::string> findings;
};

// Runs the sweep and returns what it found, without assertions of its own.
CrashSummary SweepCrashes(const CrashPlan& plan);
// Runs the sweep, fails the test for every finding (and for an uninterrupted
// run with the wrong exit code) and prints one summary line.
CrashSummary RunCrashSweep(const CrashPlan& plan);

}  // namespace pelk::testing
