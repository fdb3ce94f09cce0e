/*
 * Writes text into the buffer's flat cell array, so text past column 80 runs on into the next row.
 */
#include "common/console.h"

namespace pelk {

void FastWrite(ScreenBuffer& screen, int column, int row, std::string_view text,
               uint8_t attr) {
  // For example, column 78 on row 3 is cell 2*80+77 = 237.
  long cell = static_cast<long>(row - 1) * ScreenBuffer::kColumns + (column - 1);
  const long end = static_cast<long>(screen.cells().size());
  for (char c : text) {
    if (cell >= end) break;
    if (cell >= 0) screen.cells()[cell] = Cell{static_cast<uint8_t>(c), attr};
    ++cell;
  }
}

}  // namespace pelk
