// The console of the interactive list editor: keys as the editor reads them
// (an extended key as 0 followed by its PC scan code: 72 cursor up, 80
// cursor down; Escape 27, Space 32, Ctrl-C 3) and an 80x25 screen of cells,
// each a code page 437 character and a colour attribute. FastWrite draws
// into the buffer; Present() shows it. The terminal backend and a scripted
// console for tests implement this interface.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace pelk {

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 7;
  friend bool operator==(const Cell&, const Cell&) = default;
};

class ScreenBuffer {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  // Column and row count from 1.
  Cell& at(int column, int row) { return cells_[(row - 1) * kColumns + (column - 1)]; }
  const Cell& at(int column, int row) const {
    return cells_[(row - 1) * kColumns + (column - 1)];
  }
  std::array<Cell, kColumns * kRows>& cells() { return cells_; }
  const std::array<Cell, kColumns * kRows>& cells() const { return cells_; }
  // Every cell a space with attribute 7 (video mode 3 after a reset).
  void Clear() { cells_.fill(Cell{}); }

 private:
  std::array<Cell, kColumns * kRows> cells_{};
};

// Writes `text` with `attr` into consecutive cells from (column, row): no
// clipping at column 80 (the text runs on into the next row) and nothing
// past the screen's last cell.
void FastWrite(ScreenBuffer& screen, int column, int row, std::string_view text,
               uint8_t attr);

class Console {
 public:
  virtual ~Console() = default;
  // The next key; waits without burning the processor. When the terminal
  // goes away the console ends the program (ProgramExit) with a message.
  virtual uint8_t ReadKey() = 0;
  virtual ScreenBuffer& screen() = 0;
  // Shows the screen buffer.
  virtual void Present() = 0;
  // Video mode reset: an empty 80x25 screen.
  virtual void ResetVideoMode() = 0;
};

// Opens the list editor's console, or writes one line and throws
// ProgramExit when no usable terminal is there. The console holds the
// terminal while it lives.
using ConsoleOpener = std::function<std::unique_ptr<Console>()>;

}  // namespace pelk
