// The configuration and the folders it names.
#include <array>

#include "check/checks.h"
#include "platform/dos_error.h"

namespace pelk {
namespace {

// Loads the record; a file of another size than a record's is reported,
// an older layout's with the upgrade step that brings it forward.
std::optional<ConfigRecord> LoadRecord(Board& b) {
  // The record stays empty unless a full record is decoded. A short file returns before decoding,
  // so the caller gets no configuration.
  std::optional<ConfigRecord> record;
  const std::string& name = b.config_name;
  CheckFile(b, name, {FindingKind::kProblem, "missing: without it there is no board to check"},
            [&](File& file) {
              const uint64_t size = file.Size();
              const std::string bytes_text = std::to_string(size) + " bytes";
              if (size < ConfigRecord::kSize) {
                // A nonzero step letter marks a size that belongs to a known older layout. For
                // step 'F', the text reads "run pelkutls PUPDATE F, then each later step up to H".
                if (char step = UpgradeStepFrom(size)) {
                  std::string what = "a configuration of an older layout (" + bytes_text +
                                     "): run pelkutls PUPDATE " + step;
                  if (step != 'H') what += ", then each later step up to H";
                  b.report.Problem(name, what);
                } else {
                  b.report.Problem(name, bytes_text + ", shorter than a configuration (" +
                                             std::to_string(ConfigRecord::kSize) + " bytes)");
                }
                return;
              }
              // A longer file is still usable: only its first kSize bytes are decoded, so it is
              // just a note.
              if (size > ConfigRecord::kSize) {
                b.report.Note(name, bytes_text + ": only the first " +
                                        std::to_string(ConfigRecord::kSize) +
                                        ", the configuration, are read");
              }
              std::array<uint8_t, ConfigRecord::kSize> bytes;
              file.ReadExact(bytes);
              record = ConfigRecord::Decode(bytes);
            });
  return record;
}

// A directory field is a prefix that file names are appended to: it ends
// with a backslash (or a drive's colon), or is empty for the current folder.
// Lists the folder it names; false when it is unusable.
bool CheckFolder(Board& b, const char* field, const std::string& dir) {
  const std::string& name = b.config_name;
  // Example: "C:\BBS" is rejected, since its files would be looked for as "C:\BBSpelkusr.dat".
  // "C:\BBS\", "C:" and "" pass.
  if (!dir.empty() && dir.back() != '\\' && dir.back() != '/' && dir.back() != ':') {
    b.report.Problem(name, std::string(field) + " \"" + dir +
                               "\" does not end with a backslash: its files are looked for as \"" +
                               dir + "pelkusr.dat\" and the like");
    return false;
  }
  // Listings are kept by folder string, so a folder named by several fields is listed only once.
  if (b.listings.count(dir) > 0) return true;
  try {
    // Find runs before the map entry is made, so a folder that fails to list gets no entry.
    // CheckNumberedFiles relies on that to skip it.
    b.listings[dir] = b.fs.Find(dir, "*");
  } catch (const DosError& e) {
    std::string why = DosErrorText(e.code());
    if (!e.detail().empty()) why += " (" + e.detail() + ")";
    b.report.Problem(
        name, std::string(field) + " \"" + dir + "\" names no folder that can be listed: " + why);
    return false;
  }
  return true;
}

}  // namespace

// config_name is set first because LoadRecord and CheckFolder report under it. The function
// returns false only when no record could be read; folder faults still return true.
bool CheckConfiguration(Board& b, const std::string& suffix) {
  b.config_name = "pelkcfg." + suffix;
  std::optional<ConfigRecord> record = LoadRecord(b);
  if (!record) return false;
  b.config = *record;
  const ConfigRecord& c = b.config;
  const std::string& name = b.config_name;

  constexpr int kLastNumbered = 999;
  b.last_conference = c.HighConference;
  // Example: HighConference 1200 is reported, and last_conference becomes 999. The leftover check
  // then treats files numbered 1000 and up as beyond the last conference.
  if (c.HighConference > kLastNumbered) {
    b.report.Problem(name, "HighConference " + std::to_string(c.HighConference) +
                               " is above 999, beyond the three-digit names of conference "
                               "files; conferences 0 to 999 are checked");
    b.last_conference = kLastNumbered;
  }
  if (c.NodeNumber < 1 || c.NodeNumber > c.NodeCount) {
    b.report.Problem(name, "NodeNumber " + std::to_string(c.NodeNumber) +
                               " is not between 1 and NodeCount " + std::to_string(c.NodeCount) +
                               ": the node has no record of its own in pelknode.");
  }
  // These flags gate the later checks: the file area and node checks skip files in a folder marked
  // unusable.
  b.main_dir_ok = CheckFolder(b, "MainDir", c.MainDir);
  b.info_dir_ok = CheckFolder(b, "InfoDir", c.InfoDir);
  b.node_dir_ok = CheckFolder(b, "NodeDir", c.NodeDir);
  // Writes the "more" counts of the configuration's findings now, before other files report.
  b.report.EndFile(name);
  return true;
}

}  // namespace pelk
