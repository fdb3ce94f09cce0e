// The two commands as the program runs them: start-up, the list editor
// driven by scripted keys, and the whole update.
#include "reorder/reorder.h"

#include <gtest/gtest.h>

#include <sstream>

#include "app/startup.h"
#include "common/text.h"
#include "platform/fault_file_system.h"
#include "tests/support/reorder_board.h"
#include "tests/support/scripted_console.h"

namespace pelk {
namespace {

using testing::Keys;
using testing::kDown;
using testing::kEsc;
using testing::kSpace;
using testing::ReadText;
using testing::ReorderBoard;
using testing::ScriptedConsole;
using testing::SnapshotDiff;
using testing::WriteText;

// The files the reorder commands work on, without the start-up's own (the
// start-up also creates pelkfil.idx).
testing::Snapshot ReorderFiles(const ReorderBoard& board) {
  testing::Snapshot files;
  for (auto& [name, bytes] : board.Snapshot()) {
    if (name.rfind("MAIN/msg", 0) == 0 || name.rfind("INFO/", 0) == 0 ||
        name.rfind("MAIN/pelkf", 0) == 0 || name.rfind("pelkfil.", 0) == 0 ||
        name.rfind("pelkbmsg.", 0) == 0) {
      // pelkfil.idx also matches the "MAIN/pelkf" prefix, so it has to be dropped by its full
      // name.
      if (name == "MAIN/pelkfil.idx") continue;
      files[name] = bytes;
    }
  }
  return files;
}

// 24 conferences (0 and 4 with an areainfo), 3 file areas (no pelkfres.001).
void SetUpBoard(ReorderBoard& board, int high = 23) {
  // With a single node at number 1, the start-up and reorder code work on one node's
  // configuration.
  board.config().NodeCount = 1;
  board.config().NodeNumber = 1;
  board.AddConferences(high);
  board.SaveConfig();
  WriteText(board.Info("areainfo.000"), "info 0");
  WriteText(board.Info("areainfo.004"), "info 4");
  // Three header lines, then entries whose second field is a conference number (0 and 5); the
  // reorder rewrites that field, padded to three digits.
  WriteText(board.Cwd("pelkbmsg.cfg"), "H1\r\nH2\r\nH3\r\nA 0 x\r\nF0\r\nB 5 y\r\nF5\r\n");
  WriteText(board.Cwd("pelkfil.cfg"), "Alpha\r\nBeta\r\nGamma\r\n");
  // Record 2 is of kind 2 and keeps its area when areas are swapped (see the Pforder test).
  board.WriteFileDb({testing::MakeFileRecord(0, 0, 0), testing::MakeFileRecord(4, 1, 0),
                     testing::MakeFileRecord(2, 1, 5), testing::MakeFileRecord(0, 2, 5)});
  WriteText(board.Main("pelkfres.000"), "fres 0");
  WriteText(board.Main("pelkfres.002"), "fres 2");
  WriteText(board.Info("fileinfo.000"), "info 0");
  WriteText(board.Info("fileinfo.001"), "info 1");
}

// code is the exit code RunProgram returns; out is everything it printed.
struct Result {
  int code;
  std::string out;
};

Result RunCommand(FileSystem& fs, const std::string& command, std::vector<uint8_t> keys) {
  std::ostringstream out;
  // Every console the program opens replays the same scripted keys, captured by reference.
  ConsoleOpener opener = [&]() -> std::unique_ptr<Console> {
    return std::make_unique<ScriptedConsole>(keys);
  };
  int code = RunProgram({command}, fs, out, opener);
  return {code, out.str()};
}

// Space picks up entry 0, 23 Down presses carry it past the other 23 entries to the last place,
// and Escape ends the editor. kDown is a byte sequence, so it is appended whole.
std::vector<uint8_t> ZeroToEndKeys() {
  std::vector<uint8_t> keys = {kSpace};
  for (int i = 0; i < 23; ++i) keys.insert(keys.end(), kDown.begin(), kDown.end());
  keys.push_back(kEsc);
  return keys;
}

TEST(Pcorder, EscapeAtOnceRenamesEveryConferenceToItself) {
  ReorderBoard board;
  SetUpBoard(board);
  auto before = ReorderFiles(board);

  Result r = RunCommand(board.fs(), "pcorder", {kEsc});

  ASSERT_EQ(r.code, 0) << r.out;
  std::string counter;
  // The progress counter overwrites itself with "\r" for each of 0..23, then ends with one "\n";
  // the +1 takes in that newline.
  for (int n = 0; n <= 23; ++n) counter += IntToStr(n) + "\r";
  EXPECT_EQ(r.out.substr(0, counter.size() + 1), counter + "\n");
  for (int k = 0; k <= 23; ++k) {
    EXPECT_NE(r.out.find("Renaming: " + IntToStr(k) + " -> " + IntToStr(k) + "\n"),
              std::string::npos);
  }
  auto after = ReorderFiles(board);
  // Even with nothing moved, the list is rewritten with numbers padded to three digits, so it is
  // left out of the unchanged-files comparison.
  EXPECT_EQ(ReadText(board.Cwd("pelkbmsg.cfg")),
            "H1\r\nH2\r\nH3\r\nA 000 x\r\nF0\r\nB 005 y\r\nF5\r\n");
  after.erase("pelkbmsg.cfg");
  before.erase("pelkbmsg.cfg");
  EXPECT_EQ(SnapshotDiff(before, after), "");
}

TEST(Pcorder, MovesConferenceZeroToTheEndOfTwentyFour) {
  ReorderBoard board;
  SetUpBoard(board);

  Result r = RunCommand(board.fs(), "PCORDER", ZeroToEndKeys());

  ASSERT_EQ(r.code, 0) << r.out;
  // 0 goes to the end first, then every other conference moves down by one.
  EXPECT_NE(r.out.find("\nRenaming: 0 -> 23\nRenaming: 1 -> 0\nRenaming: 2 -> 1\n"),
            std::string::npos);
  EXPECT_EQ(ReadText(board.Main("msgtext.023")), "text 0");
  EXPECT_EQ(ReadText(board.Main("msgtext.000")), "text 1");
  // Conference 23's header moved down to 22.
  EXPECT_EQ(ReadText(board.Main("msgheade.022")), "heade 23");
  EXPECT_EQ(ReadText(board.Info("areainfo.023")), "info 0");
  // Conference 4's areainfo moves to 3; conference 0's now lives at 23, so no file is left under
  // 000.
  EXPECT_EQ(ReadText(board.Info("areainfo.003")), "info 4");
  EXPECT_FALSE(testing::FileExists(board.Info("areainfo.000")));
  EXPECT_EQ(ReadText(board.Cwd("pelkbmsg.cfg")),
            "H1\r\nH2\r\nH3\r\nA 023 x\r\nF0\r\nB 004 y\r\nF5\r\n");
  std::vector<uint16_t> conferences;
  for (const auto& rec : board.ReadFileDb()) conferences.push_back(rec.Conference);
  // Only the second record's conference follows 0 -> 23; the others keep 0 and 5.
  EXPECT_EQ(conferences, (std::vector<uint16_t>{0, 23, 5, 5}));
  EXPECT_NE(r.out.find("Resume/FileInfo/Post pointers!\n"), std::string::npos);
}

TEST(Pforder, EscapeAtOnceKeepsEveryArea) {
  ReorderBoard board;
  SetUpBoard(board);
  auto before = ReorderFiles(board);

  Result r = RunCommand(board.fs(), "PFORDER", {kEsc});

  ASSERT_EQ(r.code, 0) << r.out;
  // The exact output, including the single "0\r" counter step, with nothing renamed.
  EXPECT_EQ(r.out,
            "Updating PELKFIL.DAT...\n0\rUpdating PELKFIL.CFG...\nUpdating PELKFIL.IDX...\n"
            "Updating PELKFRES and FILEINFO...\nDone.\n");
  EXPECT_EQ(SnapshotDiff(before, ReorderFiles(board)), "");
}

TEST(Pforder, SwapsAreasZeroAndOneOfThreeWithAMissingPelkfres) {
  ReorderBoard board;
  SetUpBoard(board);

  // Space picks up area 0, one Down swaps it with area 1, and Escape ends the editor.
  Result r = RunCommand(board.fs(), "pforder", Keys({{kSpace}, kDown, {kEsc}}));

  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(ReadText(board.Cwd("pelkfil.cfg")), "Beta\r\nAlpha\r\nGamma\r\n");
  std::vector<uint16_t> areas;
  for (const auto& rec : board.ReadFileDb()) areas.push_back(rec.AreaNumber);
  EXPECT_EQ(areas, (std::vector<uint16_t>{1, 0, 1, 2}));  // record 2 is kind 2
  EXPECT_EQ(testing::ReadFile(board.Main("pelkfil.idx")),
            (std::vector<uint8_t>{1, 0, 1, 0, 0, 0, 0, 0, 3, 0, 3, 0, 4, 0, 255, 255}));
  // pelkfres.000 becomes .001, and because there was no .001 to move back, no .000 remains; .002
  // is not touched.
  EXPECT_EQ(ReadText(board.Main("pelkfres.001")), "fres 0");
  EXPECT_FALSE(testing::FileExists(board.Main("pelkfres.000")));
  EXPECT_EQ(ReadText(board.Main("pelkfres.002")), "fres 2");
  EXPECT_EQ(ReadText(board.Info("fileinfo.000")), "info 1");
  EXPECT_EQ(ReadText(board.Info("fileinfo.001")), "info 0");
}

// Refusals end the program before any reorder file changes.
TEST(Reorder, RefusalsChangeNothing) {
  struct Case {
    const char* what;
    std::string command;
    // The value passed to SetUpBoard as the top conference; 1000 is treated as a special case
    // below.
    int high;
    std::function<void(ReorderBoard&)> spoil;
    int code;
    std::string out;  // the end of the output
  } cases[] = {
      {"23 conferences", "PCORDER", 22, [](ReorderBoard&) {}, 99,
       "You must have at least 24 conferences!\n"},
      {"1001 conferences", "PCORDER", 1000, [](ReorderBoard&) {}, 98,
       "You can't have more than 1000 conferences!\n"},
      {"no file areas", "PFORDER", 23,
       [](ReorderBoard& b) { WriteText(b.Cwd("pelkfil.cfg"), ""); }, 78,
       "No file areas...\n"},
      {"402 file areas", "PFORDER", 23,
       [](ReorderBoard& b) {
         // One line more than the 401-area limit.
         std::string lines;
         for (int i = 0; i < 402; ++i) lines += "Area\r\n";
         WriteText(b.Cwd("pelkfil.cfg"), lines);
       },
       98, "You can't have more than 401 file areas (PELKFIL.CFG has 402 lines)!\n"},
      {"missing msgheade", "PCORDER", 23,
       [](ReorderBoard& b) { std::remove(b.Main("msgheade.017").c_str()); }, 2,
       "Runtime error 002: rename MAIN\\msgheade.017: file not found\n"},
      {"leftover temporary conference name", "PCORDER", 23,
       [](ReorderBoard& b) { WriteText(b.Main("___text.005"), "old"); }, 5,
       "Runtime error 005: rename MAIN\\msgtext.005: access denied"},
      {"leftover temporary area name", "PFORDER", 23,
       [](ReorderBoard& b) { WriteText(b.Main("____fres.001"), "old"); }, 5,
       "Runtime error 005: rename MAIN\\pelkfres.001: access denied"},
  };
  for (const auto& c : cases) {
    ReorderBoard board;
    // Making 1001 conferences' files is avoided: the board gets 24, and only the configured
    // HighConference is raised, so the count check is what refuses.
    SetUpBoard(board, c.high == 1000 ? 23 : c.high);
    if (c.high == 1000) {
      board.config().HighConference = 1000;
      board.SaveConfig();
    }
    // The spoiling runs before the snapshot, so the comparison only sees changes made by the
    // command.
    c.spoil(board);
    auto before = ReorderFiles(board);
    Result r = RunCommand(board.fs(), c.command, {kEsc});
    EXPECT_EQ(r.code, c.code) << c.what << "\n" << r.out;
    EXPECT_NE(r.out.find(c.out), std::string::npos) << c.what << "\n" << r.out;
    // Even a rename failure must come before any "Renaming:" or "Updating" line and before any
    // file changes.
    EXPECT_EQ(r.out.find("Renaming:"), std::string::npos) << c.what;
    EXPECT_EQ(r.out.find("Updating"), std::string::npos) << c.what;
    EXPECT_EQ(SnapshotDiff(before, ReorderFiles(board)), "") << c.what;
  }
}

// A failure while the new list is put in place is reported, and the list is
// the old one while the conference files are already renumbered.
TEST(Pcorder, FailureAtTheListReplaceKeepsTheOldList) {
  // Found by a clean, logged run: its position in the operation log is stored as i + 1, so 0 still
  // means not found.
  long replace_at = 0;
  {
    ReorderBoard board;
    SetUpBoard(board);
    FaultFileSystem fs(board.fs());
    fs.set_logging(true);
    ASSERT_EQ(RunCommand(fs, "PCORDER", ZeroToEndKeys()).code, 0);
    for (size_t i = 0; i < fs.log().size() && replace_at == 0; ++i) {
      if (fs.log()[i].find(" replace pelkbmsg.tmp") != std::string::npos) replace_at = i + 1;
    }
  }
  ASSERT_GT(replace_at, 0);
  ReorderBoard board;
  SetUpBoard(board);
  std::string old_list = ReadText(board.Cwd("pelkbmsg.cfg"));
  FaultFileSystem fs(board.fs());
  fs.FailAt(replace_at);

  Result r = RunCommand(fs, "PCORDER", ZeroToEndKeys());

  // The failed rename reports run-time error 5 as the exit code.
  EXPECT_EQ(r.code, 5);
  EXPECT_NE(r.out.find("\nRuntime error 005: rename pelkbmsg.tmp"), std::string::npos) << r.out;
  EXPECT_EQ(ReadText(board.Cwd("pelkbmsg.cfg")), old_list);
  EXPECT_EQ(ReadText(board.Main("msgtext.023")), "text 0");
  // The failure comes before pelkfil.dat is updated, so record 1 still names conference 0.
  EXPECT_EQ(board.ReadFileDb()[1].Conference, 0);  // pelkfil.dat not reached
}

}  // namespace
}  // namespace pelk
