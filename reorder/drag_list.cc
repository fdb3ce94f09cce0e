/*
 * Implements the drag-list editor. A window of kListRows positions starts at top_position_, with
 * the cursor on cursor_row_ inside it. In dragging mode each cursor move first swaps the item
 * under the cursor with its neighbour by adjusting new_position_, which maps each item number to
 * its screen position. Drawing inverts that map for each visible position. RunDragList draws the
 * frame once, then repeats DrawList, Present and a key read until Escape sets finished_.
 */
#include "reorder/drag_list.h"

#include <algorithm>
#include <numeric>

namespace pelk {
namespace {

// kScanUp and kScanDown are scan codes, which RunDragList reads as the byte after a zero key byte.
constexpr uint8_t kSpaceKey = 32, kEscapeKey = 27;
constexpr uint8_t kScanUp = 72, kScanDown = 80;

// The help text is 79 characters including its trailing spaces, so the write on row 25 leaves
// column 80 as it was.
const char kHelpLine[] =
    "Space to toggle dragging, cursor up/down to move and ESC to exit."
    "              ";

}  // namespace

std::vector<uint16_t> IdentityOrder(size_t count) {
  std::vector<uint16_t> order(count);
  std::iota(order.begin(), order.end(), 0);
  return order;
}

// last_item_ is -1 for an empty list, and MoveUp and MoveDown return on that at once.
// new_position_ is never shorter than the item list, even if capacity is smaller. items_ is held
// by reference, so the caller's vector must outlive the editor.
DragList::DragList(const std::vector<std::string>& items, int column, int width,
                   size_t capacity)
    : items_(items),
      column_(column),
      width_(width),
      last_item_(static_cast<int>(items.size()) - 1),
      new_position_(IdentityOrder(std::max(capacity, items.size()))) {}

void DragList::DrawFrame(ScreenBuffer& screen) const {
  const std::string blank(ScreenBuffer::kColumns, ' ');
  // All 80 columns of each list row are blanked, so DrawList only has to write its field.
  for (int row = 1; row <= kListRows; ++row) FastWrite(screen, 1, row, blank, kNormalAttr);
  FastWrite(screen, 1, 25, kHelpLine, kCursorAttr);
}

void DragList::DrawList(ScreenBuffer& screen) const {
  for (int r = 0; r < kListRows; ++r) {
    const int position = top_position_ + r;
    if (position > last_item_) break;
    std::string text = " " + items_[ItemAt(position)];
    // The text is padded or cut to width_ + 1 cells, so a short name fully overwrites a longer one
    // drawn earlier. For example, column 5 and width 20 cover columns 5 to 25.
    text.resize(static_cast<size_t>(width_) + 1, ' ');
    uint8_t attr = kNormalAttr;
    if (r == cursor_row_) attr = dragging_ ? kDraggingAttr : kCursorAttr;
    FastWrite(screen, column_, r + 1, text, attr);
  }
}

void DragList::PressKey(uint8_t key) {
  if (key == kSpaceKey) dragging_ = !dragging_;
  if (key == kEscapeKey) finished_ = true;
}

void DragList::PressExtendedKey(uint8_t scan_code) {
  if (scan_code == kScanUp) MoveUp();
  if (scan_code == kScanDown) MoveDown();
}

// The first last_item_ + 1 entries are a permutation of 0..last_item_, so exactly one j matches.
int DragList::ItemAt(int position) const {
  for (int j = 0; j <= last_item_; ++j) {
    if (new_position_[j] == position) return j;
  }
  return 0;  // unreachable: positions 0 to last_item_ are all taken
}

// The items at positions `upper` and `upper` + 1 change places.
void DragList::SwapPositions(int upper) {
  // Both lookups must happen before either entry changes; otherwise the second lookup would find
  // item a again.
  const int a = ItemAt(upper);
  const int b = ItemAt(upper + 1);
  ++new_position_[a];
  --new_position_[b];
}

void DragList::MoveUp() {
  if (last_item_ < 0) return;
  // The swap comes before the cursor moves, so the dragged item stays under the cursor. At
  // position 0 nothing is swapped and nothing moves.
  if (dragging_ && CursorPosition() > 0) SwapPositions(CursorPosition() - 1);
  if (cursor_row_ > 0) {
    --cursor_row_;
  } else if (top_position_ > 0) {
    --top_position_;
  }
}

void DragList::MoveDown() {
  if (last_item_ < 0) return;
  if (dragging_ && CursorPosition() < last_item_) SwapPositions(CursorPosition());
  // When every item fits, the cursor stops at last_item_. Otherwise it goes down to row 23, then
  // the window scrolls until its bottom row shows last_item_. With 30 items, top_position_ stops
  // at 29 - 23 = 6.
  if (last_item_ < kListRows) {
    if (cursor_row_ < last_item_) ++cursor_row_;
  } else if (cursor_row_ < kListRows - 1) {
    ++cursor_row_;
  } else if (top_position_ < last_item_ - (kListRows - 1)) {
    ++top_position_;
  }
}

std::vector<uint16_t> RunDragList(const std::vector<std::string>& items, int column,
                                  int width, size_t capacity, Console& console) {
  DragList list(items, column, width, capacity);
  list.DrawFrame(console.screen());
  while (!list.finished()) {
    list.DrawList(console.screen());
    console.Present();
    const uint8_t key = console.ReadKey();
    // A zero byte announces an extended key; its scan code is the next byte read.
    if (key == 0) {
      list.PressExtendedKey(console.ReadKey());
    } else {
      list.PressKey(key);
    }
  }
  console.ResetVideoMode();
  return list.NewPosition();
}

}  // namespace pelk
