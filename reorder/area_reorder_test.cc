/*
 * Tests reading the area lines of pelkfil.cfg and the whole area reorder on a scratch board.
 * SetUpBoard builds three areas with records, pelkfres and fileinfo files; each test then applies
 * an order and checks pelkfil.dat, the list, the index, the per-area files and the printed
 * progress. Other tests check that a refusal by the preflight changes nothing. The fault tests
 * first log every operation of a clean run, then fail each logged operation in turn on a fresh
 * board.
 */
#include "reorder/area_reorder.h"
#include "reorder/renumber_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>

#include "platform/dos_error.h"
#include "platform/fault_file_system.h"
#include "reorder/drag_list.h"
#include "tests/support/reorder_board.h"

namespace pelk {
namespace {

using testing::MakeFileRecord;
using testing::ReadText;
using testing::Driver;
using testing::ErrorOf;
using testing::ReorderBoard;
using testing::SnapshotDiff;
using testing::WriteText;

// Every one of the 401 slots keeps its number except that areas 0 and 1 trade places; entry k is
// the new number of area k, so area 0's records end up in area 1.
std::vector<uint16_t> SwapZeroAndOne() {
  auto np = IdentityOrder(kAreaCapacity);
  std::swap(np[0], np[1]);
  return np;
}

// The second line is "Beta " plus 73 characters, exactly the 78 that a line may hold, so it must
// come back without being cut.
const std::vector<std::string> kLines = {"Alpha", "Beta " + std::string(73, 'b'), "Gamma"};

// Three areas; pelkfres.001 is missing, pelkfres.005 lies beyond the list.
void SetUpBoard(ReorderBoard& board) {
  // The list is written with CR LF breaks, the form the rewritten pelkfil.cfg is expected in.
  WriteText(board.Cwd("pelkfil.cfg"), "Alpha\r\n" + kLines[1] + "\r\nGamma\r\n");
  // The first argument is the Kind and the second the AreaNumber, as the checks read them back.
  // Records in areas 7 and 401 lie outside the three listed areas and must keep their numbers;
  // kinds 2 and 130 also keep theirs (K2 stays 0, K130 stays 1).
  board.WriteFileDb({MakeFileRecord(0, 0, 0, "A0"), MakeFileRecord(0, 0, 0, "A1"),
                     MakeFileRecord(4, 1, 0, "B0"), MakeFileRecord(132, 1, 0, "B1"),
                     MakeFileRecord(2, 0, 0, "K2"), MakeFileRecord(130, 1, 0, "K130"),
                     MakeFileRecord(0, 2, 0, "G0"), MakeFileRecord(0, 7, 0, "X7"),
                     MakeFileRecord(0, 401, 0, "X401")});
  WriteText(board.Main("pelkfres.000"), "fres 0");
  WriteText(board.Main("pelkfres.002"), "fres 2");
  // pelkfres.005 belongs to no listed area, so the reorder must leave it where it is.
  WriteText(board.Main("pelkfres.005"), "fres 5");
  // Both fileinfo files exist, so they simply trade names, while pelkfres.000 has no .001 partner.
  WriteText(board.Info("fileinfo.000"), "info 0");
  WriteText(board.Info("fileinfo.001"), "info 1");
}

// ErrorOf gives 0 on success and the exit code negated when the program ends, so -78 is exit code
// 78. A Ctrl-Z before any line ends the text, so it counts as no areas. A line of 90 characters is
// cut to 78, and a last line without a break is still read.
TEST(ReadAreaLines, Table) {
  std::string many;
  for (int i = 0; i < 401; ++i) many += "A\r\n";
  struct Case {
    const char* what;
    std::string text;
    int code;
    std::vector<std::string> lines;
    std::string out;
  } cases[] = {
      {"empty", "", -78, {}, "No file areas...\n"},
      {"Ctrl-Z first", "\x1a" "A\r\n", -78, {}, "No file areas...\n"},
      {"one empty line", "\r\n", 0, {""}, ""},
      {"cut to 78, last line without break", std::string(90, 'x') + "\r\nB", 0,
       {std::string(78, 'x'), "B"}, ""},
      {"401 lines", many, 0, std::vector<std::string>(401, "A"), ""},
      {"402 lines", many + "B\r\n", -98, {},
       "You can't have more than 401 file areas (PELKFIL.CFG has 402 lines)!\n"},
  };
  // Each case gets its own board, so no file is left over from the case before.
  for (const auto& c : cases) {
    ReorderBoard board;
    WriteText(board.Cwd("pelkfil.cfg"), c.text);
    Driver run(board.fs(), board.config());
    std::vector<std::string> lines;
    // When ReadAreaLines ends the program, the assignment never happens and `lines` stays empty.
    EXPECT_EQ(ErrorOf([&] { lines = ReadAreaLines(run.ctx); }), c.code) << c.what;
    EXPECT_EQ(lines, c.lines) << c.what;
    EXPECT_EQ(run.out.str(), c.out) << c.what;
  }
}

// Runs the check and the renaming pass separately, so the board can be changed between them.
TEST(RenumberFiles, ThePassesMoveExactlyTheFilesTheCheckSaw) {
  ReorderBoard board;
  WriteText(board.Main("pelkfres.000"), "fres 0");
  WriteText(board.Main("pelkfres.001"), "fres 1");
  Driver run(board.fs(), board.config());
  const auto files = AreaFiles(run.ctx.config);
  // The plan is made while both pelkfres files can still be opened for writing; the passes then
  // work from this plan, not from a second look.
  const RenumberPlan plan = CheckRenumbering(board.fs(), files, SwapZeroAndOne(), 2);
  // pelkfres.000 stops opening for writing after the check: it still moves,
  // since skipping it now would leave it in the way of pelkfres.001.
  ::chmod(board.Main("pelkfres.000").c_str(), 0444);
  {
    // The renaming runs inside a journaled update, which is committed once the files have moved.
    auto update = JournaledUpdate::Begin(board.fs(), JournalCommand::kPforder, {});
    RenumberFilesStep(board.fs(), update, 1, files, plan, SwapZeroAndOne(), 2);
    update.Commit({"MAIN\\"});
  }
  EXPECT_EQ(ReadText(board.Main("pelkfres.000")), "fres 1");
  EXPECT_EQ(ReadText(board.Main("pelkfres.001")), "fres 0");
  // Only the two swapped names remain, with no temporary name left behind.
  EXPECT_EQ(testing::ListDir(board.Main("")),
            (std::vector<std::string>{"pelkfres.000", "pelkfres.001"}));
}

// Swaps areas 0 and 1 when area 1 has no pelkfres file, so only pelkfres.000 moves.
TEST(ApplyAreaOrder, SwapsAreasZeroAndOneWithAMissingPelkfres) {
  ReorderBoard board;
  SetUpBoard(board);
  Driver run(board.fs(), board.config());

  ApplyAreaOrder(run.ctx, kLines, SwapZeroAndOne());

  std::vector<uint16_t> areas;
  std::vector<uint8_t> kinds;
  for (const auto& r : board.ReadFileDb()) {
    areas.push_back(r.AreaNumber);
    kinds.push_back(r.Kind);
  }
  // Kinds 0, 4 and 132 in areas 0 and 1 trade numbers. K2 and K130 keep theirs, as do the records
  // of areas 2, 7 and 401.
  EXPECT_EQ(areas, (std::vector<uint16_t>{1, 1, 0, 0, 0, 1, 2, 7, 401}));
  EXPECT_EQ(kinds, (std::vector<uint8_t>{0, 0, 4, 132, 2, 130, 0, 0, 0}));
  EXPECT_EQ(ReadText(board.Cwd("pelkfil.cfg")), kLines[1] + "\r\nAlpha\r\nGamma\r\n");
  // The index of the renumbered file: area 0 is records 2-4, area 1 records
  // 0-1, area 2 record 6; then the closing pair.
  EXPECT_EQ(testing::ReadFile(board.Main("pelkfil.idx")),
            (std::vector<uint8_t>{2, 0, 4, 0, 0, 0, 1, 0, 6, 0, 6, 0, 7, 0, 255, 255}));
  // pelkfres.000 became .001, and no .000 appears, since there was no .001 to move into its place.
  // .002 and .005 stay untouched.
  EXPECT_EQ(testing::ListDir(board.Main("")),
            (std::vector<std::string>{"pelkfil.dat", "pelkfil.idx", "pelkfres.001",
                                      "pelkfres.002", "pelkfres.005"}));
  EXPECT_EQ(ReadText(board.Main("pelkfres.001")), "fres 0");
  EXPECT_EQ(ReadText(board.Info("fileinfo.000")), "info 1");
  EXPECT_EQ(ReadText(board.Info("fileinfo.001")), "info 0");
  // No pelkfil.tmp is left in the current directory, so the temporary list was put in place.
  EXPECT_EQ(testing::ListDir(board.root()),
            (std::vector<std::string>{"INFO", "MAIN", "pelkfil.cfg"}));
  // The progress lines appear in the order of the steps: records, list, index, per-area files.
  EXPECT_EQ(run.out.str(),
            "Updating PELKFIL.DAT...\n0\rUpdating PELKFIL.CFG...\n"
            "Updating PELKFIL.IDX...\nUpdating PELKFRES and FILEINFO...\nDone.\n");
}

// With the identity order, only the index is rewritten, so it is taken out of the comparison. The
// same inode shows that pelkfil.dat was not replaced.
TEST(ApplyAreaOrder, IdentityOrderKeepsEveryFile) {
  ReorderBoard board;
  SetUpBoard(board);
  auto before = board.Snapshot();
  Driver run(board.fs(), board.config());

  struct stat dat_before;
  ASSERT_EQ(::stat(board.Main("pelkfil.dat").c_str(), &dat_before), 0);

  ApplyAreaOrder(run.ctx, kLines, IdentityOrder(kAreaCapacity));

  auto after = board.Snapshot();
  EXPECT_EQ(after.count("MAIN/pelkfil.idx"), 1u);
  after.erase("MAIN/pelkfil.idx");
  EXPECT_EQ(SnapshotDiff(before, after), "");
  // No record changes, so pelkfil.dat is not written anew at all; its
  // counter still shows as it goes through the file's 9 records.
  struct stat dat_after;
  ASSERT_EQ(::stat(board.Main("pelkfil.dat").c_str(), &dat_after), 0);
  EXPECT_EQ(dat_after.st_ino, dat_before.st_ino);
  EXPECT_NE(run.out.str().find("Updating PELKFIL.DAT...\n0\rUpdating PELKFIL.CFG...\n"),
            std::string::npos)
      << run.out.str();
}

// Each case spoils the board in one way the preflight must find. Each ends with DOS error 5 on the
// numbered file concerned, with no file changed and nothing printed.
TEST(ApplyAreaOrder, PreflightRefusesWithNothingChanged) {
  struct Case {
    const char* what;
    std::function<void(ReorderBoard&)> spoil;
    const char* path;
  } cases[] = {
      {"leftover ____fres", [](ReorderBoard& b) { WriteText(b.Main("____fres.002"), "x"); },
       "MAIN\\pelkfres.002"},
      {"leftover ____info where no fileinfo moves",
       [](ReorderBoard& b) { WriteText(b.Info("____info.002"), "x"); },
       "INFO\\fileinfo.002"},
      // It would stay behind under its number and block the one moving in.
      {"write-protected fileinfo",
       [](ReorderBoard& b) { ::chmod(b.Info("fileinfo.001").c_str(), 0444); },
       "INFO\\fileinfo.001"},
  };
  for (const auto& c : cases) {
    ReorderBoard board;
    SetUpBoard(board);
    c.spoil(board);
    auto before = board.Snapshot();
    Driver run(board.fs(), board.config());
    try {
      ApplyAreaOrder(run.ctx, kLines, SwapZeroAndOne());
      ADD_FAILURE() << c.what << ": no error";
    } catch (const DosError& e) {
      EXPECT_EQ(e.code(), 5) << c.what;
      EXPECT_EQ(e.path(), c.path) << c.what;
    }
    EXPECT_EQ(SnapshotDiff(before, board.Snapshot()), "") << c.what;
    EXPECT_EQ(run.out.str(), "") << c.what;
  }
}

// A failure at any operation ends the update with the operation's error;
// pelkfil.cfg is always either the old list or the new one.
TEST(ApplyAreaOrder, FailureAtEveryOperation) {
  // The logging pass records each operation of a clean run, with the board's state before and
  // after it.
  std::vector<std::string> log;
  testing::Snapshot done, untouched;
  {
    ReorderBoard board;
    SetUpBoard(board);
    untouched = board.Snapshot();
    FaultFileSystem fs(board.fs());
    fs.set_logging(true);
    Driver run(fs, board.config());
    ApplyAreaOrder(run.ctx, kLines, SwapZeroAndOne());
    log = fs.log();
    done = board.Snapshot();
  }
  // first_change is the 1-based number of the first write. A failure before it must leave the
  // board exactly as set up.
  long first_change = 0;
  for (size_t i = 0; i < log.size() && first_change == 0; ++i) {
    if (log[i].find(" write ") != std::string::npos) first_change = static_cast<long>(i) + 1;
  }
  ASSERT_GT(first_change, 0);
  // Each k fails the k-th operation of an otherwise identical run; positive codes are DOS errors,
  // negative ones program exits.
  for (long k = 1; k <= static_cast<long>(log.size()); ++k) {
    ReorderBoard board;
    SetUpBoard(board);
    FaultFileSystem fs(board.fs());
    fs.FailAt(k);
    Driver run(fs, board.config());
    int code = ErrorOf([&] { ApplyAreaOrder(run.ctx, kLines, SwapZeroAndOne()); });
    // Only the test whether a per-area file can be opened fails silently,
    // and the index rebuild creates an index it cannot open.
    bool probe = log[k - 1].find(" open ") != std::string::npos &&
                 (log[k - 1].find("fres.") != std::string::npos ||
                  log[k - 1].find("info.") != std::string::npos ||
                  log[k - 1].find("pelkfil.idx") != std::string::npos);
    // The index rebuild reports a pelkfil.cfg it cannot open with exit code 68.
    bool list_open = log[k - 1].find(" open pelkfil.cfg") != std::string::npos;
    if (!probe) {
      ASSERT_TRUE(code > 0 || (list_open && code == -68)) << log[k - 1] << " " << code;
    }
    auto state = board.Snapshot();
    if (k < first_change && !probe) {
      ASSERT_EQ(SnapshotDiff(untouched, state), "") << log[k - 1];
    }
    // Whatever failed, the list is never half written: it matches the untouched board or the
    // finished one.
    ASSERT_TRUE(state["pelkfil.cfg"] == untouched["pelkfil.cfg"] ||
                state["pelkfil.cfg"] == done["pelkfil.cfg"])
        << log[k - 1];
  }
}

}  // namespace
}  // namespace pelk
