/*
 * Tests the conference reorder on a board of 24 conferences. SetUpBoard adds areainfo files for
 * conferences 0 and 4, a list and records; each test applies an order and checks every family, the
 * list, the records' Conference values and the printed progress. The preflight tests check that
 * refusals leave everything unchanged. The fault test fails logged operations and requires that
 * FinishInterruptedUpdate completes any update that left a journal.
 */
#include "reorder/conference_reorder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>

#include "app/recovery.h"
#include "common/text.h"
#include "formats/conference_pointers.h"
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
using testing::WriteText;

// The conference lines carry 0, 5, 23 and 24. The number 24 is above HighConference 23, so it must
// stay as written.
const char kList[] =
    ";head\r\nH1\r\nH2\r\nH3\r\n"
    ";entry\r\nA 0 x\r\nF0\r\nB 5 y\r\nF5\r\nC 23 z\r\nF23\r\nD 24 w\r\nF24\r\n";

// Conference 0 moves to the end of 24: 0 -> 23, k -> k - 1.
std::vector<uint16_t> ZeroToEnd() {
  auto np = IdentityOrder(kConferenceCapacity);
  np[0] = 23;
  // Conference k moves to k - 1 for 1 to 23, so the old conference 1 becomes 0.
  for (int k = 1; k <= 23; ++k) np[k] = static_cast<uint16_t>(k - 1);
  return np;
}

// 24 conferences; conferences 0 and 4 have an areainfo, 3 has none.
void SetUpBoard(ReorderBoard& board) {
  // This makes conferences 0 to 23, the 24 that the count check requires.
  board.AddConferences(23);
  WriteText(board.Info("areainfo.000"), "info 0");
  WriteText(board.Info("areainfo.004"), "info 4");
  WriteText(board.Cwd("pelkbmsg.cfg"), kList);
  // Arguments are Kind, AreaNumber and Conference. Kinds 4 and 132 are renumbered; kinds 0 and 2
  // and the numbers 30 and 1000 keep their values.
  board.WriteFileDb({MakeFileRecord(4, 0, 0), MakeFileRecord(132, 0, 5),
                     MakeFileRecord(0, 0, 0), MakeFileRecord(2, 0, 0),
                     MakeFileRecord(4, 0, 30), MakeFileRecord(4, 0, 1000)});
}

// 23 and 999 are the smallest and largest HighConference accepted; ErrorOf gives a program exit as
// its negated code.
TEST(CheckConferenceCount, Limits) {
  struct Case {
    int high, exit_code;
    const char* message;
  } cases[] = {
      {22, 99, "You must have at least 24 conferences!\n"},
      {0, 99, "You must have at least 24 conferences!\n"},
      {23, 0, ""},
      {999, 0, ""},
      {1000, 98, "You can't have more than 1000 conferences!\n"},
  };
  for (const auto& c : cases) {
    ReorderBoard board;
    board.config().HighConference = static_cast<uint16_t>(c.high);
    Driver run(board.fs(), board.config());
    EXPECT_EQ(ErrorOf([&] { CheckConferenceCount(run.ctx); }), -c.exit_code) << c.high;
    EXPECT_EQ(run.out.str(), c.message);
  }
}

TEST(ReadConferenceNames, NamesAndCounter) {
  ReorderBoard board;
  board.AddConferences(23);
  std::vector<uint8_t> head(20, 'N');
  // The length byte claims 25 characters, more than the 20-byte head can hold, so the name is cut
  // to 19.
  head[0] = 25;  // longer than the head holds
  testing::WriteFile(board.Main("msgusr.007"), head);
  Driver run(board.fs(), board.config());

  auto names = ReadConferenceNames(run.ctx);

  ASSERT_EQ(names.size(), 24u);
  EXPECT_EQ(names[0], "Conf 0");
  EXPECT_EQ(names[7], std::string(19, 'N'));
  EXPECT_EQ(names[23], "Conf 23");
  std::string counter;
  for (int n = 0; n <= 23; ++n) counter += std::to_string(n) + "\r";
  EXPECT_EQ(run.out.str(), counter + "\n");
}

TEST(ReadConferenceNames, ShortOrMissingHead) {
  ReorderBoard board;
  board.AddConferences(23);
  // A 19-byte file is one byte short of the head, which gives error 100; a missing file gives 2.
  testing::WriteFile(board.Main("msgusr.003"), std::vector<uint8_t>(19, 1));
  Driver run(board.fs(), board.config());
  EXPECT_EQ(ErrorOf([&] { ReadConferenceNames(run.ctx); }), 100);
  std::remove(board.Main("msgusr.003").c_str());
  EXPECT_EQ(ErrorOf([&] { ReadConferenceNames(run.ctx); }), 2);
}

TEST(ApplyConferenceOrder, MovesConferenceZeroToTheEnd) {
  ReorderBoard board;
  SetUpBoard(board);
  Driver run(board.fs(), board.config());

  ApplyConferenceOrder(run.ctx, ZeroToEnd());

  // The files of old conference k must now be under its new number n.
  for (int k = 0; k <= 23; ++k) {
    int n = k == 0 ? 23 : k - 1;
    std::string nnn = ThreeDigit(n);
    EXPECT_EQ(ReadText(board.Main("msgtext." + nnn)), "text " + std::to_string(k));
    EXPECT_EQ(ReadText(board.Main("msgheade." + nnn)), "heade " + std::to_string(k));
    EXPECT_EQ(ConferenceHead::DecodeName(testing::ReadFile(board.Main("msgusr." + nnn))),
              "Conf " + std::to_string(k));
  }
  EXPECT_EQ(ReadText(board.Info("areainfo.023")), "info 0");
  // areainfo.004 moved to 003, and no areainfo.000 appears, since conference 1 had none.
  EXPECT_EQ(ReadText(board.Info("areainfo.003")), "info 4");
  EXPECT_EQ(testing::ListDir(board.Info("")),
            (std::vector<std::string>{"areainfo.003", "areainfo.023"}));
  // Three families times 24 plus one other file; no temporary "___" name is left.
  EXPECT_EQ(testing::ListDir(board.Main("")).size(), 24u * 3 + 1);  // no ___ files
  EXPECT_EQ(ReadText(board.Cwd("pelkbmsg.cfg")),
            ";head\r\nH1\r\nH2\r\nH3\r\n"
            ";entry\r\nA 023 x\r\nF0\r\nB 004 y\r\nF5\r\nC 022 z\r\nF23\r\nD 24 w\r\nF24\r\n");
  EXPECT_FALSE(testing::FileExists(board.Cwd("pelkbmsg.tmp")));
  std::vector<uint16_t> conferences;
  for (const auto& r : board.ReadFileDb()) conferences.push_back(r.Conference);
  // Kinds 4 and 132 were renumbered (0 to 23, 5 to 4); kinds 0 and 2 and the out-of-range 30 and
  // 1000 kept their values.
  EXPECT_EQ(conferences, (std::vector<uint16_t>{23, 4, 0, 0, 30, 1000}));
  EXPECT_EQ(board.ReadFileDb()[1].Kind, 132);

  // One "Renaming" line per conference, then one dot each, then the list and record steps.
  std::string expected = "Renaming: 0 -> 23\n";
  for (int k = 1; k <= 23; ++k) {
    expected += "Renaming: " + std::to_string(k) + " -> " + std::to_string(k - 1) + "\n";
  }
  expected += std::string(24, '.') +
              "\nRenaming areas in PELKBMSG.CFG...\n"
              "\nUpdating PELKFIL.DAT...\n\n"
              "Remember to run PELK PCFG's Conference Setup for each node to update\n"
              "Resume/FileInfo/Post pointers!\n";
  EXPECT_EQ(run.out.str(), expected);
}

// With the identity order, the only change is the three-digit form of the numbers in the list.
TEST(ApplyConferenceOrder, IdentityOrderKeepsEveryFile) {
  ReorderBoard board;
  SetUpBoard(board);
  auto before = board.Snapshot();
  Driver run(board.fs(), board.config());

  ApplyConferenceOrder(run.ctx, IdentityOrder(kConferenceCapacity));

  auto after = board.Snapshot();
  std::string list = kList;
  list.replace(list.find("A 0 "), 4, "A 000 ");
  list.replace(list.find("B 5 "), 4, "B 005 ");
  list.replace(list.find("C 23 "), 5, "C 023 ");
  before["pelkbmsg.cfg"].assign(list.begin(), list.end());
  EXPECT_EQ(testing::SnapshotDiff(before, after), "");
}

// Every failure the renames would meet is found before the first change.
TEST(ApplyConferenceOrder, PreflightRefusesWithNothingChanged) {
  struct Case {
    const char* what;
    std::function<void(ReorderBoard&)> spoil;
    int code;
    const char* path;
  } cases[] = {
      {"missing msgtext", [](ReorderBoard& b) { std::remove(b.Main("msgtext.005").c_str()); },
       2, "MAIN\\msgtext.005"},
      {"missing msgusr of the last conference",
       [](ReorderBoard& b) { std::remove(b.Main("msgusr.023").c_str()); }, 2,
       "MAIN\\msgusr.023"},
      {"leftover temporary name",
       [](ReorderBoard& b) { WriteText(b.Main("___heade.010"), "old"); }, 5,
       "MAIN\\msgheade.011"},
      {"leftover temporary info name where no areainfo moves",
       [](ReorderBoard& b) { WriteText(b.Info("___info.010"), "old"); }, 5,
       "INFO\\areainfo.011"},
      // It would stay behind under its number and block the one moving in.
      {"write-protected areainfo",
       [](ReorderBoard& b) {
         WriteText(b.Info("areainfo.003"), "locked");
         ::chmod(b.Info("areainfo.003").c_str(), 0444);
       },
       5, "INFO\\areainfo.003"},
      {"write-protected msgheade",
       [](ReorderBoard& b) { ::chmod(b.Main("msgheade.007").c_str(), 0444); }, 5,
       "MAIN\\msgheade.007"},
  };
  // Each case gets a fresh board, spoils it and expects the given DOS code and path, with nothing
  // changed and nothing printed.
  for (const auto& c : cases) {
    ReorderBoard board;
    SetUpBoard(board);
    c.spoil(board);
    auto before = board.Snapshot();
    Driver run(board.fs(), board.config());
    try {
      ApplyConferenceOrder(run.ctx, ZeroToEnd());
      ADD_FAILURE() << c.what << ": no error";
    } catch (const DosError& e) {
      EXPECT_EQ(e.code(), c.code) << c.what;
      EXPECT_EQ(e.path(), c.path) << c.what;
    }
    EXPECT_EQ(testing::SnapshotDiff(before, board.Snapshot()), "") << c.what;
    EXPECT_EQ(run.out.str(), "") << c.what;
  }
}

// A failure at any operation of the update ends it with the operation's
// error. Before the journal is written nothing has changed; after it, the
// next run finishes the update from the journal, whatever was done.
TEST(ApplyConferenceOrder, FailureAtEveryOperationIsFinishedByTheNextRun) {
  std::vector<std::string> log;
  std::map<std::string, std::vector<uint8_t>> done, untouched;
  {
    ReorderBoard board;
    SetUpBoard(board);
    untouched = board.Snapshot();
    FaultFileSystem fs(board.fs());
    fs.set_logging(true);
    Driver run(fs, board.config());
    ApplyConferenceOrder(run.ctx, ZeroToEnd());
    log = fs.log();
    done = board.Snapshot();
  }
  // The DOS error code expected when an operation of each kind fails.
  const std::map<std::string, int> fitting = {
      {"open", 2},      {"create", 5},      {"rename", 5},     {"replace", 5},
      {"read", 100},    {"write", 101},     {"sync", 101},     {"close", 101},
      {"seek", 25},     {"exists", 3},      {"list", 3},       {"position", 25},
      {"size", 100},    {"createfresh", 5}, {"resolve", 3},    {"syncdir", 101},
      {"syncall", 101}, {"lock", 31},       {"erase", 5},      {"truncate", 101},
      {"check", 5}};
  // first_rename and list_start are 1-based operation numbers; list_start is the first operation
  // naming pelkbmsg.
  long first_rename = 0;
  for (size_t i = 0; i < log.size() && first_rename == 0; ++i) {
    if (log[i].find(" rename ") != std::string::npos) first_rename = static_cast<long>(i) + 1;
  }
  ASSERT_GT(first_rename, 0);
  long list_start = 0;
  for (size_t i = 0; i < log.size() && list_start == 0; ++i) {
    if (log[i].find("pelkbmsg") != std::string::npos) list_start = static_cast<long>(i) + 1;
  }
  int finished = 0;
  // Every operation from the list rewrite on; samples of the checks and of
  // the renames, which repeat the same operations for every conference.
  for (long k = 1; k <= static_cast<long>(log.size());
       k += k < first_rename ? 7 : k < list_start ? 3 : 1) {
    std::string op = log[k - 1].substr(log[k - 1].find(' ') + 1);
    op = op.substr(0, op.find(' '));
    ReorderBoard board;
    SetUpBoard(board);
    FaultFileSystem fs(board.fs());
    fs.FailAt(k);
    Driver run(fs, board.config());
    int code = ErrorOf([&] { ApplyConferenceOrder(run.ctx, ZeroToEnd()); });
    // An optional file that cannot be opened is skipped without an error.
    bool probe = op == "open" && log[k - 1].find("info.") != std::string::npos;
    ASSERT_EQ(code, probe ? 0 : fitting.at(op)) << log[k - 1];
    auto state = board.Snapshot();
    // Without a journal, the board must be fully untouched or fully done; nothing may lie in
    // between.
    if (!state.count("pelkutls.jnl")) {
      // Not yet begun, or committed (the failure came after the journal
      // was removed).
      ASSERT_TRUE(testing::SnapshotDiff(untouched, state).empty() ||
                  testing::SnapshotDiff(done, state).empty())
          << log[k - 1] << "\n" << testing::SnapshotDiff(untouched, state);
      continue;
    }
    // With a journal present, the list is still either the old one or the new one.
    ASSERT_TRUE(state["pelkbmsg.cfg"] == untouched["pelkbmsg.cfg"] ||
                state["pelkbmsg.cfg"] == done["pelkbmsg.cfg"])
        << log[k - 1];
    // A new Context stands for the next run; finishing from the journal must reach the clean run's
    // end state.
    std::ostringstream out, err;
    Context next(board.fs(), out, {}, err);
    ASSERT_TRUE(FinishInterruptedUpdate(next)) << log[k - 1];
    ASSERT_EQ(testing::SnapshotDiff(done, board.Snapshot()), "") << log[k - 1];
    ++finished;
  }
  EXPECT_GT(finished, 0);
}

}  // namespace
}  // namespace pelk
