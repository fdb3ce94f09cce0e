// Whole runs on hostile boards: truncated and oversized files, records of
// random bytes, names of 255 characters, missing folders, a read-only
// board, directories, FIFOs and devices where files belong, and links
// that lead out of the drive. Every run must end, within a time bound,
// with its own message or the run-time error report (the exit code being
// the report's number), leave every file alone that the run did not
// complete before it stopped, and change nothing outside the board.
//
// Each board is drive C: (PELK_DRIVE_C) and the current directory; beside
// it lie "outside", "MAIN", "NODES" and "INFO", where a path that climbed out
// of the drive would land.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "app/startup.h"
#include "tests/support/fault_sweep.h"
#include "tests/support/reliability_boards.h"
#include "tests/support/scripted_console.h"

namespace pelk {
namespace {

namespace fs = std::filesystem;
using testing::Pattern;
using testing::Tree;

enum class Board { kTavi, kStartup, kPupdate, kReorder };

struct HostileCase {
  std::string name;
  Board board;
  std::function<void(const std::string& dir)> spoil;
  std::vector<std::string> args;
  int code;                   // expected exit code
  std::string last_line;      // the start of the output's last line
  // Steps completed before the stop: paths, or folders ending in "/";
  // "" for a run that may have changed anything before it stopped.
  std::set<std::string> may_change = {};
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
    case Board::kReorder:
      testing::BuildReorderBoard(dir, 24, 4);
      break;
  }
}

void MakeFifo(const std::string& path) {
  fs::remove_all(path);
  if (::mkfifo(path.c_str(), 0644) != 0) throw std::runtime_error("mkfifo " + path);
}

// Replaces the file or folder at `path` by a symbolic link to `target`.
std::function<void(const std::string&)> LinkTo(const std::string& target) {
  return [target](const std::string& path) {
    fs::remove_all(path);
    fs::create_symlink(target, path);
  };
}

// A link to the folder beside the board, as the board's own path names it.
std::function<void(const std::string&)> LinkBeside(const std::string& name) {
  return [name](const std::string& path) {
    fs::remove_all(path);
    fs::create_symlink("../" + name, path);
  };
}

// The configuration file of a board with other directory fields.
void SetDirectories(const std::string& config_path, const std::string& main_dir,
                    const std::string& second_dir, bool node_dir) {
  auto bytes = testing::ReadFile(config_path);
  ConfigRecord config = ConfigRecord::Decode(std::span(bytes).first<ConfigRecord::kSize>());
  config.MainDir = main_dir;
  (node_dir ? config.NodeDir : config.InfoDir) = second_dir;
  auto encoded = config.Encode();
  testing::WriteFile(config_path, {encoded.begin(), encoded.end()});
}

// A run of the program in a child process, so that one that hangs on a
// special file is ended and reported instead of stopping the tests.
struct Outcome {
  int code = -1;
  std::string out;
  bool hung = false;
};

constexpr auto kTimeBound = std::chrono::seconds(30);  // sanitizer builds are slow

Outcome RunBounded(const std::string& board, const std::vector<std::string>& args) {
  testing::TempDir scratch;
  const std::string out_path = scratch / "out";
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int code = 254;
    std::ostringstream out;
    try {
      std::array<std::string, 26> drives;
      drives['C' - 'A'] = board;
      HostFileSystem host(board, drives);
      host.SetToday(Date{1992, 1, 15, 3});
      // The reorders' editor: area or conference 0 dragged two places down.
      auto opener = [] {
        using namespace testing;
        return std::unique_ptr<Console>(std::make_unique<ScriptedConsole>(
            Keys({{kSpace}, kDown, kDown, {kSpace}, {kEsc}})));
      };
      code = RunProgram(args, host, out, opener);
    } catch (const std::exception& e) {
      out << "uncaught: " << e.what() << "\n";
    }
    testing::WriteText(out_path, out.str());
    ::_exit(code);
  }
  Outcome o;
  int status = 0;
  auto deadline = std::chrono::steady_clock::now() + kTimeBound;
  while (::waitpid(pid, &status, WNOHANG) != pid) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      o.hung = true;
      return o;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (testing::FileExists(out_path)) o.out = testing::ReadText(out_path);
  return o;
}

// top/board and, beside it, the folders a climbing path would reach, each
// with a file of its own.
struct Sandbox {
  testing::TempDir top;
  std::string board = top / "board";
  Sandbox() {
    fs::create_directory(board);
    for (const char* beside : {"outside", "MAIN", "NODES", "INFO"}) {
      fs::create_directory(top / beside);
      testing::WriteText(top / beside + "/victim.txt", "not the board's\r\n");
    }
  }
  // Everything beside the board.
  Tree Beside() const {
    Tree all = testing::SnapshotTree(top.path());
    for (auto it = all.begin(); it != all.end();) {
      it = it->first.rfind("board", 0) == 0 ? all.erase(it) : std::next(it);
    }
    return all;
  }
};

bool MayChange(const std::set<std::string>& may_change, const std::string& path) {
  for (const std::string& prefix : may_change) {
    if (path.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

const std::set<std::string> kNodeFiles = {"NODES/pelknode", "pelkevt", "MAIN/sysnote",
                                          "pelkstat.2"};
// What the node start-up before a reorder's editor writes on a reorder board.
const std::set<std::string> kReorderNodeFiles = {"pelknode", "pelkevt", "MAIN/sysnote",
                                                 "pelkstat.1", "MAIN/pelkfil.idx"};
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
      // FIFOs and devices where a file belongs: refused, never read or
      // waited on. A list that is probed ("can it be opened?") counts as
      // missing, as a folder there does.
      {"pelkfil.cfg is a FIFO", Board::kStartup, at("pelkfil.cfg", MakeFifo), node, 68,
       "Can't find PELKFIL.CFG!", kNodeFiles},
      {"pelkfil.cfg links to /dev/zero", Board::kStartup, at("pelkfil.cfg", LinkTo("/dev/zero")),
       node, 68, "Can't find PELKFIL.CFG!", kNodeFiles},
      {"pelkcfg.2 is a FIFO", Board::kStartup, at("pelkcfg.2", MakeFifo), node, 2,
       "Please configure PELK"},
      {"users.dat is a FIFO", Board::kTavi, at("MAIN/users.dat", MakeFifo), pt2p, 5,
       "Runtime error 005: open MAIN\\users.dat: access denied (not a regular file)"},
      {"pelkfil.cfg is a FIFO under PT2P", Board::kTavi, at("pelkfil.cfg", MakeFifo), pt2p, 5,
       "Runtime error 005: rename pelkfil.cfg: access denied (not a regular file)", {""}},
      {"pelkfil.cfg is a FIFO under PFORDER", Board::kReorder, at("pelkfil.cfg", MakeFifo),
       {"PFORDER"}, 68, "Can't find PELKFIL.CFG!", {""}},
      {"pelkbmsg.cfg is a FIFO", Board::kReorder, at("pelkbmsg.cfg", MakeFifo), {"PCORDER"}, 5,
       "Runtime error 005: open pelkbmsg.cfg: access denied (not a regular file)", {""}},
      {"pelkbmsg.cfg links to /dev/zero", Board::kReorder,
       at("pelkbmsg.cfg", LinkTo("/dev/zero")), {"PCORDER"}, 5,
       "Runtime error 005: open pelkbmsg.cfg: access denied (not a regular file)", {""}},
      // Links out of the drive are read, never written through.
      {"pelknode links outside the drive", Board::kStartup,
       at("NODES/pelknode", LinkTo("../../outside/victim.txt")), node, 5,
       "Runtime error 005: write NODES\\pelknode.: access denied (it leads to "},
      {"the node folder links outside the drive", Board::kStartup,
       at("NODES", LinkBeside("NODES")), node, 5,
       "Runtime error 005: create NODES\\pelknode.: access denied (it leads to "},
      {"the main folder links outside the drive", Board::kTavi,
       [](const std::string& d) {
         // TAVI's files are read there; nothing is written there.
         fs::remove_all(d + "/../MAIN");
         fs::rename(d + "/MAIN", d + "/../MAIN");
         fs::create_symlink("../MAIN", d + "/MAIN");
       },
       pt2p, 5, "Runtime error 005: create MAIN\\pelkusr.dat: access denied (it leads to ",
       {"pelkcfg.1"}},
      // The reorders find them before their first change (the node start-up
      // before the editor has done its part): no journal is left behind.
      {"pelkfil.dat links outside the drive under PFORDER", Board::kReorder,
       [](const std::string& d) {
         fs::rename(d + "/MAIN/pelkfil.dat", d + "/../outside/pelkfil.dat");
         fs::create_symlink("../../outside/pelkfil.dat", d + "/MAIN/pelkfil.dat");
       },
       {"PFORDER"}, 5,
       "Runtime error 005: rename MAIN\\pelkfil.dat: access denied (a symbolic link to ",
       kReorderNodeFiles},
      {"the information folder links outside the drive under PFORDER", Board::kReorder,
       [](const std::string& d) {
         fs::remove_all(d + "/../INFO");
         fs::rename(d + "/INFO", d + "/../INFO");
         fs::create_symlink("../INFO", d + "/INFO");
       },
       {"PFORDER"}, 5, "Runtime error 005: rename INFO\\____info.000: access denied (it leads to ",
       kReorderNodeFiles},
  };
}

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class HostileInputTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileInputTest, EndsWithAReportAndLeavesTheRestAlone) {
  const HostileCase& c = GetParam();
  Sandbox box;
  const std::string& dir = box.board;
  Build(c.board, dir);
  c.spoil(dir);
  const Tree before = testing::SnapshotTree(dir);
  const Tree beside = box.Beside();

  Outcome run = RunBounded(dir, c.args);
  ASSERT_FALSE(run.hung) << "the run did not end within the time bound";
  EXPECT_EQ(box.Beside(), beside) << "a file beside the board changed";
  const std::string& text = run.out;
  std::string last = text.substr(text.rfind('\n', text.size() - 2) + 1);
  if (c.code >= 0) {
    EXPECT_EQ(run.code, c.code) << text;
    EXPECT_EQ(last.rfind(c.last_line, 0), 0u) << text;
  } else {
    // Random records: the run may succeed, but if it stops it says why.
    if (run.code != 0) {
      EXPECT_EQ(last.rfind("Runtime error ", 0), 0u) << text;
      EXPECT_EQ(std::stoi(last.substr(14, 3)), run.code) << text;
    }
    return;  // a run that went through changes files, as it should
  }
  EXPECT_NE(run.code, 0);
  const Tree after = testing::SnapshotTree(dir);
  for (const auto& [path, bytes] : before) {
    if (MayChange(c.may_change, path)) continue;
    EXPECT_EQ(testing::FileIn(after, path), bytes) << path << " changed";
  }
  for (const auto& [path, bytes] : after) {
    if (MayChange(c.may_change, path)) continue;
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

// Boards as sysops keep them: lists and configuration files shared through
// links or hard links, files of the BBS's own user, backups beside the
// configuration, directory fields that climb above the drive's root, and
// the program's temporary names taken by links out of the drive. Each run
// must end as the same run on the plain board does (every file of that
// result with the same contents), while links stay links, hard links stay
// one file, owners and permissions stay, and nothing beside the board
// changes.
struct BoardCase {
  std::string name;
  Board board;
  std::vector<std::string> args;
  std::function<void(const std::string& dir)> spoil;
  int code = 0;
  // What else must hold: the board folder, the board before and after the
  // run, the plain run's result, and the run.
  std::function<void(const std::string& dir, const Tree& before, const Tree& after,
                     const Tree& plain, const Outcome& run)>
      check = nullptr;
  // Inputs the spoil changed and the run does not rewrite.
  std::set<std::string> differs = {};
  bool needs_root = false;  // gives files to another user
};

struct stat LinkStat(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st;
}

std::vector<BoardCase> BoardCases() {
  struct Command {
    std::string name;
    Board board;
    std::vector<std::string> args;
    std::vector<std::string> replaced;  // the files the command writes anew
    std::vector<std::string> temps;     // the temporary names it uses for them
  };
  const std::vector<Command> commands = {
      {"PT2P", Board::kTavi, {"PT2P", "tavi.cfg"}, {"pelkcfg.1", "pelkfil.cfg"},
       {"pelksave.tmp", "pelkfil.tmp"}},
      {"PFORDER", Board::kReorder, {"PFORDER"}, {"pelkfil.cfg"}, {"pelkfil.tmp"}},
      {"PCORDER", Board::kReorder, {"PCORDER"}, {"pelkbmsg.cfg"}, {"pelkbmsg.tmp"}},
      {"PUPDATE", Board::kPupdate, {"PUPDATE", "C"}, {"pelkcfg.1", "pelkcfg.2"},
       {"pelkupd.1", "pelkupd.2"}},
  };
  using testing::FileIn;
  std::vector<BoardCase> cases;
  for (const Command& c : commands) {
    for (const std::string& f : c.replaced) {
      cases.push_back(
          {c.name + ": " + f + " is a link to a shared file", c.board, c.args,
           [f](const std::string& d) {
             fs::create_directory(d + "/SHARED");
             fs::rename(d + "/" + f, d + "/SHARED/" + f);
             fs::create_symlink("SHARED/" + f, d + "/" + f);
           },
           0,
           [f](const std::string& d, const Tree&, const Tree& after, const Tree& plain,
               const Outcome&) {
             EXPECT_EQ(fs::read_symlink(d + "/" + f), "SHARED/" + f) << "no longer the link";
             EXPECT_EQ(FileIn(after, "SHARED/" + f), FileIn(plain, f)) << "target not replaced";
             EXPECT_EQ(testing::ListDir(d + "/SHARED"), std::vector<std::string>{f});
           }});
      cases.push_back(
          {c.name + ": " + f + " has a second name", c.board, c.args,
           [f](const std::string& d) {
             fs::create_directory(d + "/SHARED");
             fs::create_hard_link(d + "/" + f, d + "/SHARED/" + f);
           },
           0,
           [f](const std::string& d, const Tree&, const Tree& after, const Tree& plain,
               const Outcome&) {
             EXPECT_EQ(FileIn(after, "SHARED/" + f), FileIn(plain, f)) << "second name old";
             EXPECT_EQ(LinkStat(d + "/" + f).st_ino, LinkStat(d + "/SHARED/" + f).st_ino);
             EXPECT_EQ(testing::ListDir(d + "/SHARED"), std::vector<std::string>{f});
           }});
      cases.push_back(
          {c.name + ": " + f + " belongs to the BBS's user", c.board, c.args,
           [f](const std::string& d) {
             ASSERT_EQ(::chown((d + "/" + f).c_str(), 4321, 4322), 0);
             ASSERT_EQ(::chmod((d + "/" + f).c_str(), 0640), 0);
           },
           0,
           [f](const std::string& d, const Tree&, const Tree&, const Tree&, const Outcome&) {
             struct stat st = LinkStat(d + "/" + f);
             EXPECT_EQ(st.st_uid, 4321u);
             EXPECT_EQ(st.st_gid, 4322u);
             EXPECT_EQ(st.st_mode & 07777, 0640u);
           },
           {}, true});
      cases.push_back(
          {c.name + ": " + f + " is a link out of the drive", c.board, c.args,
           [f](const std::string& d) {
             fs::rename(d + "/" + f, d + "/../outside/" + f);
             fs::create_symlink("../outside/" + f, d + "/" + f);
           },
           5,
           [f](const std::string& d, const Tree&, const Tree&, const Tree&, const Outcome& run) {
             EXPECT_NE(run.out.find("Runtime error 005: rename " + f +
                                    ": access denied (a symbolic link to "),
                       std::string::npos)
                 << run.out;
             EXPECT_NE(run.out.find("outside the folder of drive C:"), std::string::npos);
             EXPECT_EQ(fs::read_symlink(d + "/" + f), "../outside/" + f);
           }});
    }
    for (const std::string& t : c.temps) {
      cases.push_back(
          {c.name + ": " + t + " is a link to a file out of the drive", c.board, c.args,
           [t](const std::string& d) { fs::create_symlink("../outside/victim.txt", d + "/" + t); },
           0,
           [t](const std::string& d, const Tree&, const Tree&, const Tree&, const Outcome&) {
             EXPECT_FALSE(fs::exists(fs::symlink_status(d + "/" + t))) << t << " left behind";
           }});
    }
  }
  // Directory fields that climb above the drive's root stay at the root:
  // the run finds and writes the board's own folders.
  const std::pair<const char*, const char*> climbing[] = {
      {"C:\\..\\MAIN\\", "C:\\..\\..\\NODES\\"},
      {"\\..\\MAIN\\", "/../NODES/"},
      {"..\\..\\MAIN\\", "MAIN\\..\\..\\..\\NODES\\"},
      {"/MAIN/", "\\NODES\\.\\"},
  };
  for (const auto& [main_dir, node_dir] : climbing) {
    std::string m = main_dir, n = node_dir;
    // (A name must not end in a backslash: test discovery would join it to
    // the next one.)
    cases.push_back({"node start-up with MainDir " + m + " and NodeDir " + n + " (climbing)",
                     Board::kStartup,
                     {"2", "2"},
                     [m, n](const std::string& d) {
                       SetDirectories(d + "/pelkcfg.2", m, n, true);
                     },
                     0, nullptr, {"pelkcfg.2"}});
  }
  for (const char* command : {"PCORDER", "PFORDER"}) {
    cases.push_back({std::string(command) + " with climbing MainDir and InfoDir", Board::kReorder,
                     {command},
                     [](const std::string& d) {
                       SetDirectories(d + "/pelkcfg.1", "\\..\\MAIN\\", "C:..\\/INFO/",
                                      false);
                     },
                     0, nullptr, {"pelkcfg.1"}});
  }
  cases.push_back({"PT2P with a climbing TAVI main directory", Board::kTavi, {"PT2P", "tavi.cfg"},
                   [](const std::string& d) {
                     auto bytes = testing::ReadFile(d + "/tavi.cfg");
                     TaviConfig tavi = TaviConfig::Decode(bytes);
                     tavi.MainDir = "C:\\..\\..\\MAIN\\";
                     auto encoded = tavi.Encode();
                     testing::WriteFile(d + "/tavi.cfg", {encoded.begin(), encoded.end()});
                   },
                   0, nullptr, {"tavi.cfg", "pelkcfg.1"}});
  // A DOS search for pelkcfg.* never sees longer names or special files.
  cases.push_back({"PUPDATE beside backups with long names and a FIFO", Board::kPupdate,
                   {"PUPDATE", "C"},
                   [](const std::string& d) {
                     testing::WriteFile(d + "/pelkcfg.1.bak", Pattern(1102, 3));
                     testing::WriteFile(d + "/pelkcfg.before-upgrade", Pattern(1102, 4));
                     testing::WriteFile(d + "/PELKCFG.OLD1", Pattern(1102, 5));
                     MakeFifo(d + "/pelkcfg.3");
                   },
                   0,
                   [](const std::string&, const Tree& before, const Tree& after, const Tree&,
                      const Outcome& run) {
                     EXPECT_EQ(run.out, "Updating: pelkcfg.1\nUpdating: pelkcfg.2\nDone.\n");
                     for (const char* f : {"pelkcfg.1.bak", "pelkcfg.before-upgrade",
                                           "PELKCFG.OLD1", "pelkcfg.3"}) {
                       EXPECT_EQ(FileIn(after, f), FileIn(before, f)) << f;
                     }
                   }});
  return cases;
}

void PrintTo(const BoardCase& c, std::ostream* os) { *os << c.name; }

class BoardIdentityTest : public ::testing::TestWithParam<BoardCase> {};

TEST_P(BoardIdentityTest, EndsAsOnAPlainBoardAndKeepsWhatTheFilesAre) {
  const BoardCase& c = GetParam();
  if (c.needs_root && ::geteuid() != 0) GTEST_SKIP() << "only root can give files away";
  Sandbox plain_box;
  Build(c.board, plain_box.board);
  Outcome plain_run = RunBounded(plain_box.board, c.args);
  ASSERT_EQ(plain_run.code, 0) << plain_run.out;
  const Tree plain = testing::SnapshotTree(plain_box.board);

  Sandbox box;
  const std::string& dir = box.board;
  Build(c.board, dir);
  c.spoil(dir);
  const Tree before = testing::SnapshotTree(dir);
  const Tree beside = box.Beside();
  Outcome run = RunBounded(dir, c.args);
  ASSERT_FALSE(run.hung) << "the run did not end within the time bound";
  EXPECT_EQ(box.Beside(), beside) << "a file beside the board changed";
  EXPECT_EQ(run.code, c.code) << run.out;
  const Tree after = testing::SnapshotTree(dir);
  if (c.code == 0) {
    for (const auto& [path, bytes] : plain) {
      if (c.differs.count(path)) continue;
      EXPECT_EQ(testing::FileIn(after, path), bytes) << path << " differs from the plain run";
    }
    for (const auto& [path, bytes] : after) {
      EXPECT_TRUE(plain.count(path) || before.count(path)) << path << " was created";
    }
  }
  if (c.check) c.check(dir, before, after, plain, run);
}

INSTANTIATE_TEST_SUITE_P(Boards, BoardIdentityTest, ::testing::ValuesIn(BoardCases()),
                         [](const auto& info) {
                           std::string n;
                           for (char ch : info.param.name) {
                             n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           }
                           return n;
                         });

}  // namespace
}  // namespace pelk
