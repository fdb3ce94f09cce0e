// The drag-list editor: a full-screen list of 24 rows on which the sysop
// moves a cursor bar and, in dragging mode (Space), carries the item under
// it along. Escape ends it. The result is NewPosition: for every old item
// number j (0 to capacity - 1) the position at which item j now stands;
// entries beyond the last item keep their own index. DragList holds the
// editor's state and draws it into a screen buffer; RunDragList runs it on
// a console until Escape.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/console.h"

namespace pelk {

class DragList {
 public:
  static constexpr int kListRows = 24;
  static constexpr uint8_t kNormalAttr = 7, kCursorAttr = 31, kDraggingAttr = 78;

  // `column`: screen column where a row begins (from 1); `width`: the item
  // field's width; `capacity`: size of NewPosition (at least items.size()).
  DragList(const std::vector<std::string>& items, int column, int width,
           size_t capacity);

  // Blank list rows and the help line on row 25.
  void DrawFrame(ScreenBuffer& screen) const;
  // The list rows of the current window; rows past the last item untouched.
  void DrawList(ScreenBuffer& screen) const;

  // An ordinary key (character code other than 0): Space toggles dragging,
  // Escape ends the editor, everything else is ignored.
  void PressKey(uint8_t key);
  // An extended key, given by its scan code: 72 up, 80 down, others ignored.
  void PressExtendedKey(uint8_t scan_code);

  bool finished() const { return finished_; }
  bool dragging() const { return dragging_; }
  int top_position() const { return top_position_; }
  int cursor_row() const { return cursor_row_; }
  const std::vector<uint16_t>& NewPosition() const { return new_position_; }

 private:
  int ItemAt(int position) const;
  int CursorPosition() const { return top_position_ + cursor_row_; }
  void SwapPositions(int upper);
  void MoveUp();
  void MoveDown();

  const std::vector<std::string>& items_;
  int column_;
  int width_;
  int last_item_;
  std::vector<uint16_t> new_position_;
  int top_position_ = 0;
  int cursor_row_ = 0;
  bool dragging_ = false;
  bool finished_ = false;
};

// The order that moves nothing: entry k is k, for `count` entries.
std::vector<uint16_t> IdentityOrder(size_t count);

// Runs the editor on `console` until Escape: draws after every key, then
// resets the video mode (an empty screen) and returns NewPosition.
std::vector<uint16_t> RunDragList(const std::vector<std::string>& items, int column,
                                  int width, size_t capacity, Console& console);

}  // namespace pelk
