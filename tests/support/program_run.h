// Test support: the whole program as main() runs it, on a board, with the
// list editor's console played from a list of keys, standard input taken
// from a string, and standard output and standard error kept apart. The
// console opener counts how often it was asked for the terminal, so that a
// test can tell whether the editor was ever shown.
#pragma once

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "common/config_file.h"
#include "platform/host_file_system.h"
#include "tests/support/reliability_boards.h"
#include "tests/support/reorder_board.h"
#include "tests/support/scripted_console.h"
#include "tests/support/temp_dir.h"

namespace pelk::testing {

struct ProgramRun {
  int code = 0;
  std::string out;
  std::string err;
  int consoles_opened = 0;
};

// `during_edit` runs once the editor has read its first key: the board
// changing while the sysop edits.
inline ProgramRun RunPelkutls(FileSystem& fs, const std::vector<std::string>& args,
                              const std::vector<uint8_t>& keys = {}, const std::string& input = "",
                              std::function<void()> during_edit = {}) {
  class Editing : public ScriptedConsole {
   public:
    Editing(std::vector<uint8_t> keys, std::function<void()> hook)
        : ScriptedConsole(std::move(keys)), hook_(std::move(hook)) {}
    uint8_t ReadKey() override {
      uint8_t key = ScriptedConsole::ReadKey();
      if (hook_) std::exchange(hook_, nullptr)();
      return key;
    }

   private:
    std::function<void()> hook_;
  };
  ProgramRun run;
  std::ostringstream out, err;
  std::istringstream in(input);
  ConsoleOpener opener = [&]() -> std::unique_ptr<Console> {
    ++run.consoles_opened;
    return std::make_unique<Editing>(keys, during_edit);
  };
  run.code = RunProgram(args, fs, out, opener, err, &in);
  run.out = out.str();
  run.err = err.str();
  return run;
}

// A reorder board of `conferences` conferences and `areas` file areas
// (BuildReorderBoard) in a folder of its own, with a fixed date.
struct RunBoard {
  TempDir dir;
  HostFileSystem host{dir.path()};
  explicit RunBoard(int conferences = 24, int areas = 3) {
    BuildReorderBoard(dir.path(), conferences, areas);
    host.SetToday(Date{1992, 1, 15, 3});
  }
  std::string operator/(const std::string& rel) const { return dir / rel; }
  ProgramRun Run(const std::vector<std::string>& args, const std::vector<uint8_t>& keys = {},
                 const std::string& input = "", std::function<void()> during_edit = {}) {
    return RunPelkutls(host, args, keys, input, std::move(during_edit));
  }
  void ChangeConfig(const std::function<void(ConfigRecord&)>& change) {
    ConfigRecord config = LoadConfig(host, "pelkcfg.1");
    change(config);
    SaveConfig(host, "pelkcfg.1", config);
  }
  StateSnapshot States() const { return TakeStates(dir.path()); }
};

}  // namespace pelk::testing
