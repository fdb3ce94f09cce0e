// Crash sweeps: every operation of an update cut off by a power cut and by
// a kill, then the next run on what survived must reach the board of the
// uninterrupted run (or the untouched board, when the crash came before the
// update's point of no return). Shown here on a small journaled toy update,
// with faulty variants the sweep must catch, and on PUPDATE; the plans of
// the commands that are not journaled yet wait, disabled, below.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/dos_error.h"
#include "tests/support/crash_sweep.h"
#include "tests/support/reliability_boards.h"
#include "tests/support/sweep_runs.h"
#include "tests/support/temp_dir.h"

namespace pelk {
namespace {

using testing::CrashPlan;
using testing::CrashSummary;

// The toy update: "list" gets its words in reverse order, "a" is renamed
// "b", and "MAIN\m" moves to "INFO\m". The journal holds the new list, so
// that finishing never works from a half-changed board. Every step can be
// repeated: the list is written whole under a new name and renamed over the
// old one, a rename already done is skipped. A move between folders flushes
// the target folder before the source, so a power cut between the two
// leaves the file under both names, never under none.
enum class Toy {
  kCorrect,
  kNoJournal,          // changes the board with nothing to finish it from
  kListFromTheBoard,   // finishing computes the list anew from the board
  kCommitBeforeFlush,  // removes the journal before the moves are flushed
};

void WriteWhole(FileSystem& fs, const std::string& path, const Bytes& bytes) {
  auto f = fs.Create(path);
  f->Write(bytes);
  f->Sync();
  f->Close();
}

Bytes ReadWhole(FileSystem& fs, const std::string& path) {
  auto f = fs.Open(path, OpenMode::kRead);
  Bytes bytes(f->Size());
  f->ReadExact(bytes);
  f->Close();
  return bytes;
}

Bytes Reversed(const Bytes& list) {
  std::string text(list.begin(), list.end()), out;
  std::istringstream words(text);
  for (std::string w; words >> w;) out = out.empty() ? w : w + " " + out;
  return Bytes(out.begin(), out.end());
}

void Commit(FileSystem& fs, Toy toy) {
  if (toy == Toy::kNoJournal) return;
  fs.Remove(kJournalName);
  fs.SyncDir("");
}

void Finish(FileSystem& fs, Toy toy, Bytes new_list) {
  if (toy == Toy::kListFromTheBoard) new_list = Reversed(ReadWhole(fs, "list"));
  WriteWhole(fs, "list.tmp", new_list);
  fs.Replace("list.tmp", "list");
  if (fs.Exists("a")) fs.Rename("a", "b");
  if (fs.Exists("MAIN\\m")) {
    if (fs.Exists("INFO\\m")) {
      fs.Remove("MAIN\\m");  // moved, and only the target's folder flushed
    } else {
      fs.Rename("MAIN\\m", "INFO\\m");
    }
  }
  fs.SyncDir("");
  if (toy == Toy::kCommitBeforeFlush) Commit(fs, toy);
  fs.SyncDir("INFO\\");
  fs.SyncDir("MAIN\\");
  if (toy != Toy::kCommitBeforeFlush) Commit(fs, toy);
}

// A journal left by a cut-off run is finished first; one cut off while it
// was written is dropped. `recover_only` stops there (as the node start-up
// would go on with its own work); otherwise the update runs unless done.
int RunToy(FileSystem& fs, std::string& out, Toy toy, bool recover_only) {
  try {
    if (fs.Exists(kJournalName)) {
      if (auto journal = Journal::Decode(ReadWhole(fs, kJournalName))) {
        Finish(fs, toy, journal->body);
        out = "finished an interrupted update\n";
        return 0;
      }
      fs.Remove(kJournalName);
      fs.SyncDir("");
    }
    if (recover_only || !fs.Exists("a")) return 0;
    Bytes new_list = Reversed(ReadWhole(fs, "list"));
    if (toy != Toy::kNoJournal) {
      WriteWhole(fs, kJournalName, Journal{4, new_list, {}}.Encode());
      fs.SyncDir("");
    }
    Finish(fs, toy, new_list);
    return 0;
  } catch (const DosError& e) {
    out = e.Report() + "\n";
    return e.code();
  }
}

void BuildToyBoard(const std::string& dir) {
  testing::MakeDir(dir + "/MAIN");
  testing::MakeDir(dir + "/INFO");
  testing::WriteText(dir + "/list", "one two three");
  testing::WriteText(dir + "/a", "alpha");
  testing::WriteText(dir + "/MAIN/m", "em");
}

CrashPlan ToyPlan(Toy toy, bool next_recovers_only) {
  CrashPlan plan;
  plan.name = "toy";
  plan.build = BuildToyBoard;
  plan.run = [toy](FileSystem& fs, std::string& out) { return RunToy(fs, out, toy, false); };
  plan.next_run = [toy, next_recovers_only](FileSystem& fs, std::string& out) {
    return RunToy(fs, out, toy, next_recovers_only);
  };
  if (next_recovers_only) plan.before_commit = testing::BeforeTheJournal;
  return plan;
}

TEST(CrashSweepTest, AJournaledUpdateAlwaysEndsWholeAfterTheNextRun) {
  // The command again: every crash ends in the finished board.
  CrashSummary again = RunCrashSweep(ToyPlan(Toy::kCorrect, false));
  EXPECT_GT(again.operations, 20);
  // A crash after an operation that leaves the disk as it was is the crash
  // before it, and is not tried twice; the rest are, as a kill and a power
  // cut (and a power cut after the last operation).
  EXPECT_GT(again.crashes, again.operations);
  EXPECT_LT(again.crashes, 2 * again.operations + 1);
  EXPECT_EQ(again.finished, again.crashes);

  // A next run that only finishes a journal: a crash before the journal
  // was safe leaves the untouched board, every later one the finished.
  CrashSummary recover = RunCrashSweep(ToyPlan(Toy::kCorrect, true));
  EXPECT_GT(recover.untouched, 0);
  EXPECT_GT(recover.finished, 0);
  EXPECT_EQ(recover.untouched + recover.finished, recover.crashes);
}

TEST(CrashSweepTest, CatchesUpdatesThatCannotBeFinished) {
  struct Case {
    Toy toy;
    bool next_recovers_only;
    const char* seen;  // in one of the findings
  };
  const Case cases[] = {
      // Cut off after the rename of a: the next run finds nothing to do.
      {Toy::kNoJournal, false, "INFO/m missing"},
      // A kill after the new list is in place: finishing reverses it again.
      {Toy::kListFromTheBoard, false, "list differs"},
      // A power cut after the commit: the move was never flushed.
      {Toy::kCommitBeforeFlush, true, "MAIN/m left over"},
  };
  for (const Case& c : cases) {
    CrashSummary s = testing::SweepCrashes(ToyPlan(c.toy, c.next_recovers_only));
    std::string all;
    for (const std::string& f : s.findings) all += f + "\n";
    EXPECT_NE(all.find(c.seen), std::string::npos) << static_cast<int>(c.toy) << ":\n" << all;
  }
}

TEST(CrashSweepTest, AFailedToyRunIsFinishedByTheSecondRun) {
  testing::SweepPlan plan;
  plan.name = "toy";
  plan.build = BuildToyBoard;
  plan.run = [](FileSystem& fs, std::string& out) { return RunToy(fs, out, Toy::kCorrect, false); };
  plan.second_run = plan.run;
  testing::SweepSummary s = RunFaultSweep(plan);
  EXPECT_EQ(s.second_runs_finished, s.points);
}

TEST(CrashSweepTest, Pupdate) {
  testing::TempDir source;
  testing::WriteFile(source / "pelkcfg.1", testing::Pattern(1102, 1));
  testing::WriteFile(source / "PELKCFG.2", testing::Pattern(1102, 2));
  testing::WriteFile(source / "pelkcfg.3", testing::Pattern(1102, 3));
  testing::WriteText(source / "pelkfil.cfg", "Area 0\r\n");
  CrashPlan plan;
  plan.name = "PUPDATE";
  plan.build = testing::CopyOf(source.path());
  plan.run = testing::ProgramRun({"PUPDATE", "C"});
  // Run again, it upgrades the files a crash left old.
  plan.next_run = plan.run;
  CrashSummary s = RunCrashSweep(plan);
  EXPECT_GT(s.operations, 20);
}

TEST(CrashSweepTest, Pt2p) {
  testing::TaviInstallation t;
  testing::BuildTaviBoard(t);
  CrashPlan plan;
  plan.name = "PT2P";
  plan.build = testing::CopyOf(t.dir.path());
  plan.run = testing::ProgramRun({"PT2P", "tavi.cfg"});
  // Run again, it finishes an interrupted conversion, or converts.
  plan.next_run = plan.run;
  RunCrashSweep(plan);
}

// Conference or area 0 dragged two places down; the node start-up after a
// crash. (With `--order FILE`, the run becomes a ProgramRun.)
CrashPlan ReorderPlan(const std::string& name, const std::string& source) {
  using namespace testing;
  CrashPlan plan;
  plan.name = name;
  plan.build = CopyOf(source);
  plan.run = EditorRun({name}, Keys({{kSpace}, kDown, kDown, {kSpace}, {kEsc}}));
  plan.next_run = ProgramRun({"1"});
  plan.before_commit = BeforeTheJournal;
  return plan;
}

TEST(CrashSweepTest, Pcorder) {
  testing::TempDir source;
  testing::BuildReorderBoard(source.path(), 24, 3);
  RunCrashSweep(ReorderPlan("PCORDER", source.path()));
}

TEST(CrashSweepTest, Pforder) {
  testing::TempDir source;
  testing::BuildReorderBoard(source.path(), 24, 4);
  RunCrashSweep(ReorderPlan("PFORDER", source.path()));
}

}  // namespace
}  // namespace pelk
