/*
 * Checks TaviConfig against hand-built records. Each field is placed at its offset, Decode must
 * read it back, and Encode of the decoded config must reproduce the record byte for byte. A second
 * test shows that ConferenceNameHeads keeps the stored bytes even when the length byte claims more
 * than the entry's room.
 */
#include "formats/tavi_config.h"

#include <gtest/gtest.h>

#include <vector>

namespace pelk {
namespace {

// Writes a length-prefixed string the way the config stores it; nothing checks bounds, so s must
// fit its place in the record.
void PutText(std::vector<uint8_t>& b, size_t off, const std::string& s) {
  b[off] = static_cast<uint8_t>(s.size());
  for (size_t i = 0; i < s.size(); ++i) b[off + 1 + i] = static_cast<uint8_t>(s[i]);
}

TEST(TaviConfigTest, FieldsLieAtTheirOffsets) {
  std::vector<uint8_t> b(TaviConfig::kSize, 0);
  PutText(b, 6, "Board");
  PutText(b, 37, "sysop");
  b[327] = 75; b[328] = 0;
  b[329] = 157; b[330] = 0;
  b[331] = 0x34; b[332] = 0x12;
  b[333] = 255;
  PutText(b, 339, "C:\\TAVI\\");
  PutText(b, 400, "C:\\TAVI\\INFO\\");
  PutText(b, 461, "path c");
  PutText(b, 585, "C:\\BBS\\DOOR.EXE");
  PutText(b, 646, "path d");
  PutText(b, 970, "path a");
  PutText(b, 1094, "path b");
  PutText(b, 1225, "General");
  // Entry 75, the last conference, starts 31 * 75 bytes into the names.
  PutText(b, 1225 + 31 * 75, "Last conference");
  b[3581 + 75] = 0xC3;
  b[3733 + 2 * 75] = 0x02; b[3733 + 2 * 75 + 1] = 0x01;
  PutText(b, 3885, "Area zero");
  PutText(b, 3885 + 31 * 157, "Area 157");
  b[8812] = 0xEE;  // beyond every field

  TaviConfig t = TaviConfig::Decode(b);
  EXPECT_EQ(t.BbsName, "Board");
  EXPECT_EQ(t.SysopName, "sysop");
  EXPECT_EQ(t.HighConference, 75);
  EXPECT_EQ(t.HighFileArea, 157);
  EXPECT_EQ(t.Word331, 0x1234);
  EXPECT_EQ(t.Flag333, 255);
  EXPECT_EQ(t.MainDir, "C:\\TAVI\\");
  EXPECT_EQ(t.InfoDir, "C:\\TAVI\\INFO\\");
  EXPECT_EQ(t.PathC, "path c");
  EXPECT_EQ(t.SplitPath, "C:\\BBS\\DOOR.EXE");
  EXPECT_EQ(t.PathD, "path d");
  EXPECT_EQ(t.PathA, "path a");
  EXPECT_EQ(t.PathB, "path b");
  EXPECT_EQ(t.ConferenceNames[0], "General");
  EXPECT_EQ(t.ConferenceNames[75], "Last conference");
  // "Last conference" has 15 characters, so the head's length byte is 15 and its byte 15 holds the
  // last character.
  EXPECT_EQ(t.ConferenceNameHeads[75][0], 15);
  EXPECT_EQ(t.ConferenceNameHeads[75][15], 'e');  // the last character
  EXPECT_EQ(t.ConferenceFlags[75], 0xC3);
  EXPECT_EQ(t.ConferenceWords[75], 0x0102);
  EXPECT_EQ(t.FileAreaNames[0], "Area zero");
  EXPECT_EQ(t.FileAreaNames[157], "Area 157");

  // Encode starts from zeros and writes nothing at byte 8812, so the marker must be cleared before
  // the comparison.
  b[8812] = 0;
  auto encoded = t.Encode();
  // Equality also shows that the test wrote no byte outside the fields Encode writes.
  EXPECT_EQ(std::vector<uint8_t>(encoded.begin(), encoded.end()), b);
}

TEST(TaviConfigTest, NameHeadKeepsAnOverlongLengthByteAndStrayBytes) {
  std::vector<uint8_t> b(TaviConfig::kSize, 0);
  b[1225 + 31 * 3] = 200;  // a length byte beyond the entry's room
  // Fills all 30 character bytes of conference 3's entry with letters.
  for (size_t i = 1; i < 31; ++i) b[1225 + 31 * 3 + i] = static_cast<uint8_t>('a' + i % 26);
  TaviConfig t = TaviConfig::Decode(b);
  // The name is capped at the entry's 30 characters, although the length byte says 200.
  EXPECT_EQ(t.ConferenceNames[3].size(), 30u);
  EXPECT_EQ(t.ConferenceNameHeads[3][0], 200);
  EXPECT_TRUE(std::equal(t.ConferenceNameHeads[3].begin(), t.ConferenceNameHeads[3].end(),
                         b.begin() + 1225 + 31 * 3));
}

}  // namespace
}  // namespace pelk
