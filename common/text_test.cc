/*
 * Checks the number forms at their edges, and that upper-casing changes only a to z and the eight
 * listed accented letters, leaving alone the bytes just next to the ASCII letter ranges.
 */
#include "common/text.h"

#include <gtest/gtest.h>

namespace pelk {
namespace {

TEST(TextTest, NumbersAndFixedWidthForms) {
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(-1), "-1");
  EXPECT_EQ(IntToStr(-15), "-15");
  EXPECT_EQ(IntToStr(2147483647), "2147483647");
  EXPECT_EQ(ThreeDigit(0), "000");
  EXPECT_EQ(ThreeDigit(7), "007");
  EXPECT_EQ(ThreeDigit(123), "123");
  EXPECT_EQ(ThreeDigit(999), "999");
  EXPECT_EQ(TwoDigit(7), "07");
  EXPECT_EQ(TwoDigit(99), "99");
}

TEST(TextTest, UpperCaseKnowsTheNordicLettersOfCodePage437) {
  EXPECT_EQ(UpperCase(""), "");
  EXPECT_EQ(UpperCase("pt2p"), "PT2P");
  EXPECT_EQ(UpperCase("Pt2P"), "PT2P");
  EXPECT_EQ(UpperCase("\x86\x84\x94"), "\x8F\x8E\x99");
  EXPECT_EQ(UpperCase("\x81\x82\x87\xA4\x91"), "\x9A\x90\x80\xA5\x92");
  // Other accented letters and upper-case letters stay as they are.
  EXPECT_EQ(UpperCase("\x85\x83\x8B\x8F{@`~"), "\x85\x83\x8B\x8F{@`~");
  // A long run of one letter makes every byte go through the table, not only the first few.
  EXPECT_EQ(UpperCase(std::string(255, 'z')), std::string(255, 'Z'));
}

}  // namespace
}  // namespace pelk
