// pelkbmsg.cfg, the conference list, as the conference reorder rewrites it:
// a head of three sections (comment lines, ";" first, then one other line)
// copied as it stands, then entries of comment lines, one conference line
// and one further line. The conference line "FIRST NUMBER REST" gets the
// number's new value in three-digit form; a line whose number is missing,
// not a number or outside 0 to HighConference stays as it is. The new list
// is written completely to pelkbmsg.tmp and then put in place of the old
// one, so a failure leaves either the old list or the new one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/replace_file.h"
#include "platform/file_system.h"

namespace pelk {

// Lines of the list are read as at most this many characters.
inline constexpr size_t kMaxListLine = 255;

// Where the conference lines of the list are: the position in `lines` of
// every line that the body's structure makes a conference line.
std::vector<size_t> ConferenceLinePositions(const std::vector<std::string>& lines);

// The number a conference line carries (the text between its first and
// second spaces: an optional sign and decimal digits, or "$" and
// hexadecimal digits), or nothing when it has none.
std::optional<int64_t> ConferenceLineNumber(const std::string& line);

// The line with its conference number renumbered, or the line unchanged.
std::string RenumberConferenceLine(const std::string& line,
                                   const std::vector<uint16_t>& new_position,
                                   int high_conference);

// The lines of the rewritten list. A file that ends right after a
// conference line gets an empty further line.
std::vector<std::string> RenumberConferenceList(const std::vector<std::string>& lines,
                                                const std::vector<uint16_t>& new_position,
                                                int high_conference);

// Rewrites "pelkbmsg.cfg" (current directory) through "pelkbmsg.tmp".
void RewriteConferenceList(FileSystem& fs, const std::vector<uint16_t>& new_position,
                           int high_conference);

// Replaces `target` with `lines`, each ended by CR LF, through `temp` (a
// bare name) by the one file replacement of common/replace_file.h; a
// failure before the file is put in place leaves `target` as it was.
void ReplaceTextFile(FileSystem& fs, const std::string& temp, const std::string& target,
                     const std::vector<std::string>& lines,
                     FileReplacement::Flush flush = FileReplacement::Flush::kEachFile);

}  // namespace pelk
