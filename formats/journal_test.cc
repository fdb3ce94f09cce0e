/*
 * Tests the journal record format and the body coding it carries. A record's command and body
 * survive Encode and Decode with marks appended after it. Any truncation or single flipped bit of
 * the record makes Decode return nothing, while a damaged trailing mark only ends the mark list.
 * The file also checks the CRC-32 check value, and it checks that BodyWriter and BodyReader
 * round-trip each field type and throw a DosError with kInvalidData on a cut-short body.
 */
#include "formats/journal.h"

#include <gtest/gtest.h>

#include "formats/crc32.h"
#include "formats/journal_body.h"
#include "platform/dos_error.h"

namespace pelk {
namespace {

TEST(Crc32Test, KnownValue) {
  const std::string text = "123456789";
  // 0xCBF43926 is the standard CRC-32 check value for the input "123456789".
  EXPECT_EQ(Crc32({reinterpret_cast<const uint8_t*>(text.data()), text.size()}), 0xCBF43926u);
}

// Builds a journal's bytes in the order Decode reads them: the encoded record first, then each
// mark's encoding appended in the given order.
std::vector<uint8_t> WithMarks(const Journal& j, std::initializer_list<uint16_t> marks) {
  std::vector<uint8_t> bytes = j.Encode();
  for (uint16_t m : marks) {
    auto mark = Journal::EncodeMark(m);
    bytes.insert(bytes.end(), mark.begin(), mark.end());
  }
  return bytes;
}

TEST(JournalTest, RoundTripsBodyAndMarks) {
  Journal j;
  j.command = static_cast<uint8_t>(JournalCommand::kPforder);
  j.body = {1, 2, 3, 0, 255};
  auto decoded = Journal::Decode(WithMarks(j, {7, 9}));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->command, 3);
  EXPECT_EQ(decoded->body, j.body);
  EXPECT_EQ(decoded->marks, (std::vector<uint16_t>{7, 9}));
  EXPECT_EQ(JournalCommandName(decoded->command), "PFORDER");
}

TEST(JournalTest, AnyCutOrFlippedByteOfTheBodyMakesItIncomplete) {
  Journal j;
  j.command = 1;
  j.body = std::vector<uint8_t>(40, 0x5A);
  const std::vector<uint8_t> whole = j.Encode();
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    // Every proper prefix, the empty one included, must be refused; cut never reaches
    // whole.size(), so the complete record is not tried here.
    EXPECT_FALSE(Journal::Decode(std::span(whole).first(cut))) << "cut at " << cut;
  }
  for (size_t i = 0; i < whole.size(); ++i) {
    std::vector<uint8_t> bad = whole;
    // XOR with 0x10 changes one bit, so every position, header bytes included, is checked against
    // a single-bit change.
    bad[i] ^= 0x10;
    EXPECT_FALSE(Journal::Decode(bad)) << "byte " << i;
  }
  // PeekCommand yields the command from the first 9 bytes and refuses 8, so it needs no more than
  // that header.
  EXPECT_EQ(Journal::PeekCommand(std::span(whole).first(9)), std::optional<uint8_t>(1));
  EXPECT_FALSE(Journal::PeekCommand(std::span(whole).first(8)));
}

TEST(JournalTest, ATornMarkEndsTheMarks) {
  Journal j;
  j.command = 2;
  std::vector<uint8_t> bytes = WithMarks(j, {1, 2});
  bytes.resize(bytes.size() - 3);  // the second mark cut short
  auto decoded = Journal::Decode(bytes);
  ASSERT_TRUE(decoded);
  // The torn mark is dropped while the record and the first mark still decode.
  EXPECT_EQ(decoded->marks, (std::vector<uint16_t>{1}));
  bytes = WithMarks(j, {1, 2});
  bytes[bytes.size() - 8 + 2] ^= 1;  // the second mark's number flipped
  // The flipped byte is 2 bytes into the last 8 bytes, which this test takes as the second mark; a
  // mark whose check fails is dropped just like a torn one.
  EXPECT_EQ(Journal::Decode(bytes)->marks, (std::vector<uint16_t>{1}));
}

TEST(JournalBodyTest, FieldsRoundTripAndAShortBodyIsRefused) {
  BodyWriter w;
  w.U8(7);
  w.U16(0xBEEF);
  w.U32(70000);
  w.Text("MAIN\\");
  w.Texts({"a", "", "c"});
  w.U16s({3, 0, 1});
  w.Bools({true, false});
  const std::vector<uint8_t> body = w.Take();

  BodyReader r(body);
  EXPECT_EQ(r.U8(), 7);
  EXPECT_EQ(r.U16(), 0xBEEF);
  EXPECT_EQ(r.U32(), 70000u);
  EXPECT_EQ(r.Text(), "MAIN\\");
  EXPECT_EQ(r.Texts(), (std::vector<std::string>{"a", "", "c"}));
  EXPECT_EQ(r.U16s(), (std::vector<uint16_t>{3, 0, 1}));
  EXPECT_EQ(r.Bools(), (std::vector<bool>{true, false}));
  EXPECT_NO_THROW(r.ExpectEnd());

  // Cut anywhere, the body fails with error 13 instead of reading past it.
  for (size_t cut = 0; cut < body.size(); ++cut) {
    BodyReader s(std::span<const uint8_t>(body).first(cut));
    try {
      // The comma operator runs the reads left to right, so the first field the cut reaches is the
      // one that throws, and the catch block checks its code.
      s.U8(), s.U16(), s.U32(), s.Text(), s.Texts(), s.U16s(), s.Bools();
      s.ExpectEnd();
      ADD_FAILURE() << "cut at " << cut << " read";
    } catch (const DosError& e) {
      EXPECT_EQ(e.code(), kInvalidData);
    }
  }
  // A count far beyond the body is refused before anything is allocated.
  std::vector<uint8_t> huge = {0xFF, 0xFF, 0xFF, 0x7F};
  // The reader is given only the four count bytes, so Texts must throw on the count alone.
  EXPECT_THROW(BodyReader(huge).Texts(), DosError);
}

}  // namespace
}  // namespace pelk
