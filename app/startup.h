// Program entry and command dispatch. RunProgram parses the command line
// (the first parameter, upper-cased, picks PT2P, PUPDATE, PCORDER, PFORDER
// or, as a single node digit 0 to 4, the node start-up form), has the
// configuration loaded and the node housekeeping done where the command
// needs it, calls the command's driver and returns the exit code. Every
// run-time error and explicit exit ends here: the report is written to
// `out` and its number returned.
#pragma once

#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "common/board_lock.h"
#include "common/console.h"
#include "common/context.h"
#include "convert/pt2p.h"
#include "platform/file_system.h"
#include "reorder/reorder_options.h"

namespace pelk {

// The program's version ("1.0.0"), from the build.
extern const char* const kVersion;

// Writes the usage screen.
void WriteUsage(std::ostream& out);
// Writes what the usage screen lists after its own lines: the node start-up
// form, CHECK, the options and where to read more.
void WriteUsageAdditions(std::ostream& out);

// Parses the command line into ctx.CommandState and ctx.ConfigSuffix; for an
// unrecognised command writes the usage screen (its additions to ctx.err)
// and throws ProgramExit(1); for --help, -h, help or /? the whole screen to
// ctx.out and for --version one line, then ProgramExit(0).
// For PT2P and the reorder commands also reads their options into
// `options`, before anything is locked or finished (a mistake there ends the
// run at once); with --list or --dry-run nothing is locked, finished or
// written: the configuration is loaded and the node start-up's refusals are
// looked for. Otherwise the board is locked and an interrupted update
// finished before anything else.
// Returns false when the configuration file cannot be opened.
struct CommandOptions {
  ReorderOptions reorder;  // PCORDER, PFORDER
  Pt2pOptions pt2p;        // PT2P
};
bool StartUp(Context& ctx, CommandOptions& options);

// `err` (standard error) gets what the program adds to the commands' own
// output; without it that is dropped. `in` is standard input (an order
// given as "-"). The console is opened only for the list editor. A run that
// changes the board waits up to `lock_wait_seconds` for another that holds
// its lock.
int RunProgram(const std::vector<std::string>& args, FileSystem& fs,
               std::ostream& out, const ConsoleOpener& open_console,
               std::ostream& err = NullStream(), std::istream* in = nullptr,
               int lock_wait_seconds = kDefaultLockWaitSeconds);

}  // namespace pelk
