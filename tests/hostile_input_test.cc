// Whole runs on hostile boards: truncated and oversized files, records of
// random bytes, names of 255 characters, missing folders, a read-only
// board, and directories where files belong. Every run must end with its
// own message or the run-time error report (the exit code being the
// report's number), and leave every file alone that the run did not
// complete before it stopped.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <sstream>

#include "app/startup.h"
#include "tests/support/fault_sweep.h"
#include "tests/support/reliability_boards.h"

namespace pelk {
namespace {

namespace fs = std::filesystem;
using testing::Pattern;
using testing::Tree;

enum class Board { kTavi, kStartup, kPupdate };

struct HostileCase {
  std::string name;
  Board board;
  std::function<void(const std::string& dir)> spoil;
  std::vector<std::string> args;
  int code;                   // expected exit code
  std::string last_line;      // the start of the output's last line
  std::set<std::string> may_change = {};  // steps completed before the stop
};

std::vector<uint8_t> RandomBytes(size_t size, unsigned seed) {
  std::mt19937 gen(seed);
  std::vector<uint8_t> b(size);
  for (auto& x : b) x = static_cast<uint8_t>(gen());
  return b;
}

void Truncate(const std::string& path, size_t size) {
  auto bytes = testing::ReadFile(path);
  bytes.resize(std::min(bytes.size(), size));
  testing::WriteFile(path, bytes);
}

void Grow(const std::string& path, size_t extra) {
  auto bytes = testing::ReadFile(path);
  auto more = RandomBytes(extra, 7);
  bytes.insert(bytes.end(), more.begin(), more.end());
  testing::WriteFile(path, bytes);
}

void MakeDirectoryOf(const std::string& path) {
  fs::remove(path);
  fs::create_directory(path);
}

void ReadOnlyBoard(const std::string& dir) {
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.is_regular_file()) {
      fs::permissions(e.path(), fs::perms::owner_write | fs::perms::group_write |
                                    fs::perms::others_write,
                      fs::perm_options::remove);
    }
  }
}

void Build(Board board, const std::string& dir) {
  switch (board) {
    case Board::kTavi: {
      testing::TaviInstallation t;
      testing::BuildTaviBoard(t);
      fs::copy(t.dir.path(), dir, fs::copy_options::recursive);
      break;
    }
    case Board::kStartup:
      testing::BuildStartupBoard(dir);
      break;
    case Board::kPupdate:
      testing::WriteFile(dir + "/pelkcfg.1", Pattern(1102, 1));
      testing::WriteFile(dir + "/pelkcfg.2", Pattern(1102, 2));
      break;
  }
}

const std::set<std::string> kNodeFiles = {"NODES/pelknode", "pelkevt", "MAIN/sysnote",
                                          "pelkstat.2"};
const std::string kTooLong(255, 'n');

std::vector<HostileCase> Cases() {
  const std::vector<std::string> pt2p = {"PT2P", "tavi.cfg"};
  const std::vector<std::string> node = {"2", "2"};
  const std::vector<std::string> pupdate = {"PUPDATE", "C"};
  auto at = [](std::string rel, std::function<void(const std::string&)> f) {
    return [rel, f](const std::string& dir) { f(dir + "/" + rel); };
  };
  auto cut = [](size_t n) { return [n](const std::string& p) { Truncate(p, n); }; };
  auto grow = [](size_t n) { return [n](const std::string& p) { Grow(p, n); }; };
  auto random = [](size_t n) {
    return [n](const std::string& p) { testing::WriteFile(p, RandomBytes(n, 1)); };
  };
  return {
      // PT2P checks the whole installation before it writes anything.
      {"tavi.cfg truncated", Board::kTavi, at("tavi.cfg", cut(100)), pt2p, 100,
       "Runtime error 100: read tavi.cfg"},
      {"users.dat with half a record", Board::kTavi, at("MAIN/users.dat", cut(512 + 256)),
       pt2p, 100, "Runtime error 100: read MAIN\\users.dat"},
      {"message.00 with half a record", Board::kTavi, at("MAIN/message.00", cut(62 + 30)),
       pt2p, 100, "Runtime error 100: read MAIN\\message.00"},
      {"fildir with half a record", Board::kTavi, at("MAIN/fildir", cut(256 + 1)), pt2p, 100,
       "Runtime error 100: read MAIN\\fildir"},
      {"tavi.cfg of random bytes", Board::kTavi, at("tavi.cfg", random(8813)), pt2p, 9,
       "Cannot convert: the highest conference is"},
      {"users.dat of random records", Board::kTavi, at("MAIN/users.dat", random(3 * 512)),
       pt2p, -1, ""},
      {"message.00 of random records, senders beyond users.dat", Board::kTavi,
       at("MAIN/message.00", random(4 * 62)), pt2p, -1, ""},
      {"users.dat is a directory", Board::kTavi, at("MAIN/users.dat", MakeDirectoryOf), pt2p,
       5, "Runtime error 005"},
      {"MAIN missing", Board::kTavi, [](const std::string& d) { fs::remove_all(d + "/MAIN"); },
       pt2p, 3, "Runtime error 003"},
      {"TAVI configuration name of 255 characters", Board::kTavi, [](const std::string&) {},
       {"PT2P", kTooLong}, 2, "Runtime error 002"},
      {"read-only TAVI installation", Board::kTavi, ReadOnlyBoard, pt2p, 5,
       "Runtime error 005"},
      // Node start-up.
      {"pelkcfg.2 truncated", Board::kStartup, at("pelkcfg.2", cut(1000)), node, 100,
       "Runtime error 100: read pelkcfg.2"},
      {"pelkcfg.2 is a directory", Board::kStartup, at("pelkcfg.2", MakeDirectoryOf), node, 2,
       "Please configure PELK"},
      {"configuration suffix of 248 characters", Board::kStartup, [](const std::string&) {},
       {"2", std::string(248, 's')}, 2, "Please configure PELK"},
      {"read-only board", Board::kStartup, ReadOnlyBoard, node, 2, "Please configure PELK"},
      {"pelkfil.cfg missing", Board::kStartup,
       [](const std::string& d) { fs::remove(d + "/pelkfil.cfg"); }, node, 68,
       "Can't find PELKFIL.CFG!", kNodeFiles},
      {"pelkfil.cfg is a directory", Board::kStartup, at("pelkfil.cfg", MakeDirectoryOf), node,
       68, "Can't find PELKFIL.CFG!", kNodeFiles},
      {"empty statistics file", Board::kStartup, at("pelkstat.2", cut(0)), node, 100,
       "Runtime error 100: read pelkstat.2", {"NODES/pelknode", "pelkevt", "MAIN/sysnote"}},
      {"statistics file of one record", Board::kStartup,
       at("pelkstat.2", cut(DailyStatsRecord::kSize)), node, 100,
       "Runtime error 100: read pelkstat.2", {"NODES/pelknode", "pelkevt", "MAIN/sysnote"}},
      {"main directory missing", Board::kStartup,
       [](const std::string& d) { fs::remove_all(d + "/MAIN"); }, node, 3,
       "Runtime error 003", {"NODES/pelknode", "pelkevt"}},
      {"node directory is a file", Board::kStartup,
       [](const std::string& d) {
         fs::remove_all(d + "/NODES");
         testing::WriteText(d + "/NODES", "x");
       },
       node, 3, "Runtime error 003"},
      {"pelkfil.dat is a directory", Board::kStartup, at("MAIN/pelkfil.dat", MakeDirectoryOf),
       node, 5, "Runtime error 005", kNodeFiles},
      // PUPDATE refuses what is not in the step's source layout.
      {"pelkcfg.1 truncated", Board::kPupdate, at("pelkcfg.1", cut(1000)), pupdate, 16,
       "Done.", {"pelkcfg.2"}},
      {"pelkcfg.1 oversized", Board::kPupdate, at("pelkcfg.1", grow(5000)), pupdate, 16,
       "Done.", {"pelkcfg.2"}},
      {"read-only configuration files", Board::kPupdate, ReadOnlyBoard, pupdate, 5,
       "Runtime error 005"},
  };
}

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class HostileInputTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileInputTest, EndsWithAReportAndLeavesTheRestAlone) {
  const HostileCase& c = GetParam();
  testing::TempDir top;
  const std::string dir = top / "board";
  fs::create_directory(dir);
  Build(c.board, dir);
  c.spoil(dir);
  const Tree before = testing::SnapshotTree(dir);

  HostFileSystem host(dir);
  host.SetToday(Date{1992, 1, 15, 3});
  std::ostringstream out;
  int code = RunProgram(c.args, host, out, [] { return std::unique_ptr<Console>(); });
  std::string text = out.str();
  std::string last = text.substr(text.rfind('\n', text.size() - 2) + 1);
  if (c.code >= 0) {
    EXPECT_EQ(code, c.code) << text;
    EXPECT_EQ(last.rfind(c.last_line, 0), 0u) << text;
  } else {
    // Random records: the run may succeed, but if it stops it says why.
    if (code != 0) {
      EXPECT_EQ(last.rfind("Runtime error ", 0), 0u) << text;
      EXPECT_EQ(std::stoi(last.substr(14, 3)), code) << text;
    }
    return;  // a run that went through changes files, as it should
  }
  EXPECT_NE(code, 0);
  const Tree after = testing::SnapshotTree(dir);
  for (const auto& [path, bytes] : before) {
    if (c.may_change.count(path)) continue;
    EXPECT_EQ(testing::FileIn(after, path), bytes) << path << " changed";
  }
  for (const auto& [path, bytes] : after) {
    if (c.may_change.count(path)) continue;
    EXPECT_TRUE(before.count(path)) << path << " was created";
  }
}

INSTANTIATE_TEST_SUITE_P(Boards, HostileInputTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) {
                           std::string n;
                           for (char ch : info.param.name) {
                             n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           }
                           return n;
                         });

}  // namespace
}  // namespace pelk
