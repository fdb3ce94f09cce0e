/*
 * Tests how FastWrite runs on and where it stops, and the code page 437 mapping both ways and into
 * UTF-8.
 */
#include "common/console.h"

#include <gtest/gtest.h>

#include <string>

#include "common/cp437.h"

namespace pelk {
namespace {

std::string Chars(const ScreenBuffer& s, int column, int row, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += static_cast<char>(s.at(column + i, row).ch);
  return text;
}

TEST(FastWriteTest, RunsOnIntoTheNextRow) {
  ScreenBuffer s;
  // This writes cells 237 to 241: A to C end row 3, and D and E start row 4.
  FastWrite(s, 78, 3, "ABCDE", 31);
  EXPECT_EQ(Chars(s, 78, 3, 3), "ABC");
  EXPECT_EQ(Chars(s, 1, 4, 2), "DE");
  EXPECT_EQ(s.at(2, 4), (Cell{'E', 31}));
  EXPECT_EQ(s.at(3, 4), Cell{});
  EXPECT_EQ(s.at(77, 3), Cell{});
}

TEST(FastWriteTest, StopsAtTheLastCell) {
  ScreenBuffer s;
  // The write starts at cell 1998; Y fills 1999, the last cell, and Z and W are dropped.
  FastWrite(s, 79, 25, "XYZW", 78);
  EXPECT_EQ(s.at(79, 25), (Cell{'X', 78}));
  EXPECT_EQ(s.at(80, 25), (Cell{'Y', 78}));
  EXPECT_EQ(s.at(1, 1), Cell{});  // nothing wraps round to the top
}

TEST(FastWriteTest, EmptyTextChangesNothing) {
  ScreenBuffer s;
  FastWrite(s, 10, 10, "", 31);
  EXPECT_EQ(s.cells(), ScreenBuffer().cells());
}

TEST(Cp437Test, ScreenCharactersAsUnicode) {
  const struct {
    uint8_t cp437;
    char32_t unicode;
  } cases[] = {
      {'A', U'A'},    {0x84, U'ä'},   {0x94, U'ö'},   {0x86, U'å'},     {0x8E, U'Ä'},
      {0x99, U'Ö'},   {0x8F, U'Å'},   {0x81, U'ü'},   {0x91, U'æ'},     {0x92, U'Æ'},
      {0xB0, U'░'},   {0xC4, U'─'},   {0xDB, U'█'},   {0xE1, U'ß'},     {0xFE, U'■'},
      {0xFF, 0x00A0}, {0x01, U'☺'},   {0x7F, U'⌂'},   {0x00, U' '},     {0x9E, U'₧'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cp437ToUnicode(c.cp437), c.unicode) << int(c.cp437);
    // Bytes below 0x20 show as graphic symbols or, for 0, as a blank, so only printable bytes are
    // checked back; 0 would come back as 0x20.
    if (c.cp437 >= 0x20 && c.cp437 != 0x7F) {
      EXPECT_EQ(UnicodeToCp437(c.unicode), c.cp437) << int(c.cp437);
    }
  }
  EXPECT_EQ(UnicodeToCp437(U'€'), std::nullopt);
}

TEST(Cp437Test, EveryPrintableByteHasItsOwnCharacter) {
  for (int ch = 0x20; ch <= 0xFF; ++ch) {
    if (ch == 0x7F) continue;
    // Each printable byte must come back as itself, so no two bytes share a Unicode character.
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(ch))), ch) << ch;
  }
}

TEST(Cp437Test, TextAsUtf8TakesOneTwoOrThreeBytesPerCharacter) {
  EXPECT_EQ(Cp437ToUtf8(""), "");
  EXPECT_EQ(Cp437ToUtf8("K\x84ytt\x84j\x84t"), "Käyttäjät");
  EXPECT_EQ(Cp437ToUtf8("\x01\xC4\xFF"), "☺─\u00A0");
  // The NUL byte is shown as a blank, one space in UTF-8.
  EXPECT_EQ(Cp437ToUtf8(std::string(1, '\0')), " ");
}

}  // namespace
}  // namespace pelk
