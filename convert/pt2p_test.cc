// PT2P end to end on small installations: whole output files compared with
// bytes built here at their offsets, and the exact screen output.
#include "convert/pt2p.h"

#include <gtest/gtest.h>

#include "common/config_file.h"
#include "formats/config_record.h"
#include "platform/fault_file_system.h"
#include "tests/support/board_check.h"
#include "tests/support/tavi_installation.h"

namespace pelk {
namespace {

using testing::ReadFile;
using testing::ReadText;
using testing::MakeSmallInstallation;
using testing::TaviInstallation;
using testing::TaviUser;
using Bytes = std::vector<uint8_t>;

// Low byte first, as the expected files store their words.
void Put16(Bytes& b, size_t off, uint16_t v) {
  b[off] = static_cast<uint8_t>(v);
  b[off + 1] = static_cast<uint8_t>(v >> 8);
}
// A length byte, then the characters; nothing is cut, so the caller leaves room for the text.
void PutText(Bytes& b, size_t off, const std::string& s) {
  b[off] = static_cast<uint8_t>(s.size());
  std::copy(s.begin(), s.end(), b.begin() + off + 1);
}

// One message header of msgheade.NN, laid out by HeaderBytes at the offsets it writes.
struct Header {
  uint16_t number;
  uint8_t flags;
  std::string from;
  uint16_t from_user;
  std::string to;
  uint16_t to_user;
  std::string subject;
  uint8_t date;
  uint16_t link_a, link_b, link_c;
  uint32_t text_pos;
  uint16_t text_len;
};

Bytes HeaderBytes(const std::vector<Header>& headers) {
  Bytes all;
  for (const Header& h : headers) {
    // Each header takes 140 bytes; bytes no field sets stay zero.
    Bytes b(140, 0);
    Put16(b, 0, h.number);
    b[2] = h.flags;
    PutText(b, 3, h.from);
    Put16(b, 34, h.from_user);
    PutText(b, 36, h.to);
    Put16(b, 67, h.to_user);
    PutText(b, 69, h.subject);
    // The six date bytes count up from date: 10 gives 10, 11, 12, 13, 14, 15.
    for (int i = 0; i < 6; ++i) b[110 + i] = static_cast<uint8_t>(h.date + i);
    Put16(b, 116, h.link_a);
    Put16(b, 118, h.link_b);
    Put16(b, 120, h.link_c);
    // The 32-bit position is split into two words, low first: 123456 is 0x0001E240, giving 0xE240
    // at 122 and 0x0001 at 124.
    Put16(b, 122, static_cast<uint16_t>(h.text_pos));
    Put16(b, 124, static_cast<uint16_t>(h.text_pos >> 16));
    Put16(b, 126, h.text_len);
    all.insert(all.end(), b.begin(), b.end());
  }
  return all;
}

TEST(Pt2pTest, ConvertsAWholeInstallation) {
  TaviInstallation t;
  MakeSmallInstallation(t);
  std::string out;
  ASSERT_EQ(t.Run(out), 0) << out;

  // Progress and closing advice on standard output, compared character by character.
  EXPECT_EQ(out,
            "\n"             // users: no dot for three records
            "0\n1\n"         // message bases
            "**\n"           // file entries
            "0\n\n1\n\n\n"   // conference pointers, then an empty line
            "Delete all files but MSG*.* and PELK*.* from all directories.\n"
            "\n"
            "Now run PELK PCFG and check everything...\n"
            "\n"
            "Remember to run PELK PCFG's Conference Setup for each node to update\n"
            "Resume/FileInfo/Post pointers.\n");

  ConfigRecord expected = ConfigRecord::Initial();
  expected.BbsName = "Test";
  expected.SysopName = "\x8F" "SA SYSOP";
  expected.HighConference = 1;
  expected.MainDir = "MAIN\\";
  expected.SplitDir = "C:\\BBS\\";
  expected.SplitName = "DOOR.EXE";
  auto config = expected.Encode();
  EXPECT_EQ(ReadFile(t.dir / "pelkcfg.1"), Bytes(config.begin(), config.end()));

  // Users 0 and 2 are taken over as PELK users 0 and 1.
  Bytes users = ReadFile(t.Main("pelkusr.dat"));
  // 219 bytes per PELK user, and two users taken over.
  ASSERT_EQ(users.size(), 2u * 219);
  // Two bytes per user, the first two letters of each name: "An" for Anna, "Bo" for Bo.
  EXPECT_EQ(ReadFile(t.Main("pelkusr.idx")), (Bytes{'A', 'n', 'B', 'o'}));

  EXPECT_EQ(ReadText(t.Main("msgtext.000")), "texts of conference 0");
  // The text is renamed, not copied.
  EXPECT_FALSE(testing::FileExists(t.Main("mtext.00")));
  // The sender of message 4 and the addressees "ALL" carry 65535; placeholders 5 and 6 repeat
  // message 4's names, subject and date, with flags 5 and no links or text.
  EXPECT_EQ(ReadFile(t.Main("msgheade.000")),
            HeaderBytes({
                {3, 9, "ALL", 65535, "Bo", 1, "Subject 3", 10, 0, 0, 17, 1000, 12},
                {4, 12, "Gone", 65535, "Anna", 0, "Subject 4", 20, 5, 7, 6, 123456, 30},
                {5, 5, "Gone", 65535, "Anna", 0, "Subject 4", 20, 0, 0, 0, 0, 0},
                {6, 5, "Gone", 65535, "Anna", 0, "Subject 4", 20, 0, 0, 0, 0, 0},
                {7, 8, "Bo", 1, "ALL", 65535, "Subject 7", 30, 0, 0, 0, 0, 0},
            }));
  // Conference 1 has no messages, yet its header and text files are still made, empty.
  EXPECT_EQ(ReadFile(t.Main("msgheade.001")), Bytes{});
  EXPECT_EQ(ReadFile(t.Main("msgtext.001")), Bytes{});

  // 149 bytes per file entry; two of the three entries of fildir are in use and converted.
  Bytes files(2 * 149, 0);
  PutText(files, 0, "PKZ110.EXE");
  PutText(files, 13, "C:\\FILES\\UTIL\\");
  PutText(files, 74, "Packer");
  // The size 70000 is more than a word holds, so it is split low word first.
  Put16(files, 121, 70000 & 0xFFFF);
  Put16(files, 123, 70000 >> 16);
  Put16(files, 125, 1);  // TAVI user 2 is PELK user 1
  Put16(files, 127, 3);
  Put16(files, 129, 1);
  files[131] = 2;
  Put16(files, 132, 0);
  // Twelve characters, the most the 13-byte field at offset 0 holds after its length byte.
  PutText(files, 149 + 0, "AVERYVERYLON");
  PutText(files, 149 + 13, "D:");
  PutText(files, 149 + 74, "Packer");
  Put16(files, 149 + 121, 70000 & 0xFFFF);
  Put16(files, 149 + 123, 70000 >> 16);
  // 65535 where the uploader has no PELK user.
  Put16(files, 149 + 125, 65535);
  Put16(files, 149 + 127, 3);
  Put16(files, 149 + 129, 0);
  files[149 + 131] = 0;
  Put16(files, 149 + 132, 5);
  EXPECT_EQ(ReadFile(t.Main("pelkfil.dat")), files);
  EXPECT_EQ(ReadText(t.dir / "pelkfil.cfg"), "Uploads\r\n\r\n");

  // A 24-byte conference part, then four bytes for each of the two PELK users.
  Bytes pointers0(24 + 2 * 4, 0);
  PutText(pointers0, 0, "General");
  Bytes conference0 = {0x34, 0x12, 0x03, 0x35};
  Bytes anna0 = {7, 0, 0x03, 0x02};
  Bytes bo0 = {0, 0, 0x01, 0x02};
  std::copy(conference0.begin(), conference0.end(), pointers0.begin() + 20);
  std::copy(anna0.begin(), anna0.end(), pointers0.begin() + 24);
  std::copy(bo0.begin(), bo0.end(), pointers0.begin() + 28);
  EXPECT_EQ(ReadFile(t.Main("msgusr.000")), pointers0);

  Bytes pointers1(24 + 2 * 4, 0);
  pointers1[0] = 27;  // the full length stays, 19 characters follow
  std::string name = "A name longer than nineteen";
  // Only the first 19 characters are copied, filling bytes 1 to 19.
  std::copy(name.begin(), name.begin() + 19, pointers1.begin() + 1);
  // Bo's four bytes for conference 1 stay zero.
  Bytes anna1 = {0, 0, 0x00, 0x04};
  std::copy(anna1.begin(), anna1.end(), pointers1.begin() + 24);
  EXPECT_EQ(ReadFile(t.Main("msgusr.001")), pointers1);

  // Started once, the converted board is whole.
  ASSERT_EQ(t.Run(out, {"1"}), 0) << out;
  // An empty string means the board check found nothing wrong.
  EXPECT_EQ(testing::CheckBoard(t.dir.path()), "");
}

TEST(Pt2pTest, UserRecordBytes) {
  TaviInstallation t;
  // Thirty characters, so the name fills its field without being cut.
  TaviUserRecord u = TaviUser("Name of thirty characters, ok!");
  u.Text31 = "City";
  u.Text62 = "Street 1";
  u.Text93 = "PASSWORD";
  u.Bytes102 = {1, 2, 3, 4, 5, 6};
  u.Word114 = 0x1114;
  u.Word116 = 0x1116;
  u.Word118 = 0x1118;
  u.Byte120 = 0x20;
  u.Byte124 = 9;
  u.Text125 = "12345";
  u.Text142 = "67890";
  u.Byte159 = 7;
  u.Byte160 = 0x60;
  u.Byte161 = 0x61;
  u.Byte163 = 6;
  u.Word166 = 0x1166;
  u.Byte172 = 1;
  u.Word177 = 0xFFFE;
  u.Word188 = 0x1188;
  u.Word190 = 0x1190;
  u.Word192 = 0x1192;
  u.Long260 = 0x44332211;
  u.Byte268 = 2;
  u.Long270 = 0x88776655;
  u.Conferences[0].Flags = 0x24;  // flags 2 and 5
  t.users = {u};
  t.Write();
  std::string out;
  ASSERT_EQ(t.Run(out), 0) << out;

  // The expected PELK record: each TAVI field moved to its PELK offset, everything else zero.
  Bytes e(219, 0);
  PutText(e, 31, "Name of thirty characters, ok!");
  // The password comes before the city in PELK's record, the reverse of TAVI's.
  PutText(e, 62, "PASSWORD");
  PutText(e, 71, "City");
  PutText(e, 102, "Street 1");
  PutText(e, 133, "12345");
  PutText(e, 150, "67890");
  for (int i = 0; i < 6; ++i) e[168 + i] = static_cast<uint8_t>(i + 1);
  Put16(e, 174, 0x1166);
  Put16(e, 176, 0x1114);
  Put16(e, 178, 0x1116);
  Put16(e, 180, 0x1118);
  Put16(e, 182, 0x1188);
  Put16(e, 184, 0x1190);
  e[186] = 1;
  e[187] = 1;
  e[188] = 0x20;
  e[189] = 0x60;
  e[190] = 0x61;
  e[191] = 3;
  e[192] = 1;
  e[196] = 2;
  // The long from offset 270 goes to 197 and the one from 260 to 201, each low word first.
  Put16(e, 197, 0x6655);
  Put16(e, 199, 0x8877);
  Put16(e, 201, 0x2211);
  Put16(e, 203, 0x4433);
  e[205] = 1;
  Put16(e, 206, 0x1192);
  e[208] = 0x60;
  e[209] = 1;
  e[211] = 1;
  Put16(e, 212, 0xFFFE);
  EXPECT_EQ(ReadFile(t.Main("pelkusr.dat")), e);
  // The index keeps the first two letters of the name.
  EXPECT_EQ(ReadFile(t.Main("pelkusr.idx")), (Bytes{'N', 'a'}));
}

TEST(Pt2pTest, OneDotPerSixteenUserRecordsInBothUserPasses) {
  for (auto [count, dots] : {std::pair{15, 0}, {16, 1}, {31, 1}, {32, 2}}) {
    TaviInstallation t;
    // Odd users are named "Ann", even ones "Ab/skipped"; both kinds count toward the dots.
    for (int i = 0; i < count; ++i) t.users.push_back(TaviUser(i % 2 ? "Ann" : "Ab/skipped"));
    t.Write();
    std::string out;
    ASSERT_EQ(t.Run(out), 0) << out;
    std::string d(dots, '.');
    // The first user pass gives the first dots, conference 0 its line, and the second pass its
    // dots before the final empty line: 32 records give two dots in each pass.
    EXPECT_EQ(out.substr(0, out.find("Delete")), d + "\n0\n\n0\n" + d + "\n\n") << count;
  }
}

TEST(Pt2pTest, WrongParameterCountShowsUsageAndTouchesNothing) {
  const std::string usage =
      "\n"
      "Usage: PELK PT2P [TAVI's config]\n"
      "\n"
      "This program converts TAVI's MAIN directory and config file to PELK's format.\n"
      "New config files will be written to default directory.\n"
      "\n"
      "WARNING: Your original files will be deleted!\n"
      "\n"
      "I recommend you to back up your TAVI and it's files first...\n";
  TaviInstallation t;
  MakeSmallInstallation(t);
  std::string before = t.Snapshot();
  // The command word alone, and a second word beyond TAVI's configuration, are both refused with
  // the usage.
  for (const auto& args : {std::vector<std::string>{"pt2p"},
                           std::vector<std::string>{"PT2P", "tavi.cfg", "extra"}}) {
    std::string out;
    EXPECT_EQ(t.Run(out, args), 1);
    EXPECT_EQ(out, usage);
  }
  // Neither refused run changed the installation.
  EXPECT_EQ(t.Snapshot(), before);
}

TEST(Pt2pTest, OptionsOfItsOwn) {
  const std::string options =
      "Options: --dry-run   check the installation and show what the conversion would\n"
      "                     do, changing nothing (pelkutls PT2P --dry-run tavi.cfg)\n";
  TaviInstallation t;
  MakeSmallInstallation(t);
  std::string before = t.Snapshot();
  std::string out;

  // A misspelt option never runs a real conversion.
  EXPECT_EQ(t.Run(out, {"PT2P", "tavi.cfg", "--dryrun"}), 1);
  EXPECT_EQ(out, "");
  // Standard output is flushed first and stays empty; the complaint and the options go to standard
  // error.
  EXPECT_EQ(t.err, "pelkutls PT2P: unknown option --dryrun\n" + options);

  // Letter case does not matter; help ends with exit code 0 and the options last.
  EXPECT_EQ(t.Run(out, {"PT2P", "--HELP"}), 0);
  EXPECT_NE(out.find("Usage: PELK PT2P [TAVI's config]\n"), std::string::npos);
  EXPECT_EQ(out.substr(out.size() - options.size()), options);
  EXPECT_EQ(t.err, "");

  // The option takes no file's place.
  EXPECT_EQ(t.Run(out, {"PT2P", "--dry-run"}), 1);
  EXPECT_EQ(out.rfind("\nUsage: PELK PT2P [TAVI's config]\n", 0), 0u);
  EXPECT_EQ(t.Snapshot(), before);
}

// A second run on a converted installation fails as it always has; standard
// error says why.
TEST(Pt2pTest, ASecondRunSaysTheInstallationLooksConverted) {
  TaviInstallation t;
  MakeSmallInstallation(t);
  std::string out;
  ASSERT_EQ(t.Run(out), 0);
  std::string before = t.Snapshot();
  // The second run stops at the first rename with exit code 2 and changes nothing.
  EXPECT_EQ(t.Run(out), 2);
  EXPECT_EQ(out, "Runtime error 002: rename MAIN\\mtext.00: file not found\n");
  EXPECT_EQ(t.err,
            "MAIN\\mtext.00 is gone and MAIN\\msgtext.000 is there: this installation looks "
            "converted already.\n"
            "PT2P converts an installation once; to convert it again, restore TAVI's files "
            "from the backup first.\n");
  EXPECT_EQ(t.Snapshot(), before);
}

// TAVI's main folder is taken from the current folder: named from another
// folder, the configuration leads to a report as before and a hint.
TEST(Pt2pTest, AConfigurationFromAnotherFolderSaysWhereToRunIt) {
  TaviInstallation t;
  MakeSmallInstallation(t);
  testing::MakeDir(t.dir / "elsewhere");
  std::string before = t.Snapshot();
  // The current folder is "elsewhere", not the folder that holds tavi.cfg.
  HostFileSystem fs(t.dir / "elsewhere");
  std::string out;
  EXPECT_EQ(t.Run(fs, out, {"PT2P", t.dir / "tavi.cfg"}), 3);
  EXPECT_EQ(out, "Runtime error 003: open MAIN\\users.dat: path not found\n");
  EXPECT_EQ(t.err, "TAVI's main folder MAIN\\ is taken from the current folder " +
                       t.dir / "elsewhere" + ", not from the folder of " + t.dir / "tavi.cfg" +
                       ".\n"
                       "Run the command in the folder that holds TAVI's configuration: cd " +
                       t.dir.path() + " && pelkutls PT2P tavi.cfg\n");
  EXPECT_EQ(t.Snapshot(), before);

  // From its own folder the same file converts, and a folder part alone
  // brings no hint.
  HostFileSystem own(t.dir.path());
  EXPECT_EQ(t.Run(own, out, {"PT2P", "./tavi.cfg", "--dry-run"}), 0);
  EXPECT_EQ(t.err, "");
}

TEST(Pt2pTest, InstallationsBeyondTavisLimitsAreRefused) {
  struct Case {
    void (*change)(TaviInstallation&);
    const char* line;
  } cases[] = {
      {[](TaviInstallation& t) { t.config.HighConference = 76; },
       "Cannot convert: the highest conference is 76, TAVI's tables end at 75.\n"},
      {[](TaviInstallation& t) { t.config.HighFileArea = 158; },
       "Cannot convert: the highest file area is 158, TAVI's tables end at 157.\n"},
      {[](TaviInstallation& t) { t.users.resize(16385, TaviUser("Many")); },
       "Cannot convert: users.dat holds 16385 users, more than 16384.\n"},
  };
  for (const Case& c : cases) {
    TaviInstallation t;
    c.change(t);
    t.Write();
    std::string before = t.Snapshot();
    std::string out;
    // One line on standard output, exit code 9, and the installation as it was.
    EXPECT_EQ(t.Run(out), 9);
    EXPECT_EQ(out, c.line);
    EXPECT_EQ(t.Snapshot(), before);
  }
}

TEST(Pt2pTest, WriteFailureHalfWayIsReportedAndLeavesWhatWasDone) {
  TaviInstallation t;
  MakeSmallInstallation(t);
  HostFileSystem host(t.dir.path());
  FaultFileSystem fs(host);
  fs.set_logging(true);
  std::string out;
  {
    // A dry run on a copy would change the folder: count the operations of
    // a run on a second installation of the same shape instead.
    TaviInstallation probe;
    MakeSmallInstallation(probe);
    HostFileSystem probe_host(probe.dir.path());
    FaultFileSystem counter(probe_host);
    counter.set_logging(true);
    // With logging, each operation the probe run performs is logged, its number at the front of
    // the line.
    ASSERT_EQ(probe.Run(counter, out), 0);
    long failing = 0;
    for (const std::string& line : counter.log()) {
      if (line.find(" write MAIN\\msgheade.000") != std::string::npos) {
        // stol reads the operation number at the start of the line.
        failing = std::stol(line);
        break;
      }
    }
    ASSERT_GT(failing, 0);
    // Both installations have the same shape, so the run on t reaches the same write of
    // msgheade.000 at the same number, and that write fails.
    fs.FailAt(failing);
  }
  EXPECT_EQ(t.Run(fs, out), 101);
  // Progress marks come before the report, so only the text from "Runtime" on is compared.
  EXPECT_EQ(out.substr(out.rfind("Runtime")),
            "Runtime error 101: write MAIN\\msgheade.000: write failed (disk full?) "
            "(injected)\n");
  EXPECT_TRUE(testing::FileExists(t.Main("msgtext.000")));  // renamed before the failure
  EXPECT_TRUE(testing::FileExists(t.Main("mtext.01")));     // not reached
  EXPECT_FALSE(testing::FileExists(t.Main("pelkfil.dat")));
  // The user phase finished before the message bases: both user records are there.
  EXPECT_EQ(ReadFile(t.Main("pelkusr.dat")).size(), 2u * 219);
}

}  // namespace
}  // namespace pelk
