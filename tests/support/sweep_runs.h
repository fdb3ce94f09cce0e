// Test support for the sweep plans: boards copied from a template, the
// program run as the sysop runs it, and the usual point of no return of a
// journaled update. Header-only, since it calls the program's entry.
#pragma once

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "formats/journal.h"
#include "tests/support/fault_sweep.h"
#include "tests/support/scripted_console.h"

namespace pelk::testing {

// A board built once in a template folder and copied for every run.
inline std::function<void(const std::string&)> CopyOf(const std::string& source) {
  return [source](const std::string& board) {
    std::filesystem::copy(source, board, std::filesystem::copy_options::recursive);
  };
}

// `pelkutls ARGS` without a terminal; standard error is dropped.
inline BoardRun ProgramRun(std::vector<std::string> args) {
  return [args](FileSystem& fs, std::string& out) {
    std::ostringstream stream;
    int code = RunProgram(args, fs, stream, [] { return std::unique_ptr<Console>(); });
    out = stream.str();
    return code;
  };
}

// `pelkutls ARGS` with the list editor played by a scripted console that
// types `keys` (e.g. Keys({{kSpace}, kDown, {kSpace}, {kEsc}})).
inline BoardRun EditorRun(std::vector<std::string> args, std::vector<uint8_t> keys) {
  return [args, keys](FileSystem& fs, std::string& out) {
    std::ostringstream stream;
    auto opener = [&keys] {
      return std::unique_ptr<Console>(std::make_unique<ScriptedConsole>(keys));
    };
    int code = RunProgram(args, fs, stream, opener);
    out = stream.str();
    return code;
  };
}

// The point of no return of an update that writes the journal first and
// removes it last: a crash came before it when no complete journal survived
// and the run had not yet removed its journal (a run that had, committed).
inline bool BeforeTheJournal(const Tree& survived, const std::vector<std::string>& done) {
  auto journal = FileIn(survived, kJournalName);
  if (journal && Journal::Decode(*journal)) return false;
  for (const std::string& op : done) {
    if (op.find(" erase ") != std::string::npos && op.ends_with(kJournalName)) return false;
  }
  return true;
}

}  // namespace pelk::testing
