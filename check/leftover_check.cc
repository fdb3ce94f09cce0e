// What interrupted runs leave behind: the journal of an update cut short,
// temporary names, and files numbered beyond the board's last conference
// or file area.
#include <cctype>

#include "check/checks.h"
#include "common/journaled_update.h"
#include "common/temp_names.h"
#include "formats/journal.h"
#include "platform/dos_error.h"
#include "reorder/area_reorder.h"
#include "reorder/conference_reorder.h"

namespace pelk {
namespace {

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// The number of a name that is `base` followed by `digits` decimal digits
// (any number of them when `digits` is 0), or -1.
long NumberAfter(const std::string& name, const std::string& base, size_t digits = 3) {
  if (name.size() <= base.size() || !SameName(name.substr(0, base.size()), base)) return -1;
  const std::string rest = name.substr(base.size());
  if ((digits != 0 && rest.size() != digits) || rest.size() > 9) return -1;
  for (char c : rest) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
  }
  return std::stol(rest);
}

// The names of the folder `dir`, listed once; nullptr when it cannot be.
const std::vector<std::string>* Listing(Board& b, const std::string& dir) {
  auto it = b.listings.find(dir);
  if (it != b.listings.end()) return &it->second;
  try {
    return &(b.listings[dir] = b.fs.Find(dir, "*"));
  } catch (const DosError& e) {
    b.report.Problem(dir.empty() ? "." : dir,
                     "the folder cannot be listed: " + FailureText(e));
    return nullptr;
  }
}

bool Has(const std::vector<std::string>& names, const std::string& name) {
  for (const auto& n : names) {
    if (SameName(n, name)) return true;
  }
  return false;
}

// Temporary names of the current folder and of MainDir: the rewrites put
// a whole new file in place with one rename, so what is left is an extra
// copy, unless the file it was to replace is gone as well.
void CheckTemporaryFiles(Board& b, bool with_config) {
  if (const auto* names = Listing(b, "")) {
    for (const std::string& n : *names) {
      std::string what;
      FindingKind kind = FindingKind::kNote;
      if (SameName(n, kConferenceListTemp) || SameName(n, kAreaListTemp)) {
        const std::string list = SameName(n, kAreaListTemp) ? "pelkfil.cfg" : "pelkbmsg.cfg";
        what = "left by an interrupted rewrite of " + list;
        if (!Has(*names, list)) {
          kind = FindingKind::kProblem;
          what += ", which is missing: this file may hold the list";
        }
      } else if (SameName(n, kConfigTemp)) {
        what = "left by an interrupted rewrite of a configuration file";
      } else if (SameName(n, kNodeFileTemp)) {
        what = "left by an interrupted node start-up while it created a node file";
      } else if (NumberAfter(n, kUpgradeTempBase, 0) >= 0) {
        what = "left by an interrupted PUPDATE";
      }
      if (!what.empty()) b.report.Add(kind, n, what);
    }
  }
  if (!with_config || !b.main_dir_ok) return;
  const std::string& main = b.config.MainDir;
  for (const std::string& n : b.listings[main]) {
    if (SameName(n, kFileDatabaseTemp) || SameName(n, kIndexTemp)) {
      const char* file = SameName(n, kIndexTemp) ? "pelkfil.idx" : "pelkfil.dat";
      b.report.Note(InDir(main, n), std::string("left by an interrupted rewrite of ") + file);
    }
  }
}

// The files that the reorders move: a temporary name means a move that
// did not finish (the reorder refuses to run while it is there); a number
// beyond the last conference or area is a file nothing reads.
void CheckNumberedFiles(Board& b, const std::vector<NumberedFiles>& families, const char* command,
                        long count, const std::string& beyond) {
  for (const NumberedFiles& family : families) {
    // A folder is listed once its field has been checked and found usable.
    if (b.listings.count(family.dir) == 0) continue;
    for (const std::string& n : b.listings[family.dir]) {
      const std::string name = InDir(family.dir, n);
      if (long k = NumberAfter(n, family.temp_base); k >= 0) {
        b.report.Problem(name, std::string("a temporary name left by an interrupted ") + command +
                                   ": a file that is not under its own name; " + command +
                                   " refuses to run while it is there");
      } else if (k = NumberAfter(n, family.base); count >= 0 && k >= count) {
        b.report.Note(name, beyond);
      }
    }
  }
}

}  // namespace

void CheckJournal(Board& b) {
  CheckFile(b, kJournalName, {FindingKind::kNote, ""}, [&](File& file) {
    JournalFileContents contents = ReadJournalFile(file);
    const std::optional<std::string> name = JournalCommandName(contents.command);
    if (contents.journal && !name) {
      b.report.Problem(kJournalName, "an update by a command that this version of pelkutls "
                                     "does not know was cut short: it cannot finish it");
    } else if (contents.journal) {
      b.report.Problem(kJournalName, "an update by " + *name +
                                         " was cut short: the next run of pelkutls finishes it");
    } else {
      b.report.Note(kJournalName, std::string("an incomplete journal") +
                                      (name ? " of " + *name : "") +
                                      ", cut off before its first change: the next run of "
                                      "pelkutls removes it");
    }
  });
}

void CheckLeftovers(Board& b, bool with_config) {
  CheckTemporaryFiles(b, with_config);
  if (!with_config) return;
  CheckNumberedFiles(b, ConferenceFiles(b.config), "PCORDER", b.last_conference + 1,
                     "numbered beyond the last conference (HighConference " +
                         std::to_string(b.config.HighConference) + "): nothing reads it");
  CheckNumberedFiles(b, AreaFiles(b.config), "PFORDER", b.areas ? static_cast<long>(*b.areas) : -1,
                     "numbered beyond the last file area of pelkfil.cfg: nothing reads it");
}

}  // namespace pelk
