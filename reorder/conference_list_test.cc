/*
 * Tests the conference list rewrite with a mapping that swaps conferences 5 and 7 and conferences
 * 0 and 10, with HighConference 23. One table covers number forms, range limits and malformed
 * fields. Another covers the head and body structure. Two tests run RewriteConferenceList in a
 * real temporary directory.
 */
#include "reorder/conference_list.h"

#include <gtest/gtest.h>


#include "platform/dos_error.h"
#include "platform/host_file_system.h"
#include "reorder/drag_list.h"
#include "tests/support/temp_dir.h"

namespace pelk {
namespace {

using testing::ReadText;
using testing::TempDir;
using testing::WriteText;

// Conference 5 becomes 7 and 7 becomes 5; 10 becomes 0 and 0 becomes 10.
std::vector<uint16_t> Swapped() {
  // The table has 1000 entries, so any number up to 999 is a valid index; only HighConference
  // decides what gets renumbered.
  auto np = IdentityOrder(1000);
  std::swap(np[5], np[7]);
  std::swap(np[0], np[10]);
  return np;
}

TEST(RenumberConferenceLine, Table) {
  struct Case {
    std::string line, expected;
  } cases[] = {
      {"A 5 B C", "A 007 B C"},
      {"A 5  B", "A 007  B"},      // the second space after the number stays
      {"A 5 ", "A 007 "},          // empty rest
      {"A +5 B", "A 007 B"},
      {"A 0010 B", "A 000 B"},     // leading zeros
      {"A $5 B", "A 007 B"},
      {"A $a B", "A 000 B"},       // hexadecimal 10
      {"A $A B", "A 000 B"},
      {"A 23 B", "A 023 B"},       // HighConference itself
      {"A 24 B", "A 24 B"},        // above HighConference
      {"A 999 B", "A 999 B"},
      {"A 70000 B", "A 70000 B"},
      {"A -5 B", "A -5 B"},        // negative
      {"A x B", "A x B"},          // not a number
      {"A 5x B", "A 5x B"},
      {"A $ B", "A $ B"},
      {"A $1g B", "A $1g B"},
      {"A - B", "A - B"},
      {"A  5 B", "A  5 B"},        // two spaces after the first field
      {"A 5", "A 5"},              // number not followed by a space
      {"A5 B", "A5 B"},
      {"", ""},
  };
  for (const auto& c : cases) {
    // 23 as HighConference makes 23 the largest number that is renumbered.
    EXPECT_EQ(RenumberConferenceLine(c.line, Swapped(), 23), c.expected) << c.line;
  }
  // Even the identity order rewrites the number in three-digit form.
  EXPECT_EQ(RenumberConferenceLine("A 5 B C", IdentityOrder(1000), 23), "A 005 B C");
  // A line that grows stays within 255 characters.
  std::string long_line = "A 5 " + std::string(251, 'x');
  std::string renumbered = RenumberConferenceLine(long_line, Swapped(), 23);
  EXPECT_EQ(renumbered.size(), 255u);
  EXPECT_EQ(renumbered.substr(0, 8), "A 007 xx");
}

// Positions come from the structure only, so an entry's further line is never renumbered.
TEST(RenumberConferenceList, Table) {
  using Lines = std::vector<std::string>;
  struct Case {
    const char* what;
    Lines in, out;
  } cases[] = {
      {"head sections with comments, entries with comments",
       {";c", "H1", "H2", ";c2", ";c3", "H3", "A 5 x", "F1", ";c", ";d", "B 7 y", "F2",
        "C 0 z", "F3"},
       {";c", "H1", "H2", ";c2", ";c3", "H3", "A 007 x", "F1", ";c", ";d", "B 005 y", "F2",
        "C 010 z", "F3"}},
      {"a further line that looks like a conference line is copied",
       {"H1", "H2", "H3", "A 5 B", "B 7 C"},
       {"H1", "H2", "H3", "A 007 B", "B 7 C"}},
      {"an empty line where a conference line is expected",
       {"H1", "H2", "H3", "", "A 5 B", "C 7 D", "F"},
       {"H1", "H2", "H3", "", "A 5 B", "C 005 D", "F"}},
      {"empty lines in the head are not comments",
       {"", "", "", "A 5 B", "F"},
       {"", "", "", "A 007 B", "F"}},
      {"comment lines at the end",
       {"H1", "H2", "H3", "A 5 B", "F", ";end1", ";end2"},
       {"H1", "H2", "H3", "A 007 B", "F", ";end1", ";end2"}},
      {"the file ends right after a conference line",
       {"H1", "H2", "H3", "A 5 B"},
       {"H1", "H2", "H3", "A 007 B", ""}},
      {"empty file", {}, {}},
      {"fewer than three head sections",
       {";c", "H1", ";c", "A 5 B"},
       {";c", "H1", ";c", "A 5 B"}},
      {"two head sections", {"H1", "A 5 B"}, {"H1", "A 5 B"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RenumberConferenceList(c.in, Swapped(), 23), c.out) << c.what;
  }
}

// The 300-character line is read as its first 255. Renumbering adds two characters, so the line is
// cut to "A 007 " plus 249 y's. The Ctrl-Z ends the text, so "B 7 C" is dropped, and every line
// comes back with CR LF.
TEST(RewriteConferenceList, ReplacesTheFileAndLeavesNoTemporaryFile) {
  TempDir dir;
  HostFileSystem fs(dir.path());
  // LF-only breaks, a line of 300 characters, a Ctrl-Z with junk behind it.
  WriteText(dir / "pelkbmsg.cfg", "H1\nH2\nH3\nA 5 " + std::string(296, 'y') +
                                      "\nF\x1a" "B 7 C\r\n");
  RewriteConferenceList(fs, Swapped(), 23);
  EXPECT_EQ(ReadText(dir / "pelkbmsg.cfg"),
            "H1\r\nH2\r\nH3\r\nA 007 " + std::string(249, 'y') + "\r\nF\r\n");
  // pelkbmsg.tmp no longer exists after the replacement.
  EXPECT_EQ(testing::ListDir(dir.path()), std::vector<std::string>{"pelkbmsg.cfg"});
}

TEST(RewriteConferenceList, MissingListIsError2) {
  TempDir dir;
  HostFileSystem fs(dir.path());
  try {
    RewriteConferenceList(fs, IdentityOrder(1000), 23);
    FAIL() << "no error";
  } catch (const DosError& e) {
    EXPECT_EQ(e.code(), 2);
  }
  // The failed open leaves the directory empty, with no temporary file.
  EXPECT_TRUE(testing::ListDir(dir.path()).empty());
}

}  // namespace
}  // namespace pelk
