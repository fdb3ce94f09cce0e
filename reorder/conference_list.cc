#include "reorder/conference_list.h"

#include <optional>

#include "common/replace_file.h"
#include "common/temp_names.h"
#include "common/text.h"
#include "platform/text_file.h"

namespace pelk {
namespace {

bool IsComment(const std::string& line) { return !line.empty() && line[0] == ';'; }

int DigitValue(char c, int base) {
  int v = c >= '0' && c <= '9'   ? c - '0'
          : c >= 'a' && c <= 'f' ? c - 'a' + 10
          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                 : 99;
  return v < base ? v : -1;
}

// An optional sign and decimal digits, or "$" and hexadecimal digits.
std::optional<int64_t> ParseNumber(const std::string& text) {
  size_t i = 0;
  int base = 10;
  bool negative = false;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i == text.size()) return std::nullopt;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    int d = DigitValue(text[i], base);
    if (d < 0) return std::nullopt;
    // Anything this large is out of range anyway; stop it growing.
    if (value < (int64_t{1} << 40)) value = value * base + d;
  }
  return negative ? -value : value;
}

}  // namespace

std::string RenumberConferenceLine(const std::string& line,
                                   const std::vector<uint16_t>& new_position,
                                   int high_conference) {
  size_t first = line.find(' ');
  if (first == std::string::npos) return line;
  size_t second = line.find(' ', first + 1);
  if (second == std::string::npos) return line;
  auto n = ParseNumber(line.substr(first + 1, second - first - 1));
  if (!n || *n < 0 || *n > high_conference ||
      static_cast<size_t>(*n) >= new_position.size()) {
    return line;
  }
  std::string result = line.substr(0, first + 1) +
                       ThreeDigit(new_position[static_cast<size_t>(*n)]) + " " +
                       line.substr(second + 1);
  if (result.size() > kMaxListLine) result.resize(kMaxListLine);
  return result;
}

std::vector<std::string> RenumberConferenceList(const std::vector<std::string>& lines,
                                                const std::vector<uint16_t>& new_position,
                                                int high_conference) {
  std::vector<std::string> out;
  size_t i = 0;
  const size_t end = lines.size();
  for (int section = 0; section < 3 && i < end; ++section) {
    while (i < end) {
      const std::string& line = lines[i++];
      out.push_back(line);
      if (!IsComment(line)) break;
    }
  }
  while (i < end) {
    while (i < end && IsComment(lines[i])) out.push_back(lines[i++]);
    if (i == end) break;
    out.push_back(RenumberConferenceLine(lines[i++], new_position, high_conference));
    out.push_back(i < end ? lines[i++] : std::string());
  }
  return out;
}

void ReplaceTextFile(FileSystem& fs, const std::string& temp, const std::string& target,
                     const std::vector<std::string>& lines, FileReplacement::Flush flush) {
  std::vector<uint8_t> bytes;
  for (const auto& line : lines) {
    bytes.insert(bytes.end(), line.begin(), line.end());
    bytes.push_back('\r');
    bytes.push_back('\n');
  }
  FileReplacement replacement(fs, flush);
  replacement.Add(target, temp, bytes);
  replacement.Commit();
}

void RewriteConferenceList(FileSystem& fs, const std::vector<uint16_t>& new_position,
                           int high_conference) {
  auto file = fs.Open("pelkbmsg.cfg", OpenMode::kRead);
  std::vector<std::string> lines = ReadAllLines(*file, kMaxListLine);
  file->Close();
  ReplaceTextFile(fs, kConferenceListTemp, "pelkbmsg.cfg",
                  RenumberConferenceList(lines, new_position, high_conference));
}

}  // namespace pelk
