// Test support for the reorder commands: a small board in a temporary
// folder (pelkcfg.1, MAIN\ with the conference files and the file database,
// INFO\ with the information files, pelkbmsg.cfg and pelkfil.cfg in the
// current directory), each conference's files holding text that names their
// conference so that a test can see where every file went, and a snapshot
// of every file for "nothing changed" checks.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/context.h"
#include "formats/config_record.h"
#include "formats/file_record.h"
#include "platform/dos_error.h"
#include "platform/host_file_system.h"
#include "tests/support/temp_dir.h"

namespace pelk::testing {

// A file record of the given kind, area and conference, with a name that
// tells records apart.
FileRecord MakeFileRecord(uint8_t kind, uint16_t area, uint16_t conference,
                          const std::string& name = "FILE.ZIP");

// A driver's context on a board: its output and the loaded configuration.
struct Driver {
  std::ostringstream out;
  Context ctx;
  Driver(FileSystem& fs, const ConfigRecord& config) : ctx(fs, out, {}) {
    ctx.config = config;
  }
};

// What `f` ended with: 0, the DOS error number, or minus an exit code.
inline int ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const DosError& e) {
    return e.code();
  } catch (const ProgramExit& e) {
    return -e.exit_code();
  }
  return 0;
}

class ReorderBoard {
 public:
  ReorderBoard();

  const std::string& root() const { return dir_.path(); }
  HostFileSystem& fs() { return fs_; }
  ConfigRecord& config() { return config_; }

  // Host paths of a file in MAIN\, INFO\ or the current directory.
  std::string Main(const std::string& name) const { return dir_ / ("MAIN/" + name); }
  std::string Info(const std::string& name) const { return dir_ / ("INFO/" + name); }
  std::string Cwd(const std::string& name) const { return dir_ / name; }

  // Writes pelkcfg.1 from config().
  void SaveConfig();
  // Conferences 0 to `high`: msgusr.NNN (name "Conf n"), msgtext.NNN
  // ("text n") and msgheade.NNN ("heade n"); sets HighConference.
  void AddConferences(int high);
  void WriteFileDb(const std::vector<FileRecord>& records);
  std::vector<FileRecord> ReadFileDb() const;

  // Every file below the board's folder, by relative path.
  std::map<std::string, std::vector<uint8_t>> Snapshot() const;

 private:
  TempDir dir_;
  HostFileSystem fs_;
  ConfigRecord config_;
};

using Snapshot = std::map<std::string, std::vector<uint8_t>>;

// A file's bytes and times: a write changes the modification time, a rename
// or a change of permissions the change time, even where the bytes and the
// name end up as they were.
struct FileState {
  std::vector<uint8_t> bytes;
  int64_t mtime_ns = 0;
  int64_t ctime_ns = 0;
  friend bool operator==(const FileState&, const FileState&) = default;
};
using StateSnapshot = std::map<std::string, FileState>;

// Every file below `root` (relative paths), with its times.
StateSnapshot TakeStates(const std::string& root);
// Sets the modification time of every file below `root` well into the past,
// so that any later write shows.
void AgeFiles(const std::string& root);
// The names of the files that differ, as SnapshotDiff, "*name" also for a
// file whose bytes are the same but whose times are not.
std::string StateDiff(const StateSnapshot& before, const StateSnapshot& after);

// The names of the files that differ between two snapshots, one per line:
// "+name" only in `after`, "-name" only in `before`, "*name" changed.
std::string SnapshotDiff(const Snapshot& before, const Snapshot& after);

}  // namespace pelk::testing
