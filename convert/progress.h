// Progress on standard output during the conversion: marks (a dot per 16
// records read, a star per record written) are written and flushed at once;
// lines end with a line break.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace pelk {

inline void ShowMark(std::ostream& out, char mark) {
  out.put(mark);
  out.flush();
}

// A dot after record n (from 0) when n + 1 is a multiple of 16.
inline void ShowRecordRead(std::ostream& out, uint64_t n) {
  if ((n + 1) % 16 == 0) ShowMark(out, '.');
}

// The dots for `count` records shown at once: the same characters as
// ShowRecordRead for records 0 to count - 1, in one write.
inline void ShowRecordsRead(std::ostream& out, uint64_t count) {
  if (count < 16) return;
  out << std::string(count / 16, '.');
  out.flush();
}

inline void ShowLine(std::ostream& out, const std::string& text = "") {
  out << text << '\n';
  out.flush();
}

}  // namespace pelk
