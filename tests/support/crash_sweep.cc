#include "tests/support/crash_sweep.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <set>

#include "platform/crash_model.h"
#include "platform/fault_file_system.h"
#include "platform/host_file_system.h"
#include "tests/support/temp_dir.h"

namespace pelk::testing {
namespace fs = std::filesystem;

namespace {

// A board built afresh in the folder "board" of a temporary folder.
class Board {
 public:
  explicit Board(const CrashPlan& plan) : plan_(plan) {}
  const std::string& dir() const { return dir_; }
  void Rebuild() {
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    plan_.build(dir_);
  }

 private:
  const CrashPlan& plan_;
  TempDir top_;
  std::string dir_ = top_ / "board";
};

struct NextRun {
  int code = 0;
  std::string out;
  Tree tree;
};

// Every run here has a crash model attached, applied or not: its flushes go
// to the model, so that the sweep's hundreds of runs never wait for the
// disk (nor flush other programs' data with it).
NextRun RunNext(const CrashPlan& plan, const std::string& dir) {
  HostFileSystem host(dir);
  host.SetToday(kSweepToday);
  CrashModel model(host, dir);
  FaultFileSystem fs(host);
  fs.AttachCrashModel(&model);
  NextRun next;
  next.code = plan.next_run(fs, next.out);
  next.tree = SnapshotTree(dir);
  return next;
}

// Operations that leave the disk as it was: a crash right after one of them
// finds what a crash right before it found, so the sweep skips that point.
bool LeavesTheDiskAsItWas(const std::string& log_line) {
  std::string op = log_line.substr(log_line.find(' ') + 1);
  op = op.substr(0, op.find(' '));
  static const std::set<std::string> kNoEffect = {"open",   "read",   "size",   "seek",
                                                  "position", "close", "exists", "find",
                                                  "list",   "resolve", "lock"};
  return kNoEffect.count(op) > 0;
}

std::string LastLine(std::string out) {
  while (!out.empty() && out.back() == '\n') out.pop_back();
  size_t nl = out.find_last_of('\n');
  return nl == std::string::npos ? out : out.substr(nl + 1);
}

}  // namespace

CrashSummary SweepCrashes(const CrashPlan& plan) {
  CrashSummary summary;
  Board board(plan);
  board.Rebuild();
  std::vector<std::string> log;
  {
    HostFileSystem host(board.dir());
    host.SetToday(kSweepToday);
    CrashModel model(host, board.dir());
    FaultFileSystem counter(host);
    counter.AttachCrashModel(&model);
    counter.set_logging(true);
    std::string out;
    int code = plan.run(counter, out);
    if (code != plan.clean_code) {
      summary.findings.push_back("the uninterrupted run ended with " + std::to_string(code) +
                                 ": " + LastLine(out));
      return summary;
    }
    summary.operations = counter.operations();
    log = counter.log();
  }
  const Tree finished = RunNext(plan, board.dir()).tree;
  Tree untouched;
  if (plan.before_commit) {
    board.Rebuild();
    untouched = RunNext(plan, board.dir()).tree;
  }

  for (long k = 1; k <= summary.operations + 1; ++k) {
    if (k > 1 && LeavesTheDiskAsItWas(log[k - 2])) continue;
    for (bool power_cut : {true, false}) {
      // A kill after the last operation is the uninterrupted run.
      if (!power_cut && k > summary.operations) continue;
      ++summary.crashes;
      board.Rebuild();
      HostFileSystem host(board.dir());
      host.SetToday(kSweepToday);
      // Without Apply() the model's part is only to take the flushes: a
      // kill keeps everything written.
      CrashModel model(host, board.dir());
      FaultFileSystem faulty(host);
      faulty.set_logging(true);
      faulty.AttachCrashModel(&model);
      faulty.CrashAt(k);
      std::string out;
      plan.run(faulty, out);
      if (power_cut) model.Apply();
      std::vector<std::string> done(faulty.log().begin(),
                                    faulty.log().begin() + std::min<long>(k - 1, faulty.log().size()));
      const Tree survived = SnapshotTree(board.dir());
      bool before = plan.before_commit && plan.before_commit(survived, done);
      NextRun next = RunNext(plan, board.dir());
      std::string difference = TreeDifference(next.tree, before ? untouched : finished);
      if (difference.empty()) {
        ++(before ? summary.untouched : summary.finished);
        continue;
      }
      std::string where = k > summary.operations ? "after the last operation"
                                                 : "at " + log[k - 1];
      summary.findings.push_back(std::string(power_cut ? "power cut " : "kill ") + where +
                                 ", next run exit " + std::to_string(next.code) + " (" +
                                 LastLine(next.out) + "), against the " +
                                 (before ? "untouched" : "finished") + " board: " + difference);
    }
  }
  return summary;
}

CrashSummary RunCrashSweep(const CrashPlan& plan) {
  CrashSummary summary = SweepCrashes(plan);
  for (const std::string& finding : summary.findings) ADD_FAILURE() << plan.name << ": " << finding;
  std::cout << "[ crash    ] " << plan.name << ": " << summary.operations << " operations, "
            << summary.crashes << " power cuts and kills, each followed by the next run: "
            << summary.finished << " reached the finished board, " << summary.untouched
            << " the untouched one, " << summary.findings.size() << " neither\n";
  return summary;
}

}  // namespace pelk::testing
