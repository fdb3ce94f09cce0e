/*
 * Writes the findings of a CheckReport as text lines or JSON objects and caps how many are written
 * per file and kind. Count updates the totals and the per-file shown and hidden counts, and
 * decides whether Write runs. Findings left out are only reported as "N more" lines by WriteMore,
 * which EndFile calls for one file and Finish calls for every file before the summary line.
 * JsonString escapes file names and texts for the JSON form.
 */
#include "check/report.h"

#include <cstdio>

#include "common/cp437.h"

namespace pelk {
namespace {

// Index 0 is a problem and 1 is a note, the same order as total_ and the Counts arrays.
const char* KindWord(int kind) { return kind == 0 ? "problem" : "note"; }

}  // namespace

std::string JsonString(const std::string& text) {
  std::string json = "\"";
  for (char c : text) {
    auto byte = static_cast<uint8_t>(c);
    // A quote or backslash gets a backslash before it. 0x7F is not below 0x7F, so it falls to the
    // else branch and is mapped through code page 437.
    if (byte == '"' || byte == '\\') {
      json += '\\';
      json += c;
    } else if (byte >= 0x20 && byte < 0x7F) {
      json += c;
    } else {
      // Control codes stay control codes; the rest are code page 437
      // letters and signs, all in the Basic Multilingual Plane.
      char32_t ch = byte < 0x20 ? char32_t{byte} : Cp437ToUnicode(byte);
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(ch));
      json += escape;
    }
  }
  return json + "\"";
}

bool CheckReport::Count(FindingKind kind, const std::string& file) {
  const int k = kind == FindingKind::kProblem ? 0 : 1;
  ++total_[k];
  // last_file_ points into the map, whose nodes do not move when others are inserted. try_emplace
  // finds an existing entry, so a file that returns after EndFile keeps its counts and its cap.
  if (last_file_ == nullptr || *last_file_ != file) {
    auto it = files_with_findings_.try_emplace(file).first;
    last_file_ = &it->first;
    last_counts_ = &it->second;
  }
  Counts& counts = *last_counts_;
  // Example: 13 problems for one file give shown 10 and hidden 3, so three are not written.
  if (counts.shown[k] >= kShownPerKind) {
    ++counts.hidden[k];
    return false;
  }
  ++counts.shown[k];
  return true;
}

void CheckReport::Write(FindingKind kind, const std::string& file, const std::string& what) {
  const char* word = KindWord(kind == FindingKind::kProblem ? 0 : 1);
  // One write a line: many findings must not cost many calls.
  std::string line;
  if (format_ == Format::kJson) {
    line = "{\"file\":" + JsonString(file) + ",\"kind\":\"" + word +
           "\",\"what\":" + JsonString(what) + "}\n";
  } else {
    line = file + ": " + word + ": " + what + "\n";
  }
  out_.write(line.data(), static_cast<std::streamsize>(line.size()));
}

void CheckReport::WriteMore(const std::string& file, Counts& counts) {
  for (int k = 0; k < 2; ++k) {
    if (counts.hidden[k] == 0) continue;
    if (format_ == Format::kJson) {
      out_ << "{\"file\":" << JsonString(file) << ",\"kind\":\"" << KindWord(k)
           << "\",\"more\":" << counts.hidden[k] << "}\n";
    } else {
      out_ << file << ": " << KindWord(k) << ": " << counts.hidden[k] << " more\n";
    }
    // Hidden is reset so that a later EndFile or Finish does not write the same count again. Shown
    // stays, so the cap still holds for later findings.
    counts.hidden[k] = 0;
  }
}

void CheckReport::EndFile(const std::string& file) {
  auto it = files_with_findings_.find(file);
  if (it != files_with_findings_.end()) WriteMore(file, it->second);
}

void CheckReport::Finish() {
  for (auto& [file, counts] : files_with_findings_) WriteMore(file, counts);
  if (format_ == Format::kJson) {
    out_ << "{\"kind\":\"summary\",\"problems\":" << total_[0] << ",\"notes\":" << total_[1]
         << ",\"files\":" << files_ << "}\n";
  } else {
    out_ << "problems: " << total_[0] << ", notes: " << total_[1] << ", files checked: " << files_
         << "\n";
  }
  // The stream is flushed so the summary is out even if the stream is buffered.
  out_.flush();
}

}  // namespace pelk
