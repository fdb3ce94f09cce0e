/*
 * Builds a small board in a TempDir and inspects it. The constructor makes MAIN and INFO and
 * points the configuration at them. The writers fill the conference files and pelkfil.dat, and
 * ReadFileDb decodes pelkfil.dat back into records. Snapshot and TakeStates capture every regular
 * file by relative path, AgeFiles pushes the modification times back, and the diff functions list
 * what was removed, changed or added between two captures.
 */
#include "tests/support/reorder_board.h"

#include <sys/stat.h>

#include <filesystem>

#include "common/config_file.h"
#include "common/text.h"

namespace pelk::testing {

FileRecord MakeFileRecord(uint8_t kind, uint16_t area, uint16_t conference,
                          const std::string& name) {
  FileRecord r;
  r.FileName = name;
  r.FileDir = "C:\\FILES\\";
  r.Description = "a file";
  r.Kind = kind;
  r.AreaNumber = area;
  r.Conference = conference;
  return r;
}

// fs_ can use dir_.path() here because dir_ is declared before fs_, so it is built first.
ReorderBoard::ReorderBoard() : fs_(dir_.path()), config_(ConfigRecord::Initial()) {
  MakeDir(dir_ / "MAIN");
  MakeDir(dir_ / "INFO");
  config_.MainDir = "MAIN\\";
  config_.InfoDir = "INFO\\";
}

void ReorderBoard::SaveConfig() { pelk::SaveConfig(fs_, "pelkcfg.1", config_); }

void ReorderBoard::AddConferences(int high) {
  config_.HighConference = static_cast<uint16_t>(high);
  for (int n = 0; n <= high; ++n) {
    std::string name = "Conf " + IntToStr(n);
    // Each msgusr file starts with a 24-byte header whose byte 0 holds the name's length: for n =
    // 7, "Conf 7" gives head[0] = 6 and the name in bytes 1 to 6, with the rest zero.
    std::vector<uint8_t> head(24, 0);
    head[0] = static_cast<uint8_t>(name.size());
    std::copy(name.begin(), name.end(), head.begin() + 1);
    WriteFile(Main("msgusr." + ThreeDigit(n)), head);
    WriteText(Main("msgtext." + ThreeDigit(n)), "text " + IntToStr(n));
    WriteText(Main("msgheade." + ThreeDigit(n)), "heade " + IntToStr(n));
  }
}

void ReorderBoard::WriteFileDb(const std::vector<FileRecord>& records) {
  std::vector<uint8_t> bytes;
  for (const auto& r : records) {
    auto e = r.Encode();
    bytes.insert(bytes.end(), e.begin(), e.end());
  }
  WriteFile(Main("pelkfil.dat"), bytes);
}

std::vector<FileRecord> ReorderBoard::ReadFileDb() const {
  auto bytes = ReadFile(Main("pelkfil.dat"));
  std::vector<FileRecord> records;
  // Only whole records are decoded. Trailing bytes shorter than kSize are ignored, and an empty
  // file gives no records.
  for (size_t off = 0; off + FileRecord::kSize <= bytes.size(); off += FileRecord::kSize) {
    records.push_back(FileRecord::Decode(
        std::span<const uint8_t>(bytes.data() + off, FileRecord::kSize)));
  }
  return records;
}

std::map<std::string, std::vector<uint8_t>> ReorderBoard::Snapshot() const {
  std::map<std::string, std::vector<uint8_t>> files;
  for (auto& e : std::filesystem::recursive_directory_iterator(dir_.path())) {
    // Folders are skipped, so an empty folder never shows in a snapshot.
    if (!e.is_regular_file()) continue;
    files[std::filesystem::relative(e.path(), dir_.path()).string()] =
        ReadFile(e.path().string());
  }
  return files;
}

std::string SnapshotDiff(const Snapshot& before, const Snapshot& after) {
  std::string diff;
  for (const auto& [name, bytes] : before) {
    auto it = after.find(name);
    if (it == after.end()) {
      diff += "-" + name + "\n";
    } else if (it->second != bytes) {
      diff += "*" + name + "\n";
    }
  }
  // Removed and changed names come first, in before's sorted order, then the added ones. An empty
  // string means the snapshots match.
  for (const auto& [name, bytes] : after) {
    if (!before.count(name)) diff += "+" + name + "\n";
  }
  return diff;
}

StateSnapshot TakeStates(const std::string& root) {
  StateSnapshot states;
  for (auto& e : std::filesystem::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    // st starts zeroed, so a stat that fails records both times as 0.
    struct stat st {};
    ::stat(e.path().c_str(), &st);
    // Times are kept as 64-bit nanoseconds: 2 s and 5 ns give 2000000005.
    states[std::filesystem::relative(e.path(), root).string()] = {
        ReadFile(e.path().string()),
        int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec,
        int64_t{st.st_ctim.tv_sec} * 1000000000 + st.st_ctim.tv_nsec};
  }
  return states;
}

void AgeFiles(const std::string& root) {
  // Setting a file's times also sets its change time to now, so states meant for comparison are
  // taken after this runs.
  const auto past = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  for (auto& e : std::filesystem::recursive_directory_iterator(root)) {
    if (e.is_regular_file()) std::filesystem::last_write_time(e.path(), past);
  }
}

std::string StateDiff(const StateSnapshot& before, const StateSnapshot& after) {
  std::string diff;
  for (const auto& [name, state] : before) {
    auto it = after.find(name);
    if (it == after.end()) {
      diff += "-" + name + "\n";
    } else if (!(it->second == state)) {
      diff += "*" + name + "\n";
    }
  }
  for (const auto& [name, state] : after) {
    if (!before.count(name)) diff += "+" + name + "\n";
  }
  return diff;
}

}  // namespace pelk::testing
