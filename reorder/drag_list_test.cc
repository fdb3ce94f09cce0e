/*
 * Tests the drag-list editor in two ways. RunDragList runs on a scripted console that keeps a copy
 * of each presented screen, and DragList is also driven directly through Press, which uses the
 * same zero-prefix key encoding that RunDragList reads. RowText and RowAttr read back one row's
 * characters or check one attribute across a column range, so the assertions can name the cursor
 * bar, padding and untouched cells. The cases cover the first screen, ignored keys, a script that
 * ends without Escape, cursor and drag limits at both ends, scrolling, redraw over longer text,
 * and the untouched tail of NewPosition.
 */
#include "reorder/drag_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "tests/support/scripted_console.h"

namespace pelk {
namespace {

using testing::Keys;
using testing::kDown;
using testing::kEsc;
using testing::kSpace;
using testing::kUp;
using testing::ScriptedConsole;

// This must equal the 79 characters written on row 25, including the trailing spaces.
const std::string kHelp =
    "Space to toggle dragging, cursor up/down to move and ESC to exit.              ";

// Items are named by their index, so a row's text shows which item stands at that position.
std::vector<std::string> Names(int count) {
  std::vector<std::string> items;
  for (int i = 0; i < count; ++i) items.push_back("Name" + std::to_string(i));
  return items;
}

// Keeps a copy of the screen at every Present, as the sysop saw it.
class RecordingConsole : public ScriptedConsole {
 public:
  using ScriptedConsole::ScriptedConsole;
  void Present() override {
    ScriptedConsole::Present();
    // The copy is taken after the base Present, so each entry is the screen that was drawn before
    // the next key was read.
    shown.push_back(screen());
  }
  std::vector<ScreenBuffer> shown;
};

// Columns are counted from 1, and both ends are included; by default the whole 80-column row is
// read.
std::string RowText(const ScreenBuffer& s, int row, int from = 1, int to = 80) {
  std::string text;
  for (int c = from; c <= to; ++c) text += static_cast<char>(s.at(c, row).ch);
  return text;
}

// Every cell of columns from..to of `row` has `attr`.
bool RowAttr(const ScreenBuffer& s, int row, int from, int to, uint8_t attr) {
  for (int c = from; c <= to; ++c) {
    if (s.at(c, row).attr != attr) return false;
  }
  return true;
}

// Feeds keys as RunDragList would, stopping at the first Escape.
void Press(DragList& list, const std::vector<uint8_t>& keys) {
  // Escape sets finished and ends the loop, so any keys after it are never fed, as in RunDragList.
  // A zero byte consumes the following byte as its scan code.
  for (size_t i = 0; i < keys.size() && !list.finished(); ++i) {
    if (keys[i] == 0) {
      list.PressExtendedKey(keys[++i]);
    } else {
      list.PressKey(keys[i]);
    }
  }
}

// For example, Repeat(kDown, 3) gives the bytes of kDown three times in a row.
std::vector<uint8_t> Repeat(const std::vector<uint8_t>& key, int times) {
  std::vector<uint8_t> keys;
  for (int i = 0; i < times; ++i) keys.insert(keys.end(), key.begin(), key.end());
  return keys;
}

TEST(RunDragListTest, EscapeFirstGivesIdentityAndDrawsTheFirstScreen) {
  std::vector<std::string> items = Names(24);
  RecordingConsole console(Keys({{kEsc}}));
  // With 24 items and capacity 1000, Escape alone returns 1000 entries, each equal to its index.
  std::vector<uint16_t> result = RunDragList(items, 5, 20, 1000, console);

  ASSERT_EQ(result.size(), 1000u);
  for (size_t j = 0; j < result.size(); ++j) ASSERT_EQ(result[j], j);
  // There is exactly one Present, because the loop draws once, reads Escape and stops.
  ASSERT_EQ(console.shown.size(), 1u);
  const ScreenBuffer& s = console.shown[0];
  // Help line: 79 cells of white on blue, column 80 left as it was.
  EXPECT_EQ(RowText(s, 25, 1, 79), kHelp);
  EXPECT_TRUE(RowAttr(s, 25, 1, 79, 31));
  // Cell{} is the untouched default, so the help write ends at column 79.
  EXPECT_EQ(s.at(80, 25), Cell{});
  // Rows at column 5, 21 characters: space, name, padding; cursor bar on row 1.
  EXPECT_EQ(RowText(s, 1), "     Name0" + std::string(70, ' '));
  // The cursor bar spans column 5 plus the 20-cell width, which is columns 5 to 25.
  EXPECT_TRUE(RowAttr(s, 1, 5, 25, 31));
  EXPECT_TRUE(RowAttr(s, 1, 1, 4, 7));
  EXPECT_TRUE(RowAttr(s, 1, 26, 80, 7));
  // Row 24 shows item 23, the last of 24 items, so all of them fit with the top position at 0.
  EXPECT_EQ(RowText(s, 24, 1, 25), "     Name23" + std::string(14, ' '));
  EXPECT_TRUE(RowAttr(s, 24, 1, 80, 7));
  // The video mode reset leaves an empty screen.
  EXPECT_EQ(console.resets(), 1);
  EXPECT_EQ(console.screen().cells(), ScreenBuffer().cells());
}

TEST(RunDragListTest, RedrawsAfterEveryKeyAndIgnoresUnknownKeys) {
  std::vector<std::string> items = Names(30);
  // Ctrl-C, Enter, a letter, Home, End, PgUp, PgDn, left, right, F1.
  RecordingConsole console(Keys({{3}, {13}, {'a'}, {0, 71}, {0, 79}, {0, 73}, {0, 81},
                                 {0, 75}, {0, 77}, {0, 59}, {kEsc}}));
  // Ten ignored keys plus Escape give 11 reads and so 11 presents. All of them equal the first,
  // and the order is the identity.
  std::vector<uint16_t> result = RunDragList(items, 1, 79, 401, console);
  for (size_t j = 0; j < result.size(); ++j) ASSERT_EQ(result[j], j);
  ASSERT_EQ(console.shown.size(), 11u);
  for (const ScreenBuffer& s : console.shown) {
    EXPECT_EQ(s.cells(), console.shown[0].cells());
  }
}

TEST(RunDragListTest, TerminalLostEndsTheEditorWithoutAResult) {
  std::vector<std::string> items = Names(5);
  // The script ends without Escape, and the test expects ProgramExit to pass out of RunDragList
  // instead of a result.
  ScriptedConsole console(Keys({kDown, {kSpace}}));
  EXPECT_THROW(RunDragList(items, 1, 79, 401, console), ProgramExit);
}

struct LimitCase {
  const char* name;
  int items;
  std::vector<uint8_t> keys;
  // order holds the expected NewPosition values starting at item 0, while top and cursor_row give
  // the window state after the keys.
  std::vector<uint16_t> order;  // NewPosition of the first items
  int top;
  int cursor_row;
};

TEST(DragListTest, CursorAndDraggingLimits) {
  const std::vector<uint8_t> space = {kSpace};
  // Two traced cases. In "down on last, normal", 23 downs bring the cursor to row 23 and 6 more
  // scroll the top to 29 - 23 = 6; the rest do nothing. In the scrolled-window case, 25 downs give
  // top 2 and row 23, and 23 ups bring the cursor to row 0, which is position 2. Dragging up then
  // swaps items 1 and 2 and scrolls the top to 1.
  const LimitCase cases[] = {
      {"up on first, normal", 30, Keys({kUp, kUp}), {0, 1, 2}, 0, 0},
      {"up on first, dragging", 30, Keys({space, kUp}), {0, 1, 2}, 0, 0},
      {"down on last, normal", 30, Repeat(kDown, 35), {0, 1, 2}, 6, 23},
      {"down on last, dragging", 30, Keys({Repeat(kDown, 29), space, kDown, kDown}),
       {0, 1, 2}, 6, 23},
      {"down on last of 5, dragging", 5, Keys({Repeat(kDown, 4), space, kDown}),
       {0, 1, 2, 3, 4}, 0, 4},
      {"drag up swaps with the item above", 5, Keys({kDown, kDown, space, kUp}),
       {0, 2, 1, 3, 4}, 0, 1},
      {"space twice changes nothing", 5, Keys({kDown, space, space}), {0, 1, 2, 3, 4}, 0, 1},
      {"drag at top of scrolled window scrolls up", 30,
       Keys({Repeat(kDown, 25), Repeat(kUp, 23), space, kUp}), {0, 2, 1, 3}, 1, 0},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> items = Names(c.items);
    // Column 1 with width 79 makes each item row fill all 80 columns.
    DragList list(items, 1, 79, 401);
    Press(list, c.keys);
    for (size_t j = 0; j < c.order.size(); ++j) EXPECT_EQ(list.NewPosition()[j], c.order[j]);
    EXPECT_EQ(list.top_position(), c.top);
    EXPECT_EQ(list.cursor_row(), c.cursor_row);
  }
}

TEST(DragListTest, ThirtyItemsScrollOneRowAtATime) {
  std::vector<std::string> items = Names(30);
  DragList list(items, 1, 79, 401);
  ScreenBuffer s;
  // After 23 downs the cursor is on row 23 with no scroll yet. The next down scrolls to top 1, and
  // 5 more reach top 6, the last window for 30 items.
  Press(list, Repeat(kDown, 23));
  list.DrawList(s);
  EXPECT_EQ(list.top_position(), 0);
  EXPECT_EQ(RowText(s, 24, 1, 8), " Name23 ");
  EXPECT_TRUE(RowAttr(s, 24, 1, 80, 31));

  Press(list, kDown);
  list.DrawList(s);
  EXPECT_EQ(RowText(s, 1, 1, 7), " Name1 ");
  EXPECT_EQ(RowText(s, 24, 1, 8), " Name24 ");
  EXPECT_TRUE(RowAttr(s, 24, 1, 80, 31));
  // The row the cursor left after the scroll returns to the normal attribute.
  EXPECT_TRUE(RowAttr(s, 23, 1, 80, 7));

  Press(list, Repeat(kDown, 5));
  list.DrawList(s);
  EXPECT_EQ(RowText(s, 1, 1, 7), " Name6 ");
  EXPECT_EQ(RowText(s, 24, 1, 8), " Name29 ");
}

TEST(DragListTest, DraggingFirstItemDownThreePlaces) {
  std::vector<std::string> items = Names(24);
  DragList list(items, 5, 20, 1000);
  // Each down swaps item 0 with the next item, taking it from position 0 to 3, while items 1 to 3
  // each move up one; item 4 keeps position 4.
  Press(list, Keys({{kSpace}, kDown, kDown, kDown}));
  std::vector<uint16_t> expected = {3, 0, 1, 2, 4};
  for (size_t j = 0; j < expected.size(); ++j) EXPECT_EQ(list.NewPosition()[j], expected[j]);
  ScreenBuffer s;
  list.DrawList(s);
  EXPECT_EQ(RowText(s, 1, 5, 11), " Name1 ");
  EXPECT_EQ(RowText(s, 4, 5, 11), " Name0 ");
  // The cursor row holds the dragged item and uses kDraggingAttr, while the row above it is
  // normal.
  EXPECT_TRUE(RowAttr(s, 4, 5, 25, 78));
  EXPECT_TRUE(RowAttr(s, 3, 5, 25, 7));
}

TEST(DragListTest, DraggingAcrossTheBottomRowScrolls) {
  std::vector<std::string> items = Names(30);
  DragList list(items, 1, 79, 401);
  Press(list, Keys({Repeat(kDown, 22), {kSpace}, kDown, kDown, kDown}));
  // Item 22 went from position 22 to 25; items 23 to 25 moved up one.
  EXPECT_EQ(list.NewPosition()[22], 25);
  EXPECT_EQ(list.NewPosition()[23], 22);
  EXPECT_EQ(list.NewPosition()[25], 24);
  // Trace: the first drag step takes the cursor from row 22 to row 23, and the next two scroll the
  // window to top 2. So position 25 (item 22) is on row 24 and position 24 (item 25) is just above
  // it.
  EXPECT_EQ(list.top_position(), 2);
  ScreenBuffer s;
  list.DrawList(s);
  EXPECT_EQ(RowText(s, 24, 1, 8), " Name22 ");
  EXPECT_TRUE(RowAttr(s, 24, 1, 80, 78));
  EXPECT_EQ(RowText(s, 23, 1, 8), " Name25 ");
}

TEST(DragListTest, FiveItemsLeaveTheOtherRowsBlank) {
  std::vector<std::string> items = Names(5);
  DragList list(items, 1, 79, 401);
  ScreenBuffer s;
  // DrawFrame blanks rows 6 to 24, which DrawList never writes when there are only five items.
  list.DrawFrame(s);
  // With five items the cursor stops at row 4 no matter how many downs follow.
  Press(list, Repeat(kDown, 10));
  list.DrawList(s);
  EXPECT_EQ(list.top_position(), 0);
  EXPECT_EQ(list.cursor_row(), 4);
  EXPECT_EQ(RowText(s, 5, 1, 7), " Name4 ");
  EXPECT_TRUE(RowAttr(s, 5, 1, 80, 31));
  for (int row = 6; row <= 24; ++row) {
    EXPECT_EQ(RowText(s, row), std::string(80, ' ')) << row;
    EXPECT_TRUE(RowAttr(s, row, 1, 80, 7)) << row;
  }
}

TEST(DragListTest, ShortLineOverwritesALongerOne) {
  std::vector<std::string> items = {std::string(78, 'L'), "0123456789"};
  DragList list(items, 1, 79, 401);
  ScreenBuffer s;
  list.DrawList(s);
  EXPECT_EQ(RowText(s, 1), " " + std::string(78, 'L') + " ");
  // Dragging the long item down puts the short name on row 1, and its padding must cover all 78
  // earlier letters.
  Press(list, Keys({{kSpace}, kDown}));
  list.DrawList(s);
  EXPECT_EQ(RowText(s, 1), " 0123456789" + std::string(69, ' '));
  EXPECT_EQ(RowText(s, 2), " " + std::string(78, 'L') + " ");
}

TEST(DragListTest, EntriesBeyondTheItemsKeepTheirIndex) {
  std::vector<std::string> items = Names(3);
  DragList list(items, 1, 79, 401);
  // Dragging item 0 to the end of three items gives {2, 0, 1}, and entries 3 to 400 keep their own
  // index.
  Press(list, Keys({{kSpace}, kDown, kDown}));
  ASSERT_EQ(list.NewPosition().size(), 401u);
  EXPECT_EQ(list.NewPosition()[0], 2);
  EXPECT_EQ(list.NewPosition()[1], 0);
  EXPECT_EQ(list.NewPosition()[2], 1);
  for (size_t j = 3; j < 401; ++j) ASSERT_EQ(list.NewPosition()[j], j);
}

}  // namespace
}  // namespace pelk
