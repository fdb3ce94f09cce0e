/*
 * Checks how IsLoneEscape classifies what follows an Escape and how many units it consumes.
 */
#include "common/escape_sequence.h"

#include <gtest/gtest.h>

#include <vector>

namespace pelk {
namespace {

constexpr uint32_t kKeyUp = 0403;  // a key the description knows

// What follows an Escape, and how many of those units belong to it.
TEST(IsLoneEscape, OnlyAnEscapeWithNothingAfterItIsTheKey) {
  // taken is how many units IsLoneEscape read; any units after those are left unread.
  struct Case {
    const char* what;
    std::vector<TerminalInput> after;
    bool lone;
    size_t taken;
  } cases[] = {
      {"nothing follows", {}, true, 0},
      {"control sequence",
       {{false, '['}, {false, '1'}, {false, ';'}, {false, '5'}, {false, 'A'}},
       false,
       5},
      {"control sequence, then a key",
       {{false, '['}, {false, '9'}, {false, '~'}, {false, ' '}},
       false,
       3},
      {"control sequence cut short", {{false, '['}, {false, '2'}}, false, 2},
      {"single shift", {{false, 'O'}, {false, 'P'}, {false, 'x'}}, false, 2},
      {"Alt and a letter", {{false, 'x'}, {false, 'y'}}, false, 1},
      {"Escape twice", {{false, 27}}, false, 1},
      {"Alt and a known key", {{true, kKeyUp}, {false, 'x'}}, false, 1},
  };
  for (const auto& c : cases) {
    size_t next = 0;
    // For example, "[9~ ": '[' opens the sequence, '9' is a parameter and '~' is final, so 3 units
    // are taken and the space is left.
    bool lone = IsLoneEscape([&]() -> std::optional<TerminalInput> {
      // Running out of units stands for the short wait passing with nothing more.
      if (next == c.after.size()) return std::nullopt;
      return c.after[next++];
    });
    EXPECT_EQ(lone, c.lone) << c.what;
    EXPECT_EQ(next, c.taken) << c.what;
  }
}

}  // namespace
}  // namespace pelk
