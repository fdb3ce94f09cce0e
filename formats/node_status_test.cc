/*
 * Checks the byte layout of node status records and that Encode cuts the text at 44 characters.
 */
#include "formats/node_status.h"

#include <gtest/gtest.h>

namespace pelk {
namespace {

TEST(NodeStatusRecordTest, InitialRecordIsZerosAndADash) {
  auto bytes = NodeStatusRecord::Initial().Encode();
  std::array<uint8_t, 49> expected{};
  // Byte 4 is the text's length, 1, followed by the dash.
  expected[4] = 1;
  expected[5] = '-';
  EXPECT_EQ(bytes, expected);
}

TEST(NodeStatusRecordTest, RoundTripAndTextCutAtFortyFour) {
  NodeStatusRecord r;
  r.ValueA = 7;
  r.ValueB = 0xBEEF;
  r.ValueC = 9;
  r.Text = std::string(50, 'x');
  auto bytes = r.Encode();
  // ValueB 0xBEEF is stored low byte first.
  EXPECT_EQ(bytes[1], 0xEF);
  EXPECT_EQ(bytes[2], 0xBE);
  EXPECT_EQ(bytes[3], 9);
  EXPECT_EQ(bytes[4], 44);
  NodeStatusRecord back = NodeStatusRecord::Decode(bytes);
  // Decode can give back only the first 44 characters, so the expected record is cut the same way.
  r.Text.resize(44);
  EXPECT_EQ(back, r);
}

}  // namespace
}  // namespace pelk
