// Edge cases of the conversion's phases, one table per rule.
#include <gtest/gtest.h>

#include "convert/config_conversion.h"
#include "convert/file_directory_conversion.h"
#include "convert/message_conversion.h"
#include "convert/pointer_conversion.h"
#include "convert/split_path.h"
#include "convert/user_conversion.h"
#include "platform/dos_error.h"

namespace pelk {
namespace {

// The cases cover a drive with no backslash, which stays in the directory part, and a trailing
// backslash, which leaves the name empty.
TEST(SplitDosPathTest, DriveFoldersAndName) {
  struct Case {
    const char* path;
    const char* dir;
    const char* name;
  } cases[] = {
      {"C:\\BBS\\DOOR.EXE", "C:\\BBS\\", "DOOR.EXE"},
      {"DOOR.EXE", "", "DOOR.EXE"},
      {"C:DOOR.EXE", "C:", "DOOR.EXE"},
      {"C:\\BBS\\", "C:\\BBS\\", ""},
      {"C:\\A\\B\\LONGERTHANTWELVE.EXE", "C:\\A\\B\\", "LONGERTHANTW"},
      {"\\ROOT\\X", "\\ROOT\\", "X"},
  };
  for (const Case& c : cases) {
    // Uses the form that returns a struct, with a directory limit of 70 where the conversion
    // passes 60.
    SplitPath s = SplitDosPath(c.path, 70, 12);
    EXPECT_EQ(s.dir, c.dir) << c.path;
    EXPECT_EQ(s.name, c.name) << c.path;
  }
}

TEST(ConvertConfigTest, OptionIAndSysopName) {
  TaviConfig tavi;
  // A Flag333 of 0 gives option 0; any nonzero value, 1 or 255, gives 2.
  for (auto [flag, option] : {std::pair<uint8_t, uint8_t>{0, 0}, {1, 2}, {255, 2}}) {
    tavi.Flag333 = flag;
    EXPECT_EQ(ConvertConfig(tavi).OptionI, option);
  }
  // ASCII letters and the non-ASCII letters \x86, \x84 and \x94 are upper-cased as the expected
  // string lists; \x85 is left as it is.
  tavi.SysopName = "p\x86\x84\x94 \x85";
  EXPECT_EQ(ConvertConfig(tavi).SysopName, "P\x8F\x8E\x99 \x85");
}

TaviUsers ThreeUsers() {
  TaviUsers users;
  // TAVI user 1 was not taken over, and TAVI user 2 became PELK user 1.
  users.UserNumberMap = {0, kNoUser, 1};
  users.MessageNames = {"Anna", "Gone", "Bo"};
  return users;
}

TaviMessage Numbered(int16_t number, int16_t sender = 0) {
  TaviMessage m;
  m.Number = number;
  m.Sender = sender;
  // Every message goes to "ALL".
  m.Addressee = -1;
  m.Subject = "s" + std::to_string(number);
  return m;
}

std::vector<MessageHeader> Convert(const std::vector<int16_t>& numbers) {
  TaviUsers users = ThreeUsers();
  MessageBaseConverter converter(users, "users.dat", "message.00");
  std::vector<MessageHeader> headers;
  // Odd numbers are sent by TAVI user 2 and even numbers by user 0, so a placeholder can be told
  // apart from the message after it.
  for (int16_t n : numbers) converter.Add(Numbered(n, (n & 1) ? 2 : 0), headers);
  return headers;
}

TEST(MessageBaseConverterTest, PlaceholdersFollowTheExpectedNumber) {
  struct Case {
    std::vector<int16_t> in;
    std::vector<uint16_t> out;
  } cases[] = {
      {{3, 4, 7}, {3, 4, 5, 6, 7}},
      {{3, 4, 4, 6}, {3, 4, 4, 6}},
      {{0, 2}, {0, 2}},
      {{5, 3}, {5, 3}},
      {{2, -5, 1}, {2, 65531, 1}},  // a negative number calls for no placeholder
  };
  // Traced: 3 sets E to 3; 4 advances E to 4; 7 advances E to 5, below 7, so 5 and 6 are filled.
  // For 3,4,4,6 the second 4 advances E to 5, which is not below 4, and 6 then meets E=6, so
  // nothing is filled. The -5 case is stored as 65531 by the unsigned cast.
  for (const Case& c : cases) {
    std::vector<uint16_t> numbers;
    for (const MessageHeader& h : Convert(c.in)) numbers.push_back(h.Number);
    EXPECT_EQ(numbers, c.out) << c.in.size();
  }
}

TEST(MessageBaseConverterTest, PlaceholderRepeatsTheHeaderBefore) {
  // Message 6 is odd-numbered, so only the placeholder copies message 4's sender.
  std::vector<MessageHeader> h = Convert({4, 6});
  ASSERT_EQ(h.size(), 3u);
  MessageHeader expected = h[0];
  expected.Number = 5;
  // Only the number and the flags differ from the header before; names, subject and date are
  // repeated.
  expected.Flags = 5;
  EXPECT_EQ(h[1], expected);
  EXPECT_EQ(h[1].FromName, "Anna");
}

TEST(MessageBaseConverterTest, FlagsNamesAndUnknownUsers) {
  TaviUsers users = ThreeUsers();
  // MessageName drops "XYZ/" from the first name but keeps "Bo/b" whole, as the two checks below
  // show.
  users.MessageNames.Set(1, MessageName("XYZ/Gone"));
  users.MessageNames.Set(2, MessageName("Bo/b"));
  EXPECT_EQ(users.MessageNames[1], "Gone");
  EXPECT_EQ(users.MessageNames[2], "Bo/b");
  MessageBaseConverter converter(users, "MAIN\\users.dat", "MAIN\\message.00");
  std::vector<MessageHeader> h;
  // Traces the flag bits: i=1 sets only FirstFlag (+1), i=2 only SecondFlag (+4), and i=3 both.
  uint8_t expected_flags[] = {8, 9, 12, 13};
  for (int i = 0; i < 4; ++i) {
    TaviMessage m = Numbered(static_cast<int16_t>(10 + i), 1);
    m.FirstFlag = i & 1 ? 0xFF : 0;
    m.SecondFlag = i & 2 ? 1 : 0;
    converter.Add(m, h);
    EXPECT_EQ(h.back().Flags, expected_flags[i]);
    EXPECT_EQ(h.back().FromName, "Gone");
    // The sender, TAVI user 1, keeps the name "Gone" but maps to no PELK user.
    EXPECT_EQ(h.back().FromUser, kNoUser);
    EXPECT_EQ(h.back().ToName, "ALL");
  }
  // 3 equals the user count and -2 is negative but not -1, so both fail with error 100 on the
  // users path.
  for (int16_t unknown : {3, -2}) {
    try {
      converter.Add(Numbered(20, unknown), h);
      ADD_FAILURE() << unknown;
    } catch (const DosError& e) {
      EXPECT_EQ(e.code(), 100);
      EXPECT_EQ(e.path(), "MAIN\\users.dat");
    }
  }
}

TEST(UserConversionTest, MappedBytes) {
  TaviUserRecord t;
  // Each pair is a Byte124 input and the Byte192 it must give; several inputs can share one
  // output.
  for (auto [in, out] : {std::pair{8, 3}, {2, 2}, {3, 2}, {4, 1}, {9, 1}, {10, 1}, {5, 0}}) {
    t.Byte124 = static_cast<uint8_t>(in);
    EXPECT_EQ(ConvertUser(t).Byte192, out) << in;
  }
  for (auto [in, out] : {std::pair{2, 2}, {6, 1}, {1, 0}}) {
    t.Byte163 = static_cast<uint8_t>(in);
    EXPECT_EQ(ConvertUser(t).Byte187, out) << in;
  }
  // Only conference 0's flag byte is varied. 0x20 is the one case that sets Byte186.
  for (auto [flags, b211, b186] :
       {std::tuple{0x0C, 0, 0}, {0x04, 1, 0}, {0x00, 3, 0}, {0x20, 3, 1}}) {
    t.Conferences[0].Flags = static_cast<uint8_t>(flags);
    EXPECT_EQ(ConvertUser(t).Byte211, b211) << flags;
    EXPECT_EQ(ConvertUser(t).Byte186, b186) << flags;
  }
  // 0xFFFF becomes 0, while 0xFFFE, one below it, is kept.
  t.Word177 = 0xFFFF;
  EXPECT_EQ(ConvertUser(t).Word212, 0);
  t.Word177 = 0xFFFE;
  EXPECT_EQ(ConvertUser(t).Word212, 0xFFFE);
}

TEST(UserConversionTest, SkipMarks) {
  TaviUserRecord t;
  t.Name = "ABC/Name";
  // The record is built by hand, so NameByte4 must be set to match the name just as Decode would
  // set it.
  t.NameByte4 = '/';  // as Decode finds it
  EXPECT_TRUE(IsSkippedTaviUser(t));
  t.Name = "AB/C";
  t.NameByte4 = 'C';
  EXPECT_FALSE(IsSkippedTaviUser(t));
  // A nonzero Byte169 skips the user even when the name does not.
  t.Byte169 = 1;
  EXPECT_TRUE(IsSkippedTaviUser(t));
}

// Traced cases: -1 gives pointer 0 with no FlagsB bit; -2 gives FlagsB 0x04; 0 and up keep the
// pointer with FlagsB 0x02. Only bits 0 and 1 of the flags survive, so 0xFF gives 0x03 and 0xFC
// gives 0.
TEST(PointerConversionTest, UserPointers) {
  struct Case {
    int16_t pointer;
    uint8_t flags;
    PointerRecord expected;
  } cases[] = {
      {-1, 0xFF, {0, 0x03, 0x00}},
      {-2, 0x01, {0, 0x01, 0x04}},
      {0, 0x02, {0, 0x02, 0x02}},
      {300, 0xFC, {300, 0x00, 0x02}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UserPointer({c.pointer, c.flags}), c.expected) << c.pointer;
  }
}

TEST(PointerConversionTest, TableKeepsEachConferencesRecordsTogetherAndGrows) {
  // The encoded values tell conference and user apart: conference 2's record for user 3 has
  // pointer 203.
  auto record = [](size_t c, size_t k) {
    return PointerRecord{static_cast<uint16_t>(c * 100 + k), static_cast<uint8_t>(k),
                         static_cast<uint8_t>(c)};
  };
  // Room for one user, blocks of two: five users make it grow and leave a
  // block half full at the end.
  PointerTable table(3, 1, 2);
  for (size_t k = 0; k < 5; ++k) {
    // Each row spans all three conferences for one user.
    auto row = table.NextUser();
    ASSERT_EQ(row.size(), 3 * PointerRecord::kSize);
    for (size_t c = 0; c < 3; ++c) record(c, k).EncodeTo(row.subspan(c * PointerRecord::kSize));
  }
  // Finish is called before any conference is read.
  table.Finish();
  EXPECT_EQ(table.users(), 5u);
  for (size_t c = 0; c < 3; ++c) {
    // Each conference's records come back as one span, in the order the users were added, even
    // after the table has grown.
    auto records = table.Conference(c);
    ASSERT_EQ(records.size(), 5 * PointerRecord::kSize);
    for (size_t k = 0; k < 5; ++k) {
      EXPECT_EQ(PointerRecord::Decode(records.subspan(k * PointerRecord::kSize)), record(c, k))
          << "conference " << c << ", user " << k;
    }
  }
}

TEST(PointerConversionTest, ConferencePointers) {
  // Traced bit by bit: bits 0 and 1 go to FlagsA as they are; bit 2 goes to FlagsB 0x10, bit 5 to
  // 0x04, bit 6 to 0x01 and bit 7 to 0x20; bits 3 and 4 go nowhere.
  EXPECT_EQ(ConferencePointer(0x18, 9), (PointerRecord{9, 0, 0}));  // flags 3, 4 dropped
  EXPECT_EQ(ConferencePointer(0x01, 0), (PointerRecord{0, 0x01, 0}));
  EXPECT_EQ(ConferencePointer(0x02, 0), (PointerRecord{0, 0x02, 0}));
  EXPECT_EQ(ConferencePointer(0x04, 0), (PointerRecord{0, 0, 0x10}));
  EXPECT_EQ(ConferencePointer(0x20, 0), (PointerRecord{0, 0, 0x04}));
  EXPECT_EQ(ConferencePointer(0x40, 0), (PointerRecord{0, 0, 0x01}));
  EXPECT_EQ(ConferencePointer(0x80, 0), (PointerRecord{0, 0, 0x20}));
}

TEST(FileDirectoryConversionTest, Entries) {
  TaviUsers users = ThreeUsers();
  TaviFileEntry e;
  e.Used = 1;
  // The literal is split after \x86 because a hex escape would otherwise swallow the letter b that
  // follows.
  e.Path = "c:\\files\\\x86" "bo\\readme.txt";
  e.AreaNumber = 3;
  e.UserNumber = 2;
  e.Flag138 = 1;
  e.Word139 = -1;
  auto r = ConvertFileEntry(e, users);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->FileDir, "C:\\FILES\\\x8F" "BO\\");
  EXPECT_EQ(r->FileName, "README.TXT");
  // TAVI user 2 maps to PELK user 1.
  EXPECT_EQ(r->UserNumber, 1);
  EXPECT_EQ(r->Kind, 0);
  EXPECT_EQ(r->ValueB, 0);
  EXPECT_EQ(r->AreaNumber, 3);

  e.Flag138 = 0;
  e.Word139 = 5;
  EXPECT_EQ(ConvertFileEntry(e, users)->Kind, 2);
  EXPECT_EQ(ConvertFileEntry(e, users)->ValueB, 5);
  // TAVI user 1 was not taken over, -1 names no user, and 3 and 20000 are past the three records.
  for (int16_t user : {1, -1, 3, 20000}) {  // not taken over, none, no record
    e.UserNumber = user;
    EXPECT_EQ(ConvertFileEntry(e, users)->UserNumber, kNoUser) << user;
  }
  e.AreaNumber = -1;
  // A negative area rejects the entry even with Used set, and Used 0 rejects it with area 0.
  EXPECT_FALSE(ConvertFileEntry(e, users));
  e.AreaNumber = 0;
  e.Used = 0;
  EXPECT_FALSE(ConvertFileEntry(e, users));
}

}  // namespace
}  // namespace pelk
