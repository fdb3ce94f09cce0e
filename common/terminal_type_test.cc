#include <gtest/gtest.h>

#include "common/terminal_console.h"

namespace pelk {
namespace {

// Types from the terminal descriptions every system has.
TEST(DescribeTerminal, TheEditorNeedsCursorAddressingAndCursorKeys) {
  EXPECT_EQ(DescribeTerminal("xterm", -1), TerminalFit::kUsable);
  EXPECT_EQ(DescribeTerminal("vt100", -1), TerminalFit::kUsable);
  EXPECT_EQ(DescribeTerminal("dumb", -1), TerminalFit::kCannotDrive);
  EXPECT_EQ(DescribeTerminal("no-such-terminal-type", -1), TerminalFit::kUnknown);
}

}  // namespace
}  // namespace pelk
