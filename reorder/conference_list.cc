/*
 * Reads and rewrites pelkbmsg.cfg for the conference reorder. ConferenceLinePositions finds the
 * conference lines from the file's structure alone. ConferenceLineNumber and ParseNumber read a
 * line's second field, and RenumberConferenceLine swaps in the mapped number.
 * RenumberConferenceList applies that at every position. RewriteConferenceList reads the file,
 * renumbers it and hands the lines to ReplaceTextFile, which ends each with CR LF and replaces the
 * target through the temporary name.
 */
#include "reorder/conference_list.h"

#include <optional>

#include "common/replace_file.h"
#include "common/temp_names.h"
#include "common/text.h"
#include "platform/text_file.h"

namespace pelk {
namespace {

// Only a ";" in the very first column marks a comment; an empty line is not a comment.
bool IsComment(const std::string& line) { return !line.empty() && line[0] == ';'; }

// Letters give 10 to 15 even in base 10, and any other character gives 99. The check against the
// base then rejects both, e.g. 'a' in base 10 gives -1.
int DigitValue(char c, int base) {
  int v = c >= '0' && c <= '9'   ? c - '0'
          : c >= 'a' && c <= 'f' ? c - 'a' + 10
          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                 : 99;
  return v < base ? v : -1;
}

// An optional sign and decimal digits, or "$" and hexadecimal digits.
std::optional<int64_t> ParseNumber(const std::string& text) {
  // A "$" takes the place of a sign, so "$-5" fails because '-' is no hex digit.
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
  // A bare sign or a bare "$" is not a number.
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

std::vector<size_t> ConferenceLinePositions(const std::vector<std::string>& lines) {
  std::vector<size_t> positions;
  size_t i = 0;
  const size_t end = lines.size();
  // The head: three sections of comment lines, each ended by another line.
  for (int section = 0; section < 3 && i < end; ++section) {
    // The i++ in the test also consumes the first non-comment line, which ends the section. For
    // example, ";c" and "H1" form one section.
    while (i < end && IsComment(lines[i++])) {
    }
  }
  // The body: comment lines, a conference line and its further line.
  while (i < end) {
    while (i < end && IsComment(lines[i])) ++i;
    if (i == end) break;
    positions.push_back(i);
    // The line after a conference line is skipped whatever it holds, even if it looks like another
    // conference line.
    i += 2;
  }
  return positions;
}

std::optional<int64_t> ConferenceLineNumber(const std::string& line) {
  // For "A 5 B", first is 1 and second is 3, so the field is "5". For "A  5 B", the field is empty
  // and ParseNumber rejects it.
  size_t first = line.find(' ');
  if (first == std::string::npos) return std::nullopt;
  size_t second = line.find(' ', first + 1);
  if (second == std::string::npos) return std::nullopt;
  return ParseNumber(line.substr(first + 1, second - first - 1));
}

std::string RenumberConferenceLine(const std::string& line,
                                   const std::vector<uint16_t>& new_position,
                                   int high_conference) {
  auto n = ConferenceLineNumber(line);
  // The size test keeps the index into new_position in range even if high_conference is larger
  // than the table.
  if (!n || *n < 0 || *n > high_conference ||
      static_cast<size_t>(*n) >= new_position.size()) {
    return line;
  }
  size_t first = line.find(' ');
  size_t second = line.find(' ', first + 1);
  // Everything from the second space on is kept, extra spaces included; the number becomes three
  // digits, e.g. 7 gives "007".
  std::string result = line.substr(0, first + 1) +
                       ThreeDigit(new_position[static_cast<size_t>(*n)]) + " " +
                       line.substr(second + 1);
  // Widening the number can push a full line past 255 characters, so the end is cut back.
  if (result.size() > kMaxListLine) result.resize(kMaxListLine);
  return result;
}

std::vector<std::string> RenumberConferenceList(const std::vector<std::string>& lines,
                                                const std::vector<uint16_t>& new_position,
                                                int high_conference) {
  // Lines that are not conference lines are copied as they are; renumbering reads the original
  // lines.
  std::vector<std::string> out = lines;
  const std::vector<size_t> positions = ConferenceLinePositions(lines);
  for (size_t at : positions) {
    out[at] = RenumberConferenceLine(lines[at], new_position, high_conference);
  }
  // A conference line at the very end gets an empty further line.
  if (!positions.empty() && positions.back() + 1 == lines.size()) out.emplace_back();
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
  ReplaceFileContent(fs, target, temp, bytes, flush);
}

void RewriteConferenceList(FileSystem& fs, const std::vector<uint16_t>& new_position,
                           int high_conference) {
  // A missing list fails here, before any temporary file exists.
  auto file = fs.Open("pelkbmsg.cfg", OpenMode::kRead);
  // Lines longer than kMaxListLine are cut when read.
  std::vector<std::string> lines = ReadAllLines(*file, kMaxListLine);
  file->Close();
  ReplaceTextFile(fs, kConferenceListTemp, "pelkbmsg.cfg",
                  RenumberConferenceList(lines, new_position, high_conference));
}

}  // namespace pelk
