// Fault sweeps: every file operation of every command, failed once each on a
// small board. Each run must end with the run-time error report and its
// number as exit code, touch nothing outside the board, and leave the files
// in the state the command promises: configuration and list files wholly
// old or wholly new, and nothing of the sysop's data lost. Where a second
// run can finish what the failed one left, it must reach the board of the
// uninterrupted run.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

#include "platform/host_file_system.h"
#include "tests/support/fault_sweep.h"
#include "tests/support/reliability_boards.h"
#include "tests/support/sweep_runs.h"

namespace pelk {
namespace {

namespace fs = std::filesystem;
using testing::FileIn;
using testing::OldOrNew;
using testing::Pattern;
using testing::BuildStartupBoard;
using testing::BuildTaviBoard;
using testing::CopyOf;
using testing::ProgramRun;
using testing::SweepPoint;
using testing::SweepPlan;
using testing::SweepStates;
using testing::Tree;

void ExpectOldOrNew(const SweepPoint& p, const SweepStates& s,
                    const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    EXPECT_EQ(OldOrNew(path, s), "") << "k=" << p.operation;
  }
}

void ExpectUnchanged(const SweepPoint& p, const SweepStates& s,
                     const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    EXPECT_EQ(FileIn(s.after, path), FileIn(s.before, path))
        << path << " changed, k=" << p.operation;
  }
}

// Files that an open failure taken for "missing" left neither old nor new:
// not a breach of a promise, but worth seeing in the log.
void NoteAbsorbed(const SweepPoint& p, const SweepStates& s) {
  if (!p.absorbed) return;
  for (const auto& [path, bytes] : s.before) {
    std::string breach = OldOrNew(path, s);
    if (!breach.empty()) std::cout << "[ note     ] " << p.operation << ": " << breach << "\n";
  }
}

TEST(FaultSweepTest, Pupdate) {
  testing::TempDir source;
  testing::WriteFile(source / "pelkcfg.1", Pattern(1102, 1));
  testing::WriteFile(source / "PELKCFG.2", Pattern(1102, 2));
  testing::WriteText(source / "pelkfil.cfg", "Area 0\r\n");

  SweepPlan plan;
  plan.name = "PUPDATE";
  plan.build = CopyOf(source.path());
  plan.run = ProgramRun({"PUPDATE", "C"});
  // Run again, it upgrades what the failed run left old.
  plan.second_run = plan.run;
  plan.check = [](const SweepPoint& p, const SweepStates& s) {
    ExpectOldOrNew(p, s, {"pelkcfg.1", "PELKCFG.2"});
    ExpectUnchanged(p, s, {"pelkfil.cfg"});
    // No temporary copy stays behind: the board holds what it held, and the
    // journal when the failure came after the first change.
    const bool journal = FileIn(s.after, "pelkutls.jnl").has_value();
    EXPECT_EQ(s.after.size(), s.before.size() + (journal ? 1 : 0)) << "k=" << p.operation;
    if (!journal) {
      // Without a journal the update either had not begun or was complete.
      const bool old1 = FileIn(s.after, "pelkcfg.1") == FileIn(s.before, "pelkcfg.1");
      const bool old2 = FileIn(s.after, "PELKCFG.2") == FileIn(s.before, "PELKCFG.2");
      EXPECT_EQ(old1, old2) << "k=" << p.operation;
    }
  };
  auto summary = RunFaultSweep(plan);
  EXPECT_EQ(summary.kinds,
            (std::set<std::string>{"find", "open", "size", "read", "close", "resolve",
                                   "createfresh", "create", "write", "sync", "syncdir", "lock",
                                   "syncall", "replace", "erase"}));
  // A failing open of the journal reads as "no journal": the only one.
  EXPECT_EQ(summary.absorbed_operations, (std::vector<std::string>{"2 open pelkutls.jnl"}));
}

// A file that the nodes share, as a link (`linked` -> `target`) or as a
// second name (`named` and `second`): after every failure the link still
// leads to the file, both names are still one file, each wholly old or
// wholly new; only a failure during the rewrite in place of a file of two
// names may leave it cut, and then the journal of the update, or else the
// flushed copy under a temporary name (`temp_prefix`...), holds the whole
// new contents. That copy, kept from the moment the rewrite begins, is the
// only temporary file that may stay.
void ExpectSharedFilesWhole(const SweepPoint& p, const SweepStates& s, const std::string& linked,
                            const std::string& target, const std::string& named,
                            const std::string& second, const std::string& temp_prefix) {
  ExpectOldOrNew(p, s, {linked, target});
  EXPECT_EQ(FileIn(s.after, linked), FileIn(s.after, target)) << "link lost, k=" << p.operation;
  EXPECT_EQ(FileIn(s.after, named), FileIn(s.after, second)) << "names split, k=" << p.operation;
  std::vector<std::string> temps;
  for (const auto& [path, bytes] : s.after) {
    if (path.rfind(temp_prefix, 0) == 0 && !s.before.count(path)) temps.push_back(path);
  }
  EXPECT_LE(temps.size(), 1u) << "k=" << p.operation;
  if (!OldOrNew(named, s).empty() && !FileIn(s.after, "pelkutls.jnl")) {
    EXPECT_EQ(temps.size(), 1u) << OldOrNew(named, s) << " and no copy, k=" << p.operation;
  }
  for (const std::string& temp : temps) {
    EXPECT_EQ(FileIn(s.after, temp), FileIn(s.clean, named)) << temp << ", k=" << p.operation;
  }
}

TEST(FaultSweepTest, PupdateOnSharedConfigurationFiles) {
  SweepPlan plan;
  plan.name = "PUPDATE_shared";
  // Built in place each time: a copy would not keep the links.
  plan.build = [](const std::string& board) {
    fs::create_directory(board + "/SHARED");
    testing::WriteFile(board + "/SHARED/node1.cfg", Pattern(1102, 1));
    fs::create_symlink("SHARED/node1.cfg", board + "/pelkcfg.1");
    testing::WriteFile(board + "/PELKCFG.2", Pattern(1102, 2));
    fs::create_hard_link(board + "/PELKCFG.2", board + "/SHARED/node2.cfg");
  };
  plan.run = ProgramRun({"PUPDATE", "C"});
  // Run again, it finishes the journal or upgrades what was left old; the
  // link and the second name still share the new contents.
  plan.second_run = plan.run;
  plan.check = [](const SweepPoint& p, const SweepStates& s) {
    ExpectSharedFilesWhole(p, s, "pelkcfg.1", "SHARED/node1.cfg", "PELKCFG.2",
                           "SHARED/node2.cfg", "pelkupd.");
  };
  auto summary = RunFaultSweep(plan);
  EXPECT_TRUE(summary.changed_by_clean_run.count("SHARED/node1.cfg"));
  EXPECT_TRUE(summary.changed_by_clean_run.count("SHARED/node2.cfg"));
  EXPECT_TRUE(summary.kinds.count("truncate"));  // the rewrite in place was swept
}

TEST(FaultSweepTest, NodeStartUp) {
  testing::TempDir source;
  BuildStartupBoard(source.path());

  SweepPlan plan;
  plan.name = "node_start_up";
  plan.build = CopyOf(source.path());
  plan.run = ProgramRun({"2", "2"});
  // An open of pelkcfg. or pelkfil.cfg that fails reads as a missing file.
  plan.absorbed_codes = {2, 68};
  plan.check = [](const SweepPoint& p, const SweepStates& s) {
    ExpectUnchanged(p, s, {"pelkcfg.2", "pelkfil.cfg", "MAIN/pelkfil.dat"});
    NoteAbsorbed(p, s);
  };
  auto summary = RunFaultSweep(plan);
  EXPECT_GT(summary.points, 30);
}

TEST(FaultSweepTest, Pt2p) {
  testing::TaviInstallation t;
  BuildTaviBoard(t);

  SweepPlan plan;
  plan.name = "PT2P";
  plan.build = CopyOf(t.dir.path());
  plan.run = ProgramRun({"PT2P", "tavi.cfg"});
  plan.check = [](const SweepPoint& p, const SweepStates& s) {
    ExpectOldOrNew(p, s, {"pelkcfg.1", "pelkfil.cfg"});
    ExpectUnchanged(p, s, {"tavi.cfg", "MAIN/users.dat", "MAIN/message.00",
                           "MAIN/message.01", "MAIN/fildir"});
    // A message text is moved, never lost: it is under exactly one of its
    // two names, whole.
    for (const auto& [tavi, pelk] : {std::pair{"MAIN/mtext.00", "MAIN/msgtext.000"},
                                     std::pair{"MAIN/mtext.01", "MAIN/msgtext.001"}}) {
      auto old_name = FileIn(s.after, tavi);
      auto new_name = FileIn(s.after, pelk);
      EXPECT_NE(old_name.has_value(), new_name.has_value()) << tavi << " k=" << p.operation;
      EXPECT_EQ(old_name ? old_name : new_name, FileIn(s.before, tavi))
          << tavi << " k=" << p.operation;
    }
  };
  auto summary = RunFaultSweep(plan);
  EXPECT_GT(summary.points, 50);
}

// PT2P over a configuration file of two names and an area list that is a
// link to the nodes' shared one.
TEST(FaultSweepTest, Pt2pOnSharedFiles) {
  testing::TaviInstallation t;
  BuildTaviBoard(t);
  const std::string source = t.dir.path();

  SweepPlan plan;
  plan.name = "PT2P_shared";
  plan.build = [source](const std::string& board) {
    fs::copy(source, board, fs::copy_options::recursive);
    fs::create_directory(board + "/SHARED");
    fs::rename(board + "/pelkfil.cfg", board + "/SHARED/areas.cfg");
    fs::create_symlink("SHARED/areas.cfg", board + "/pelkfil.cfg");
    fs::create_hard_link(board + "/pelkcfg.1", board + "/SHARED/pelkcfg.1");
  };
  plan.run = [](FileSystem& fs, std::string& out) {
    return ProgramRun({"PT2P", "tavi.cfg"})(fs, out);
  };
  plan.check = [](const SweepPoint& p, const SweepStates& s) {
    ExpectSharedFilesWhole(p, s, "pelkfil.cfg", "SHARED/areas.cfg", "pelkcfg.1",
                           "SHARED/pelkcfg.1", "pelksave.tmp");
    ExpectUnchanged(p, s, {"tavi.cfg", "MAIN/users.dat", "MAIN/fildir"});
  };
  auto summary = RunFaultSweep(plan);
  EXPECT_TRUE(summary.changed_by_clean_run.count("SHARED/areas.cfg"));
  EXPECT_TRUE(summary.changed_by_clean_run.count("SHARED/pelkcfg.1"));
}

// Every per-conference and per-area file holds a text of its own: each must
// still be somewhere in its folder, once, whatever name it has now.
void ExpectNoNumberedFileLost(const SweepPoint& p, const SweepStates& s) {
  // Keyed by the bytes as a string: GCC's -O3 takes the three-way compare
  // of byte vectors for an out-of-bounds read.
  std::map<std::string, int> contents;
  auto key = [](const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
  };
  for (const auto& [path, bytes] : s.after) {
    if (bytes) ++contents[key(*bytes)];
  }
  for (const auto& [path, bytes] : s.before) {
    bool numbered = path.find("MAIN/msg") == 0 || path.find("INFO/") == 0 ||
                    path.find("MAIN/pelkfres.") == 0;
    if (!numbered || !bytes) continue;
    EXPECT_EQ(contents[key(*bytes)], 1) << path << "'s contents lost or doubled, k=" << p.operation;
  }
  auto dat = FileIn(s.after, "MAIN/pelkfil.dat");
  EXPECT_TRUE(dat && dat->size() == FileIn(s.before, "MAIN/pelkfil.dat")->size())
      << "k=" << p.operation;
}

SweepPlan ReorderSweep(const std::string& name, const std::string& source) {
  SweepPlan plan;
  plan.name = name;
  plan.build = CopyOf(source);
  // Conference or area 0 dragged two places down, then Escape.
  using namespace testing;
  plan.run = EditorRun({name}, Keys({{kSpace}, kDown, kDown, {kSpace}, {kEsc}}));
  plan.absorbed_codes = {2, 68};
  plan.check = [](const SweepPoint& p, const SweepStates& s) {
    ExpectOldOrNew(p, s, {"pelkcfg.1", "pelkbmsg.cfg", "pelkfil.cfg"});
    ExpectNoNumberedFileLost(p, s);
    NoteAbsorbed(p, s);
  };
  return plan;
}

TEST(FaultSweepTest, Pcorder) {
  testing::TempDir source;
  testing::BuildReorderBoard(source.path(), 24, 3);
  auto summary = RunFaultSweep(ReorderSweep("PCORDER", source.path()));
  // The run did reorder: the list and the moved files are new.
  EXPECT_TRUE(summary.changed_by_clean_run.count("pelkbmsg.cfg"));
  EXPECT_TRUE(summary.changed_by_clean_run.count("MAIN/msgtext.000"));
}

TEST(FaultSweepTest, Pforder) {
  testing::TempDir source;
  testing::BuildReorderBoard(source.path(), 24, 4);
  auto summary = RunFaultSweep(ReorderSweep("PFORDER", source.path()));
  EXPECT_TRUE(summary.changed_by_clean_run.count("pelkfil.cfg"));
  EXPECT_TRUE(summary.changed_by_clean_run.count("MAIN/pelkfres.000"));
}

}  // namespace
}  // namespace pelk
