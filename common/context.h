// What a command's driver works with: the file system, standard output for
// its messages, standard error for hints, the command line, the process-wide system configuration
// record and, for the two reorder commands, the opener of the list editor's console.
#pragma once

#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "common/console.h"
#include "formats/config_record.h"
#include "platform/file_system.h"

namespace pelk {

// Values of CommandState.
enum : uint8_t {
  kStateNodeStartUp = 0,
  kStatePt2p = 7,
  kStatePupdate = 12,
  kStatePcorder = 15,
  kStatePforder = 17,
};

// A stream that drops everything written to it.
std::ostream& NullStream();

struct Context {
  Context(FileSystem& fs_in, std::ostream& out_in, std::vector<std::string> args_in,
          std::ostream& err_in = NullStream())
      : fs(fs_in), out(out_in), err(err_in), args(std::move(args_in)) {}

  FileSystem& fs;
  // Standard output: the lines the commands have always written.
  std::ostream& out;
  // Standard error: what this program adds for the person at the keyboard
  // (hints, waits, finished interrupted updates).
  std::ostream& err;
  // The command-line parameters, without the program name.
  std::vector<std::string> args;
  ConfigRecord config;
  uint8_t CommandState = 0;
  std::string ConfigSuffix = "1";
  // Standard input, for an order read from "-"; nullptr when there is none.
  std::istream* in = nullptr;
  // Opens the list editor's console (PCORDER, PFORDER): asked for right
  // before the editor, and the console is given back right after it.
  ConsoleOpener open_console;
  // The board's lock (common/board_lock.h), held by a run that changes the
  // board while it changes it; how long a run waits for it.
  std::unique_ptr<Lock> board_lock;
  int lock_wait_seconds = 60;
  // Takes board_lock and first finishes an update that a crash or kill cut
  // short; true when it finished one. Set by the program's start, which
  // knows how every command's update is finished.
  std::function<bool()> lock_board;
};

}  // namespace pelk
