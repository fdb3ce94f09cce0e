// The findings of CHECK and how they are written. A finding names a file as
// the board spells it ("MAIN\msgusr.007") and is a problem (the BBS or a
// command would read wrong data, fail or lose something) or a note
// (harmless, or mended by the next node start-up by itself). Text output is
// one line per finding, "<file>: problem: <what>" or "<file>: note: <what>";
// JSON output is one object per line. At most kShownPerKind findings of one
// kind are written per file, then one line says how many more there were;
// the summary line counts them all. Findings are written as they come, so a
// long check shows its progress, and only the per-file counts are kept.
#pragma once

#include <concepts>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>

namespace pelk {

enum class FindingKind { kProblem, kNote };

class CheckReport {
 public:
  enum class Format { kText, kJson };
  static constexpr int kShownPerKind = 10;

  CheckReport(std::ostream& out, Format format) : out_(out), format_(format) {}

  void Add(FindingKind kind, const std::string& file, const std::string& what) {
    if (Count(kind, file)) Write(kind, file, what);
  }
  void Problem(const std::string& file, const std::string& what) {
    Add(FindingKind::kProblem, file, what);
  }
  void Note(const std::string& file, const std::string& what) {
    Add(FindingKind::kNote, file, what);
  }
  // The same with the text made by `what()` only when the finding is
  // written, for checks that may find a fault in every record of a file.
  template <std::invocable MakeText>
  void Problem(const std::string& file, MakeText&& what) {
    if (Count(FindingKind::kProblem, file)) Write(FindingKind::kProblem, file, what());
  }
  template <std::invocable MakeText>
  void Note(const std::string& file, MakeText&& what) {
    if (Count(FindingKind::kNote, file)) Write(FindingKind::kNote, file, what());
  }
  // Ends the findings of `file` for now: writes how many were left out.
  void EndFile(const std::string& file);
  // Counts a file that the check has read.
  void CountFile() { ++files_; }
  // Writes what is still left out, then the summary line.
  void Finish();

  uint64_t problems() const { return total_[0]; }
  uint64_t notes() const { return total_[1]; }

 private:
  struct Counts {
    uint64_t shown[2] = {0, 0};
    uint64_t hidden[2] = {0, 0};
  };
  // Counts a finding; true when it is to be written.
  bool Count(FindingKind kind, const std::string& file);
  void Write(FindingKind kind, const std::string& file, const std::string& what);
  void WriteMore(const std::string& file, Counts& counts);

  std::ostream& out_;
  Format format_;
  std::map<std::string, Counts> files_with_findings_;
  // The file of the last finding: findings come file by file.
  const std::string* last_file_ = nullptr;
  Counts* last_counts_ = nullptr;
  uint64_t total_[2] = {0, 0};
  uint64_t files_ = 0;
};

// `text` (code page 437 bytes) as a JSON string with its quotes: printable
// ASCII as it is, every other character as a \u escape of its Unicode
// character.
std::string JsonString(const std::string& text);

}  // namespace pelk
