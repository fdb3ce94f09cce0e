// What the checks of one board share: the file system, only ever read
// through (files opened for reading, folders listed, nothing else), the
// report, and what the earlier checks have learnt about the board.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "check/report.h"
#include "formats/config_record.h"
#include "formats/message_header.h"
#include "platform/dos_error.h"
#include "platform/file_system.h"

namespace pelk {

struct Board {
  Board(FileSystem& fs_in, CheckReport& report_in) : fs(fs_in), report(report_in) {}

  FileSystem& fs;
  CheckReport& report;
  // The configuration file's name and, once it has loaded, its record.
  std::string config_name;
  ConfigRecord config;
  // Conferences 0 to last_conference are checked: HighConference, or 999
  // when it names more than three-digit file names can hold.
  int last_conference = -1;
  // Whether the folders the configuration names are there.
  bool main_dir_ok = false;
  bool info_dir_ok = false;
  bool node_dir_ok = false;
  // Whole records of pelkusr.dat, when it could be read.
  std::optional<uint32_t> users;
  // Lines of pelkfil.cfg, when it could be read.
  std::optional<uint64_t> areas;
  // Names of the regular files of every folder listed so far (host
  // spelling), by the folder's directory prefix.
  std::map<std::string, std::vector<std::string>> listings;

  // True when `user` is a user number of this board or 65535; a board
  // whose pelkusr.dat could not be read lets every number pass.
  bool IsUserOrNone(uint16_t user) const { return user == MessageHeader::kNoUser || !users || user < *users; }
};

// What a missing file means: a finding of `kind` saying `what`, or none at
// all when `what` is empty.
struct IfMissing {
  FindingKind kind;
  std::string what;
};

// Opens `path` for reading and counts it as checked; nullptr when it
// cannot be opened, which is reported as CheckFile says.
std::unique_ptr<File> OpenToCheck(Board& b, const std::string& path, const IfMissing& if_missing);

// Opens `path` for reading and runs `body` on it. A missing file is
// reported as `if_missing` says; a file that cannot be opened or read (a
// folder in its place, an I/O error, a read that ends early) is a problem,
// and the check goes on with the next file. Returns whether `body` ran to
// its end.
bool CheckFile(Board& b, const std::string& path, const IfMissing& if_missing,
               const std::function<void(File&)>& body);

// Reads the file from where it stands to its end, so that a file that
// cannot be read shows (as the DosError of the read that fails).
void ReadThrough(File& file);

// The text of a failed file operation for a finding: "read failed: read
// past end of file (error 100)", followed by the platform's reason when it
// gives one.
std::string FailureText(const DosError& e);

}  // namespace pelk
