/*
 * Tests node start-up on a StartupBoard that holds pelkcfg.1. Each test shapes the board's files,
 * then runs either NodeStartUp alone, through a context with a chosen command state, or the whole
 * program through RunProgram. It then compares the files byte for byte with contents built by the
 * helpers here. NodeFile and StatsFile build both the prepared and the expected files with the
 * same encoders the start-up uses. The failure table spoils one thing on a fresh board per case
 * and checks the exit code and the start of the report.
 */
#include "common/node_startup.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/startup.h"
#include "formats/daily_stats.h"
#include "formats/node_status.h"
#include "tests/support/board_check.h"
#include "tests/support/startup_board.h"

namespace pelk {
namespace {

using testing::FileExists;
using testing::MakeDate;
using testing::ReadFile;
using testing::StartupBoard;
using testing::WriteFile;

// Record indexes in the cases are 0 and up, so -1 cannot be mistaken for an old record.
constexpr int kInitial = -1;  // an initial node status record

// Record k gets fields that differ from the initial record and from every other k, so a kept,
// moved or reset record shows in the byte comparison.
NodeStatusRecord OldNodeRecord(int k) {
  NodeStatusRecord r;
  r.ValueA = static_cast<uint8_t>(10 + k);
  r.ValueB = static_cast<uint16_t>(1000 + k);
  r.Text = "node " + std::to_string(k);
  return r;
}

// Encodes the records back to back in list order; an empty list gives no bytes, which is the
// expected file when NodeCount is 0.
std::vector<uint8_t> NodeFile(const std::vector<int>& records) {
  std::vector<uint8_t> bytes;
  for (int k : records) {
    auto r = (k == kInitial ? NodeStatusRecord::Initial() : OldNodeRecord(k)).Encode();
    bytes.insert(bytes.end(), r.begin(), r.end());
  }
  return bytes;
}

// Statistics records with distinct values; record i belongs to the day
// `day0` - i.
std::vector<uint8_t> StatsFile(uint8_t day0, size_t records) {
  std::vector<uint8_t> bytes;
  uint8_t day = day0;
  for (size_t i = 0; i < records; ++i) {
    DailyStatsRecord r;
    r.DayOfWeek = day;
    // Each field of each record is distinct and nonzero: record 2 holds 201 to 206. A record that
    // moved by one place therefore never matches its old position.
    for (size_t j = 0; j < 6; ++j) r.DayValues[j] = static_cast<uint16_t>(100 * i + j + 1);
    auto e = r.Encode();
    bytes.insert(bytes.end(), e.begin(), e.end());
    day = PreviousDayOfWeek(day);
  }
  return bytes;
}

// Only the day is set, as in the record that NewDay writes for today.
std::vector<uint8_t> NewStatsRecord(uint8_t day) {
  DailyStatsRecord r;
  r.DayOfWeek = day;
  auto e = r.Encode();
  return {e.begin(), e.end()};
}

// `a` is taken by value, so callers can chain calls on a temporary.
std::vector<uint8_t> Concat(std::vector<uint8_t> a, std::span<const uint8_t> b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A board with pelkcfg.1 for node 2 of 3.
struct NodeBoard {
  // Saved at once, so both StartUp and RunArgs find a configuration unless a test removes it.
  NodeBoard() { board.SaveConfigAs("1"); }

  // Skips the program's argument handling, so a test can pick the command state that
  // UpdateNodeStatusFile branches on.
  bool StartUp(uint8_t state) {
    Context ctx = board.MakeContext(state);
    return NodeStartUp(ctx);
  }
  // Runs the whole program on the board's file system and output stream; the console factory
  // returns none.
  int RunArgs(const std::vector<std::string>& args) {
    return RunProgram(args, board.fs, board.out,
                      []() -> std::unique_ptr<Console> { return nullptr; });
  }
  // Host path of a board file, for setting it up or checking it with std::filesystem outside the
  // program's file system.
  std::string Host(const std::string& rel) { return board.dir / rel; }

  StartupBoard board;
};

class NodeStartUpTest : public ::testing::Test, public NodeBoard {};

TEST_F(NodeStartUpTest, NodeStatusFileEndsWithNodeCountRecords) {
  struct Case {
    const char* what;
    uint16_t node_count, node_number;
    uint8_t state;
    std::vector<int> before;  // empty: no file
    size_t tail_bytes;        // a cut-short record after `before`
    std::vector<int> after;
  };
  // Trace of "surplus cut, own record anew": five records with NodeCount 2 and node 2. Nothing is
  // appended, record 1 is rewritten as initial, and the cut after two records drops records 2 to
  // 4, giving {0, initial}. In the PFORDER state the own record is not reset, giving {0, 1}.
  const Case cases[] = {
      {"missing, node form", 3, 2, kStateNodeStartUp, {}, 0, {kInitial, kInitial, kInitial}},
      {"missing, PCORDER", 3, 2, kStatePcorder, {}, 0, {kInitial, kInitial, kInitial}},
      {"surplus cut, own record anew", 2, 2, kStateNodeStartUp, {0, 1, 2, 3, 4}, 0,
       {0, kInitial}},
      {"surplus cut, PFORDER keeps own", 2, 2, kStatePforder, {0, 1, 2, 3, 4}, 0, {0, 1}},
      {"grown, own record anew", 4, 3, kStateNodeStartUp, {0, 1, 2}, 0,
       {0, 1, kInitial, kInitial}},
      {"NodeCount 0", 0, 1, kStateNodeStartUp, {0, 1, 2, 3}, 0, {}},
      {"NodeNumber 0", 3, 0, kStateNodeStartUp, {0, 1}, 0, {0, 1, kInitial}},
      {"NodeNumber above count", 3, 4, kStateNodeStartUp, {0, 1, 2, 3}, 0, {0, 1, 2}},
      {"cut-short record replaced", 2, 1, kStatePcorder, {0}, 20, {0, kInitial}},
  };
  for (const Case& c : cases) {
    // The configuration is saved again for each case because NodeCount and NodeNumber change. The
    // old status file is removed so that a case with an empty `before` starts with no file.
    board.config.NodeCount = c.node_count;
    board.config.NodeNumber = c.node_number;
    board.SaveConfigAs("1");
    std::string path = Host("NODES/pelknode");
    std::filesystem::remove(path);
    if (!c.before.empty()) {
      auto bytes = NodeFile(c.before);
      // The 0x77 tail leaves the size off a multiple of the record size. The floor division in
      // UpdateNodeStatusFile counts one whole record, so appending starts at record 1 and
      // overwrites the tail.
      bytes.resize(bytes.size() + c.tail_bytes, 0x77);
      WriteFile(path, bytes);
    }
    ASSERT_TRUE(StartUp(c.state)) << c.what;
    EXPECT_EQ(ReadFile(path), NodeFile(c.after)) << c.what;
  }
}

TEST_F(NodeStartUpTest, MissingEventCalendarHoldsTheDayNumber) {
  struct Case {
    Date date;
    uint16_t day_number;
  };
  const Case cases[] = {
      {MakeDate(1992, 1, 1), 34223},
      {MakeDate(1992, 3, 15), 34299},
      {MakeDate(2000, 1, 1), 37199},
      {MakeDate(2080, 1, 1), 1423},  // after the count wrapped in March 2076
  };
  for (const Case& c : cases) {
    std::filesystem::remove(Host("pelkevt"));
    board.fs.SetToday(c.date);
    ASSERT_TRUE(StartUp(kStateNodeStartUp));
    auto bytes = ReadFile(Host("pelkevt"));
    ASSERT_EQ(bytes.size(), 1746u);
    // Every word of the calendar must hold the same value, read low byte first.
    for (size_t i = 0; i < bytes.size(); i += 2) {
      ASSERT_EQ(bytes[i] | (bytes[i + 1] << 8), c.day_number) << c.date.year << " word " << i / 2;
    }
  }
}

TEST_F(NodeStartUpTest, ExistingCalendarAndSystemNoteAreKept) {
  // These contents are ones no start-up would write, so any rewrite shows; the calendar's contents
  // are not checked, only whether it opens.
  WriteFile(Host("pelkevt"), {1, 2, 3});
  WriteFile(Host("MAIN/sysnote"), {'h', 'i'});
  ASSERT_TRUE(StartUp(kStateNodeStartUp));
  EXPECT_EQ(ReadFile(Host("pelkevt")), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(ReadFile(Host("MAIN/sysnote")), (std::vector<uint8_t>{'h', 'i'}));
}

TEST_F(NodeStartUpTest, MissingSystemNoteIsCreatedEmptyInMainDir) {
  // Run in the PCORDER state: the note is made in MainDir whatever the command state.
  ASSERT_TRUE(StartUp(kStatePcorder));
  ASSERT_TRUE(FileExists(Host("MAIN/sysnote")));
  EXPECT_TRUE(ReadFile(Host("MAIN/sysnote")).empty());
}

TEST_F(NodeStartUpTest, MissingStatisticsCoverTheWeekEndingToday) {
  board.fs.SetToday(MakeDate(1992, 1, 1));  // a Wednesday
  ASSERT_TRUE(StartUp(kStateNodeStartUp));
  std::vector<uint8_t> expected;
  // Record i belongs to today minus i days, counting down from 3 and wrapping from 0 to 6 as
  // PreviousDayOfWeek does.
  for (uint8_t day : {3, 2, 1, 0, 6, 5, 4}) expected = Concat(expected, NewStatsRecord(day));
  EXPECT_EQ(ReadFile(Host("pelkstat.2")), expected);
}

TEST_F(NodeStartUpTest, StatisticsAdvanceOneRecordOnANewDayOfTheWeek) {
  const uint8_t kMonday = 1;
  struct Case {
    const char* what;
    Date today;
    size_t records;
    bool shifted;
  };
  // Only the day of the week is compared, so a file made on a Monday one week earlier is kept
  // unchanged. "longer file" has nine records: a shift writes seven from offset 0, so records 7
  // and 8 stay where they were and record 6 is lost. Six records are just enough for a shift,
  // which grows the file to seven.
  const Case cases[] = {
      {"same day", MakeDate(1992, 1, 6), 7, false},
      {"a week later", MakeDate(1992, 1, 13), 7, false},
      {"Monday to Thursday", MakeDate(1992, 1, 9), 7, true},
      {"Monday to Tuesday", MakeDate(1992, 1, 7), 7, true},
      {"longer file keeps its tail", MakeDate(1992, 1, 9), 9, true},
      {"six records grow to seven", MakeDate(1992, 1, 9), 6, true},
  };
  for (const Case& c : cases) {
    const auto before = StatsFile(kMonday, c.records);
    WriteFile(Host("pelkstat.2"), before);
    board.fs.SetToday(c.today);
    ASSERT_TRUE(StartUp(kStateNodeStartUp)) << c.what;
    std::vector<uint8_t> expected = before;
    if (c.shifted) {
      // Six old records survive a shift, one place up, and anything past record 6 of `before` is
      // left in place.
      const size_t kept = 6 * DailyStatsRecord::kSize;
      expected = Concat(NewStatsRecord(static_cast<uint8_t>(c.today.day_of_week)),
                        std::span(before).first(kept));
      if (before.size() > kept + DailyStatsRecord::kSize) {
        expected = Concat(expected, std::span(before).subspan(kept + DailyStatsRecord::kSize));
      }
    }
    EXPECT_EQ(ReadFile(Host("pelkstat.2")), expected) << c.what;
  }
}

TEST_F(NodeStartUpTest, NodeFormBuildsEveryFileAndWritesNothing) {
  // The argument "3" selects the node start-up form, which must print nothing and leave every file
  // at its start-up size.
  EXPECT_EQ(RunArgs({"3"}), 0);
  EXPECT_EQ(board.out.str(), "");
  EXPECT_EQ(ReadFile(Host("NODES/pelknode")).size(), 3u * 49);
  EXPECT_EQ(ReadFile(Host("pelkevt")).size(), 1746u);
  EXPECT_TRUE(FileExists(Host("MAIN/sysnote")));
  EXPECT_EQ(ReadFile(Host("pelkstat.2")).size(), 7u * 13);
  // Areas 0 and 1 of pelkfil.dat {0, 1, 1}.
  EXPECT_EQ(ReadFile(Host("MAIN/pelkfil.idx")),
            (std::vector<uint8_t>{0, 0, 0, 0, 1, 0, 2, 0, 3, 0, 0xFF, 0xFF}));
  EXPECT_EQ(testing::CheckBoard(board.dir.path()), "");
}

TEST_F(NodeStartUpTest, SecondParameterNamesTheConfiguration) {
  // With pelkcfg.1 gone, the run can only succeed by loading pelkcfg.abc. The node count and
  // number saved there show in the status file's size and in the name pelkstat.3.
  std::filesystem::remove(Host("pelkcfg.1"));
  board.config.NodeCount = 4;
  board.config.NodeNumber = 3;
  board.SaveConfigAs("abc");
  EXPECT_EQ(RunArgs({"3", "abc"}), 0);
  EXPECT_EQ(ReadFile(Host("NODES/pelknode")).size(), 4u * 49);
  EXPECT_TRUE(FileExists(Host("pelkstat.3")));
}

TEST_F(NodeStartUpTest, MissingConfigurationTouchesNothing) {
  std::filesystem::remove(Host("pelkcfg.1"));
  // NodeStartUp returns before any write when the configuration cannot be loaded, so neither
  // pelknode nor pelkevt may exist afterwards.
  EXPECT_EQ(RunArgs({"3"}), 2);
  EXPECT_EQ(board.out.str(),
            "\nFile \"PELKCFG.*\" not found!\n"
            "Please configure PELK with command \"PELK PCFG\".\n");
  EXPECT_FALSE(FileExists(Host("NODES/pelknode")));
  EXPECT_FALSE(FileExists(Host("pelkevt")));
}

// Clears only the owner's write bit, so opening the file for writing fails while reading still
// works.
void MakeReadOnly(const std::string& path) {
  std::filesystem::permissions(path, std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
}

TEST_F(NodeStartUpTest, FailuresEndWithTheRunTimeErrorReport) {
  struct Case {
    const char* what;
    std::function<void(NodeBoard&)> spoil;
    int code;
    std::string report;  // start of the output
  };
  // The cases follow the start-up order: node directory and status file, calendar, main directory,
  // statistics, file database, area list. "statistics file empty" fails on the first one-record
  // read. Five records cannot fill the six places a shift reads, so ReadExact fails there too. A
  // missing area list gives its own message instead of a runtime error report.
  const Case cases[] = {
      {"configuration in an older layout",
       [](NodeBoard& t) {
         auto bytes = ReadFile(t.Host("pelkcfg.1"));
         bytes.resize(1825);
         WriteFile(t.Host("pelkcfg.1"), bytes);
       },
       100, "Runtime error 100"},
      {"node directory missing",
       [](NodeBoard& t) {
         t.board.config.NodeDir = "NOWHERE\\";
         t.board.SaveConfigAs("1");
       },
       3, "Runtime error 003"},
      {"node status file read-only",
       [](NodeBoard& t) {
         WriteFile(t.Host("NODES/pelknode"), NodeFile({0, 1, 2}));
         MakeReadOnly(t.Host("NODES/pelknode"));
       },
       5, "Runtime error 005"},
      {"event calendar read-only",
       [](NodeBoard& t) {
         WriteFile(t.Host("pelkevt"), {1, 2});
         MakeReadOnly(t.Host("pelkevt"));
       },
       5, "Runtime error 005"},
      {"main directory missing",
       [](NodeBoard& t) {
         t.board.config.MainDir = "NOWHERE\\";
         t.board.SaveConfigAs("1");
       },
       3, "Runtime error 003"},
      {"statistics file empty",
       [](NodeBoard& t) { WriteFile(t.Host("pelkstat.2"), {}); }, 100,
       "Runtime error 100"},
      {"statistics too short for a shift",
       [](NodeBoard& t) { WriteFile(t.Host("pelkstat.2"), StatsFile(1, 5)); }, 100,
       "Runtime error 100"},
      {"file database missing",
       [](NodeBoard& t) { std::filesystem::remove(t.Host("MAIN/pelkfil.dat")); }, 2,
       "Runtime error 002"},
      {"area list missing",
       [](NodeBoard& t) { std::filesystem::remove(t.Host("pelkfil.cfg")); }, 68,
       "Can't find PELKFIL.CFG!\n"},
  };
  for (const Case& c : cases) {
    // Each case starts from a new board, so one case's spoiled file or configuration never carries
    // over to the next.
    NodeBoard t;  // a fresh board per case
    c.spoil(t);
    EXPECT_EQ(t.RunArgs({"3"}), c.code) << c.what;
    // rfind with position 0 returns 0 only when the output begins with the expected report.
    EXPECT_EQ(t.board.out.str().rfind(c.report, 0), 0u) << c.what << ": " << t.board.out.str();
  }
}

}  // namespace
}  // namespace pelk
