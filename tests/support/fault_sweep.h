// Test support for fault sweeps: a command is run once on a fresh board to
// count its file operations, then once more for every operation k with
// operation k failing (the error that fits it: read error, write error with
// half the bytes written, create or rename refused...). Each run starts from
// a board built afresh in the folder "board" of a temporary folder whose
// sibling "outside" holds a file that no run may touch; the board is drive
// C: and the current directory. After each run the
// sweep checks the report, the exit code, that nothing outside the board
// changed, and calls the command's own check of the files it promises. A
// plan may name a second run (the command again, or the node start-up) that
// must then bring the whole board to what the uninterrupted run followed by
// the same second run leaves.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace pelk::testing {

// The day every sweep's runs see, so that runs can be compared byte for
// byte.
inline constexpr Date kSweepToday{1992, 1, 15, 3};

// Every entry under a host folder: relative path ("MAIN/pelkfil.dat") to
// its contents (read through symbolic links), or nullopt for a folder. A
// FIFO, device or dangling link is not read: "<fifo>", "<special file>" or
// "<dangling link>" stands for its contents.
using Tree = std::map<std::string, std::optional<std::vector<uint8_t>>>;
Tree SnapshotTree(const std::string& root);

// The differences between two trees ("pelkupd.2 left over", "pelkcfg.1
// differs (1102 bytes, expected 1113 bytes)", "MAIN/msgtext.000 missing"),
// the first few of them, or empty when the trees are equal.
std::string TreeDifference(const Tree& got, const Tree& want);

// Contents of `path` in `tree`, nullopt when absent or a folder.
std::optional<std::vector<uint8_t>> FileIn(const Tree& tree, const std::string& path);

struct SweepPoint {
  long k;                // the failing operation, from 1
  std::string operation; // its log line: "7 write MAIN\pelkusr.dat"
  int code;              // exit code of the run
  std::string out;       // everything the run wrote
  bool absorbed;         // an open failure the command took for a missing file
};

// What the command's check sees: the board before the run, after the run
// without a fault, and after the run with operation k failing (paths
// relative to the board folder).
struct SweepStates {
  const Tree& before;
  const Tree& clean;
  const Tree& after;
};

// A run of the program on a board; returns the exit code and leaves what it
// wrote in `out`.
using BoardRun = std::function<int(FileSystem& fs, std::string& out)>;

struct SweepPlan {
  std::string name;
  // Writes the board into the (empty) host folder.
  std::function<void(const std::string& board)> build;
  // The command.
  BoardRun run;
  // Exit code of the run without a fault.
  int clean_code = 0;
  // Exit codes with their own message that an open failure taken for a
  // missing file may lead to (besides clean_code).
  std::vector<int> absorbed_codes;
  // The command's promises about its files; adds a failure on a breach.
  std::function<void(const SweepPoint&, const SweepStates&)> check;
  // Optional: the run after each failed one.
  BoardRun second_run;
};

struct SweepSummary {
  long points = 0;     // operations of the clean run, each failed once
  long reported = 0;   // runs that ended with the run-time error report
  long absorbed = 0;   // open failures taken for a missing file (some of
                       // which end with a later operation's report)
  std::vector<std::string> absorbed_operations;
  std::set<std::string> kinds;                 // "open", "write"... of the failed operations
  std::set<std::string> changed_by_clean_run;  // paths, relative to the board
  long second_runs_finished = 0;  // second runs that reached the finished board
};

// Runs the sweep with GoogleTest assertions and prints one summary line.
SweepSummary RunFaultSweep(const SweepPlan& plan);

// A breach of "wholly old or wholly new" for `path` (relative to the board),
// as text for a failure message, or empty when the file is either.
std::string OldOrNew(const std::string& path, const SweepStates& s);

}  // namespace pelk::testing
