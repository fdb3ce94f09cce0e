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

inline void ShowLine(std::ostream& out, const std::string& text = "") {
  out << text << '\n';
  out.flush();
}

}  // namespace pelk
