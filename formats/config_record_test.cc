/*
 * Checks the configuration record's encoded layout against offsets written out by hand. A fresh
 * record must match a byte image built without the record type. Named fields must land at their
 * offsets and decode back unchanged, and long texts are cut to their field. The version groups
 * must cover the record end to end, with each upgrade step writing only its own group.
 */
#include "formats/config_record.h"

#include <gtest/gtest.h>

#include "formats/coding.h"

namespace pelk {
namespace {

// Expected bytes of a fresh record, built independently of the record type
// from the layout's offsets and initial values.
std::array<uint8_t, 1898> ExpectedInitialBytes() {
  // Zero-initialised, so every offset not set below is expected to encode as 0.
  std::array<uint8_t, 1898> b{};
  // A text field is a length byte followed by its characters; nothing here checks the text against
  // the field's width.
  auto str = [&](size_t off, const std::string& s) {
    b[off] = static_cast<uint8_t>(s.size());
    for (size_t i = 0; i < s.size(); ++i) b[off + 1 + i] = static_cast<uint8_t>(s[i]);
  };
  // Low byte first: 19200 (4B00h) gives 00h at off and 4Bh at off + 1.
  auto word = [&](size_t off, unsigned v) {
    b[off] = v & 0xFF;
    b[off + 1] = v >> 8;
  };
  str(0, "0.28");
  b[70] = 1;
  str(71, "C:\\FD\\DOBBS.BAT");
  str(142, "C:\\GL\\BIMODEM.COM");
  str(297, "C:\\DOS\\");
  str(794, "C:\\B\\TP\\PELK\\HMSG\\");
  b[945] = 1;
  b[947] = 4;
  b[948] = 3;
  b[949] = 5;
  b[950] = 3;
  b[953] = 127;
  word(954, 1);
  word(956, 1);
  // 958 is the first byte of the step A group, so this word and the text at 962 are what the last
  // test expects SetGroupInitialValues to write for 'A'.
  word(958, 19200);
  str(962, "ATZ");
  b[1111] = 1;
  b[1184] = 31;
  word(1187, 0x3F8);
  word(1189, 0x2F8);
  word(1191, 0x3E8);
  word(1193, 0x2E8);
  str(1200, "C:\\GL\\HSLINK.EXE");
  str(1271, "QRTBOX.FIL");
  str(1284, "Call QRT-Box!");
  // Sixteen two-byte pairs from 1765, then 24 bytes from 1797 = 1765 + 2 * 16.
  for (int i = 0; i < 16; ++i) {
    b[1765 + 2 * i] = 10;
    b[1766 + 2 * i] = 15;
  }
  for (int i = 0; i < 24; ++i) b[1797 + i] = 255;
  word(1821, 49);
  b[1823] = 1;
  b[1824] = 1;
  // 1825 opens the step H group, which runs to the record's end at 1898.
  str(1825, "C:\\BBS\\N1\\");
  b[1896] = 60;
  b[1897] = 5;
  return b;
}

TEST(ConfigRecordTest, AFreshRecordEncodesToTheInitialValuesOfEveryGroup) {
  auto actual = ConfigRecord::Initial().Encode();
  auto expected = ExpectedInitialBytes();
  for (size_t i = 0; i < expected.size(); ++i) {
    // ASSERT stops at the first wrong byte, and the message names its offset.
    ASSERT_EQ(actual[i], expected[i]) << "offset " << i;
  }
}

TEST(ConfigRecordTest, NamedFieldsSitAtTheirOffsetsAndSurviveARoundTrip) {
  // Starting from Initial() keeps every other field at its initial value, so the final equality
  // covers those fields as well.
  ConfigRecord r = ConfigRecord::Initial();
  r.BbsName = "Northern Lights";
  r.SysopName = "SYSOP";
  r.HighConference = 0x1234;
  r.MainDir = "C:\\BBS\\";
  r.InfoDir = "C:\\BBS\\INFO\\";
  r.NodeDir = "C:\\NODES\\";
  r.NodeCount = 4;
  r.NodeNumber = 3;
  r.SplitDir = "C:\\BBS\\";
  r.SplitName = "DOOR.EXE";
  r.WordListD[8] = 0xBEEF;
  r.TextSlots[9] = "last slot";
  auto b = r.Encode();
  std::span<const uint8_t> s(b);
  EXPECT_EQ(GetString(s, 5, 30), "Northern Lights");
  EXPECT_EQ(GetU16(s, 67), 0x1234);
  EXPECT_EQ(GetString(s, 368, 70), "C:\\BBS\\");
  EXPECT_EQ(GetString(s, 652, 70), "C:\\BBS\\INFO\\");
  EXPECT_EQ(GetString(s, 1113, 70), "C:\\NODES\\");
  EXPECT_EQ(GetU16(s, 954), 4);
  EXPECT_EQ(GetU16(s, 956), 3);
  EXPECT_EQ(GetString(s, 284, 12), "DOOR.EXE");
  EXPECT_EQ(GetString(s, 439, 70), "C:\\BBS\\");
  EXPECT_EQ(GetU16(s, 935), 0xBEEF);  // WordListD entry 9 at 917 + 2 * 9
  // Slot i (from 1) is a 41-byte field at 1314 + 41 * i; element 9 is slot 10 at 1724, and its 41
  // bytes end just before 1765.
  EXPECT_EQ(GetString(s, 1314 + 41 * 10, 40), "last slot");
  EXPECT_EQ(ConfigRecord::Decode(b), r);
}

TEST(ConfigRecordTest, LongTextsAreCutToTheFieldWithZeroBytesBehind) {
  ConfigRecord r;
  r.BbsName = std::string(35, 'B');
  r.Version = "0.28";
  auto b = r.Encode();
  EXPECT_EQ(b[5], 30);
  // The 30 kept characters fill offsets 6 to 35, behind the length byte at 5.
  EXPECT_EQ(b[35], 'B');
  EXPECT_EQ(ConfigRecord::Decode(b).BbsName, std::string(30, 'B'));
}

TEST(ConfigRecordTest, VersionGroupsTileTheRecordAndEachStepSetsOnlyItsGroup) {
  size_t next = 0;
  // Each group must start where the previous one ended, beginning at 0.
  for (const auto& g : kVersionGroups) {
    EXPECT_EQ(g.first, next);
    next = g.size_after;
  }
  EXPECT_EQ(next, ConfigRecord::kSize);
  std::array<uint8_t, 1898> bytes;
  // 0xEE marks bytes the step must leave alone; 957 and 1003 are the neighbours on either side of
  // group A.
  bytes.fill(0xEE);
  const VersionGroup* a = GroupOfStep('A');
  ASSERT_NE(a, nullptr);
  SetGroupInitialValues(*a, bytes);
  EXPECT_EQ(bytes[957], 0xEE);
  EXPECT_EQ(GetU16(bytes, 958), 19200);
  EXPECT_EQ(GetString(bytes, 962, 40), "ATZ");
  EXPECT_EQ(bytes[1003], 0xEE);
  EXPECT_EQ(GroupOfStep('I'), nullptr);
  EXPECT_EQ(GroupOfStep('\0'), nullptr);
  // The step that upgrades a file is told by its size alone.
  EXPECT_EQ(UpgradeStepFrom(958), 'A');
  EXPECT_EQ(UpgradeStepFrom(1825), 'H');
  EXPECT_EQ(UpgradeStepFrom(1898), '\0');
  EXPECT_EQ(UpgradeStepFrom(0), '\0');
}

}  // namespace
}  // namespace pelk
