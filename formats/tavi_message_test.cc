/*
 * Tests TruncReal48 on worked values and on the bound where the integer part stops fitting an
 * int32. It also checks that TaviMessage's fields sit at their offsets, round-trip through Encode,
 * and agree with the quick field readers.
 */
#include "formats/tavi_message.h"

#include <gtest/gtest.h>

namespace pelk {
namespace {

TEST(TruncReal48Test, TruncatesTowardZero) {
  struct Case {
    Real48 real;
    int32_t expected;
  } cases[] = {
      {{0x8A, 0, 0, 0, 0, 0x7A}, 1000},
      {{0x8A, 0, 0, 0, 0, 0xFA}, -1000},
      {{0x91, 0, 0, 0, 0xB8, 0x08}, 70000},
      {{0x91, 0, 0, 0x60, 0x20, 0x71}, 123456},  // 123456.75
      {{0x80, 0, 0, 0, 0, 0x40}, 0},             // 0.75
      {{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0}, // the value zero
      {{0x81, 0, 0, 0, 0, 0x00}, 1},
      {{0x81, 0, 0, 0, 0, 0x80}, -1},
      {{0x9F, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, 2147483647},  // just below 2^31
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TruncReal48(c.real), c.expected) << int(c.real[0]);
  }
}

TEST(TruncReal48Test, MagnitudeOfTwoToThe31OrMoreHasNoValue) {
  EXPECT_FALSE(TruncReal48({0xA0, 0, 0, 0, 0, 0x00}).has_value());
  EXPECT_FALSE(TruncReal48({0xFF, 0, 0, 0, 0, 0x80}).has_value());
  // The exponent alone tells, whatever the other bytes.
  for (int b0 = 0; b0 < 256; ++b0) {
    Real48 r = {static_cast<uint8_t>(b0), 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(TruncReal48(r).has_value(), Real48FitsInt32(r[0])) << b0;
  }
}

TEST(TaviMessageTest, FieldsLieAtTheirOffsets) {
  std::array<uint8_t, TaviMessage::kSize> b{};
  b[0] = 0xFE; b[1] = 0xFF;  // number -2
  b[2] = 1; b[3] = 7;
  b[4] = 0xFF; b[5] = 0xFF;  // sender -1
  b[6] = 3; b[7] = 1;        // addressee 259
  // A subject of length 2, "Hi".
  b[8] = 2; b[9] = 'H'; b[10] = 'i';
  for (int i = 0; i < 6; ++i) b[39 + i] = static_cast<uint8_t>(0xA0 + i);
  b[46] = 5; b[48] = 6; b[50] = 7;
  b[52] = 0x34; b[53] = 0x12;
  for (int i = 0; i < 6; ++i) b[56 + i] = static_cast<uint8_t>(0xB0 + i);

  TaviMessage m = TaviMessage::Decode(b);
  EXPECT_EQ(m.Number, -2);
  EXPECT_EQ(m.FirstFlag, 1);
  EXPECT_EQ(m.SecondFlag, 7);
  EXPECT_EQ(m.Sender, -1);
  EXPECT_EQ(m.Addressee, 259);
  EXPECT_EQ(m.Subject, "Hi");
  EXPECT_EQ(m.DateTime, (std::array<uint8_t, 6>{0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5}));
  EXPECT_EQ(m.Link46, 5);
  EXPECT_EQ(m.Link48, 6);
  EXPECT_EQ(m.Link50, 7);
  EXPECT_EQ(m.TextLen, 0x1234);
  EXPECT_EQ(m.TextPos, (Real48{0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5}));
  // Bytes 54 and 55 belong to no field and are zero in both the input and Encode's output, so the
  // whole record matches.
  EXPECT_EQ(m.Encode(), b);
  EXPECT_EQ(TaviMessage::NumberOf(b), m.Number);
  EXPECT_EQ(TaviMessage::PartiesOf(b), (std::array<int16_t, 2>{m.Sender, m.Addressee}));
  EXPECT_EQ(TaviMessage::TextPosExponentOf(b), m.TextPos[0]);
}

}  // namespace
}  // namespace pelk
