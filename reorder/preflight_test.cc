// The preflight as the sysop meets it: every refusal that can be known
// before the editor comes before it, with the editor never shown and every
// file of the board as it was (bytes, names and times), and a board that
// changes while the sysop edits is checked again before the first change.
#include "reorder/preflight.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/support/program_run.h"

namespace pelk {
namespace {

namespace fs = std::filesystem;
using testing::kEsc;
using testing::WriteText;

// 24 conferences (an areainfo for the even ones), 3 file areas, after one
// node start-up, so that the reorder's own start-up has nothing left to
// write but the node status file.
struct Board : testing::RunBoard {
  // The set-up run must exit 0, or every case that builds a Board starts from a broken board.
  Board() { EXPECT_EQ(Run({"1"}).code, 0); }
  // Every file but the node status file, which each start-up cuts to size.
  testing::StateSnapshot States() const {
    testing::StateSnapshot states = RunBoard::States();
    states.erase("pelknode");
    return states;
  }
};

// Mode 0444 leaves only read permission, for everyone, so opening the file for writing meets
// access denied.
void ReadOnly(const std::string& path) { ::chmod(path.c_str(), 0444); }

// Trailing newlines are dropped before the last line is taken, so "a\nb\n\n" gives "b". With no
// newline left, find_last_of gives npos, npos + 1 wraps to 0, and the whole text is returned.
std::string LastLine(const std::string& out) {
  std::string s = out.substr(0, out.find_last_not_of('\n') + 1);
  return s.substr(s.find_last_of('\n') + 1);
}

// Each case spoils a fresh board and runs the command with Esc as its only key. It expects the
// refusal's exit code and last line, no console, and no file changed.
TEST(Preflight, RefusesBeforeTheEditorWithEveryFileUnchanged) {
  struct Case {
    const char* what;
    const char* command;
    std::function<void(Board&)> spoil;
    int code;
    std::string line;  // the last line of standard output
  } cases[] = {
      // The lists.
      {"conference list missing", "PCORDER", [](Board& b) { fs::remove(b / "pelkbmsg.cfg"); }, 2,
       "Runtime error 002: open pelkbmsg.cfg: file not found"},
      {"conference list read-only", "PCORDER", [](Board& b) { ReadOnly(b / "pelkbmsg.cfg"); }, 5,
       "Runtime error 005: rename pelkbmsg.cfg: access denied"},
      {"area list read-only", "PFORDER", [](Board& b) { ReadOnly(b / "pelkfil.cfg"); }, 5,
       "Runtime error 005: rename pelkfil.cfg: access denied"},
      {"read-only leftover of the list's temporary file", "PCORDER",
       [](Board& b) {
         // The leftover must exist before it is made read-only; CheckListReplace opens a present
         // temporary file for writing and reports its refusal as "create".
         WriteText(b / "pelkbmsg.tmp", "old");
         ReadOnly(b / "pelkbmsg.tmp");
       },
       5, "Runtime error 005: create pelkbmsg.tmp: access denied"},
      {"case twin of the area list", "PFORDER",
       [](Board& b) { WriteText(b / "PELKFIL.CFG", "Other\r\n"); }, 5,
       "Runtime error 005: rename pelkfil.cfg: access denied (PELKFIL.CFG and pelkfil.cfg "
       "are one DOS name)"},
      // pelkfil.dat.
      {"file database missing", "PCORDER", [](Board& b) { fs::remove(b / "MAIN/pelkfil.dat"); }, 2,
       "Runtime error 002: open MAIN\\pelkfil.dat: file not found"},
      {"file database read-only", "PFORDER", [](Board& b) { ReadOnly(b / "MAIN/pelkfil.dat"); }, 5,
       "Runtime error 005: open MAIN\\pelkfil.dat: access denied"},
      {"file database cut short", "PCORDER",
       [](Board& b) { fs::resize_file(b / "MAIN/pelkfil.dat", 8 * 149 + 20); }, 100,
       "Runtime error 100: read MAIN\\pelkfil.dat: read past end of file"},
      {"file database cut short", "PFORDER",
       [](Board& b) { fs::resize_file(b / "MAIN/pelkfil.dat", 8 * 149 + 20); }, 100,
       "Runtime error 100: read MAIN\\pelkfil.dat: read past end of file"},
      {"file database beyond the index", "PFORDER",
       [](Board& b) { fs::resize_file(b / "MAIN/pelkfil.dat", 65536 * 149); }, 69,
       "PELKFIL.DAT has 65536 file entries, more than the file-area index can hold (65535)!"},
      {"case twin of the file database", "PCORDER",
       [](Board& b) { WriteText(b / "MAIN/PELKFIL.DAT", ""); }, 5,
       "Runtime error 005: open MAIN\\pelkfil.dat: access denied (MAIN\\PELKFIL.DAT and "
       "MAIN\\pelkfil.dat are one DOS name)"},
      {"read-only index", "PFORDER", [](Board& b) { ReadOnly(b / "MAIN/pelkfil.idx"); }, 5,
       "Runtime error 005: create MAIN\\pelkfil.idx: access denied"},
      // The numbered files.
      {"msgtext missing", "PCORDER", [](Board& b) { fs::remove(b / "MAIN/msgtext.005"); }, 2,
       "Runtime error 002: rename MAIN\\msgtext.005: file not found"},
      {"msgheade read-only", "PCORDER", [](Board& b) { ReadOnly(b / "MAIN/msgheade.009"); }, 5,
       "Runtime error 005: open MAIN\\msgheade.009: access denied"},
      {"areainfo read-only", "PCORDER", [](Board& b) { ReadOnly(b / "INFO/areainfo.004"); }, 5,
       "Runtime error 005: open INFO\\areainfo.004: access denied"},
      {"pelkfres read-only", "PFORDER", [](Board& b) { ReadOnly(b / "MAIN/pelkfres.002"); }, 5,
       "Runtime error 005: open MAIN\\pelkfres.002: access denied"},
      {"leftover temporary conference name", "PCORDER",
       [](Board& b) { WriteText(b / "MAIN/___TEXT.005", "old"); }, 5,
       "Runtime error 005: rename MAIN\\msgtext.005: access denied (to MAIN\\___text.005: the "
       "name is taken)"},
      {"leftover temporary area name", "PFORDER",
       [](Board& b) { WriteText(b / "INFO/____info.001", "old"); }, 5,
       "Runtime error 005: rename INFO\\fileinfo.001: access denied (to INFO\\____info.001: the "
       "name is taken)"},
      {"a folder where an areainfo would go", "PCORDER",
       [](Board& b) { fs::create_directory(b / "INFO/areainfo.003"); }, 5,
       "Runtime error 005: open INFO\\areainfo.003: access denied"},
      {"case twin of an areainfo", "PCORDER",
       [](Board& b) { WriteText(b / "INFO/AREAINFO.004", "twin"); }, 5,
       "Runtime error 005: rename INFO\\areainfo.004: access denied (INFO\\AREAINFO.004 and "
       "INFO\\areainfo.004 are one DOS name)"},
      {"case twin of a pelkfres", "PFORDER",
       [](Board& b) { WriteText(b / "MAIN/PELKFRES.002", "twin"); }, 5,
       "Runtime error 005: rename MAIN\\pelkfres.002: access denied (MAIN\\PELKFRES.002 and "
       "MAIN\\pelkfres.002 are one DOS name)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + ": " + c.what);
    Board board;
    c.spoil(board);
    // The spoil comes before the snapshot, so only what the run itself does shows in the diff.
    testing::AgeFiles(board.dir.path());
    auto before = board.States();

    // Esc is supplied in case the editor opens; the console count below shows that it did not.
    auto run = board.Run({c.command}, {kEsc});

    EXPECT_EQ(run.code, c.code) << run.out;
    EXPECT_EQ(LastLine(run.out), c.line);
    // No console means the refusal came from the first PlanReorder in RunReorder, which runs with
    // the unchanged order before the editor.
    EXPECT_EQ(run.consoles_opened, 0);
    // The checks open files for writing and close them again; an empty diff shows that this leaves
    // them as they were.
    EXPECT_EQ(testing::StateDiff(before, board.States()), "");
  }
}

// An optional file in a folder that does not exist is simply not there.
TEST(Preflight, AnInformationFolderThatDoesNotExistHoldsNoFiles) {
  // Both commands look for optional files in the information folder, so each is run against a
  // folder that does not exist.
  for (const char* command : {"PCORDER", "PFORDER"}) {
    SCOPED_TRACE(command);
    Board board;
    board.ChangeConfig([](ConfigRecord& c) { c.InfoDir = "NOINFO\\"; });
    auto run = board.Run({command}, {kEsc});
    // Exit 0 with one console means the preflight passed and the editor was shown; Esc then ended
    // the run without an error.
    EXPECT_EQ(run.code, 0) << run.out;
    EXPECT_EQ(run.consoles_opened, 1);
    // No check may create the missing folder either.
    EXPECT_FALSE(fs::exists(board / "NOINFO"));
  }
}

// What changes while the sysop edits is found before the first change.
TEST(Preflight, ABoardThatChangedDuringTheEditIsCheckedAgain) {
  // Both cases expect exit code 5, so only the command, the spoil and the last line vary.
  struct Case {
    const char* command;
    std::function<void(Board&)> spoil;
    std::string line;
  } cases[] = {
      {"PCORDER", [](Board& b) { WriteText(b / "MAIN/___heade.010", "old"); },
       "Runtime error 005: rename MAIN\\msgheade.010: access denied (to MAIN\\___heade.010: "
       "the name is taken)"},
      {"PFORDER", [](Board& b) { ReadOnly(b / "pelkfil.cfg"); },
       "Runtime error 005: rename pelkfil.cfg: access denied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    Board board;
    testing::AgeFiles(board.dir.path());
    testing::StateSnapshot before;
    // The hook runs while the editor is open. It spoils the board and takes the snapshot right
    // after, so the diff covers only what the run did once the editor closed.
    auto run = board.Run({c.command}, {kEsc}, "", [&] {
      c.spoil(board);
      before = board.States();
    });
    // After Esc the run still reaches the second PlanReorder, whose refusal gives code 5; neither
    // spoil was there at the first check.
    EXPECT_EQ(run.code, 5) << run.out;
    EXPECT_EQ(LastLine(run.out), c.line);
    // One console shows that the editor was shown, so the refusal came after it.
    EXPECT_EQ(run.consoles_opened, 1);
    // The refusal still comes before the first change, so nothing the hook left is altered.
    EXPECT_EQ(testing::StateDiff(before, board.States()), "");
  }
}

}  // namespace
}  // namespace pelk
