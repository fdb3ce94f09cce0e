#include "formats/tavi_user.h"

#include <gtest/gtest.h>

namespace pelk {
namespace {

TaviUserRecord Sample(const std::string& name, const std::string& text, uint16_t word,
                      int16_t pointer) {
  TaviUserRecord t;
  t.Name = name;
  t.Text31 = text;
  t.Text62 = text + text;
  t.Text93 = text.substr(0, 8);
  t.Text125 = text.substr(0, 16);
  t.Text142 = text;
  t.Word114 = word;
  t.Long270 = word * 7u;
  t.Conferences[3] = {pointer, 0x21};
  return t;
}

// A record decoded into one that held a longer record before has every
// field of its own and nothing left over.
TEST(TaviUserRecordTest, DecodingIntoAUsedRecordMatchesAFreshDecode) {
  auto first = Sample("A RATHER LONG NAME OF 30 CHARS", "some text that fills its room", 500, -2).Encode();
  auto second = Sample("BO", "x", 7, 12).Encode();
  TaviUserRecord reused = TaviUserRecord::Decode(first);
  TaviUserRecord::Decode(second, reused);
  EXPECT_EQ(reused.Name, "BO");
  EXPECT_EQ(reused.Text62, "xx");
  EXPECT_EQ(reused.Conferences[3].Pointer, 12);
  EXPECT_EQ(reused.Encode(), TaviUserRecord::Decode(second).Encode());
  EXPECT_EQ(reused.Encode(), second);
}

}  // namespace
}  // namespace pelk
