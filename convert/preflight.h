// The checks PT2P makes before its first change, and what they learn. The
// conversion renames TAVI's message texts as it goes, so a run that stopped
// half-way on a fault of the installation would leave a board that neither
// system can use: every such fault is found first, and reported with the
// run-time error the failing step would give, before anything is written.
//
// ScanInstallation reads TAVI's data once: everything the run will read
// must be there, readable and made of whole records (users.dat, message.NN
// of every conference, fildir), every sender and addressee must name a
// record of users.dat (error 100, as the read of that record) and every
// text position must fit 32 bits (error 207). It counts what the run will
// write. Installations beyond TAVI's limits (a conference above 75, a file
// area above 157, more than 16384 users) are refused with one line and exit
// code 9. It looks at no message text and at no output, so a run that
// finishes an interrupted conversion, whose texts are renamed already, can
// scan again.
//
// CheckBeforeFirstChange adds what only a run that has changed nothing yet
// passes: every mtext.NN there and its msgtext.0NN name free (error 2, 5),
// every file the run writes creatable or writable (error 3, 5: a read-only
// file, a folder in the way, a folder where no file can be made). It notes
// the files that exist already and would be replaced.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "formats/tavi_config.h"
#include "platform/file_system.h"

namespace pelk {

constexpr int kExitBeyondTaviLimits = 9;

struct Pt2pPlan {
  std::string config_path;  // TAVI's configuration file, as given
  TaviConfig tavi;
  uint64_t tavi_users = 0;  // records of users.dat
  // Of them taken over; counted only for a summary.
  std::optional<uint64_t> users_converted;
  struct Conference {
    uint64_t messages = 0;      // records of message.NN
    uint64_t placeholders = 0;  // headers written for missing numbers
  };
  std::vector<Conference> conferences;  // 0 to the highest conference
  uint64_t file_entries = 0;  // entries of fildir
  // Of them in use; counted only for a summary.
  std::optional<uint64_t> files_converted;
  // Files that exist already and that the run writes anew, in the order it
  // reaches them (found by CheckBeforeFirstChange).
  std::vector<std::string> replaced;

  int high_conference() const { return tavi.HighConference & 0xFF; }
  int high_file_area() const { return tavi.HighFileArea & 0xFF; }
};

// TAVI's configuration record from the file `path` (error 100 when the
// file holds less than one record).
TaviConfig ReadTaviConfig(FileSystem& fs, const std::string& path);

// With `count_all`, also reads users.dat and fildir through, to count the
// users taken over and the entries in use for a summary; the check itself
// needs only their sizes, and the messages, which it reads anyway, are
// counted always.
Pt2pPlan ScanInstallation(FileSystem& fs, std::ostream& out, const std::string& config_path,
                          const TaviConfig& tavi, bool count_all);
void CheckBeforeFirstChange(FileSystem& fs, Pt2pPlan& plan);

}  // namespace pelk
