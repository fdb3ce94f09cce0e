/*
 * Fails each file operation of a command in turn and judges every outcome by snapshots of folder
 * trees. RunFaultSweep first runs the command through a logging FaultFileSystem to count
 * operations and keep their log lines. It then snapshots the clean board and, when a second run is
 * set, the finished board. For each k it rebuilds the board, fails operation k, and checks the
 * reported error, the sandbox outside board/, the plan's own check and the second run. OldOrNew
 * serves the plans' own checks.
 */
#include "tests/support/fault_sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "platform/fault_file_system.h"
#include "platform/host_file_system.h"
#include "tests/support/temp_dir.h"

namespace pelk::testing {
namespace fs = std::filesystem;

Tree SnapshotTree(const std::string& root) {
  Tree tree;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    // Lexically: fs::relative would name a link by the file it leads to.
    std::string rel = e.path().lexically_relative(root).generic_string();
    std::error_code ec;
    // The error_code forms never throw: an entry whose status cannot be read tests false for both
    // kinds and falls to the last branch.
    if (e.is_directory(ec)) {
      tree[rel] = std::nullopt;
    } else if (e.is_regular_file(ec)) {
      // is_regular_file follows a link, so a link to a file is read through it and kept under the
      // link's own path.
      tree[rel] = ReadFile(e.path().string());
    } else {
      // A FIFO would block the read, a device never end: their kind stands
      // for their contents (and a dangling link for its missing file).
      std::string kind = e.is_symlink(ec) && !e.exists(ec) ? "<dangling link>"
                         : e.is_fifo(ec)                   ? "<fifo>"
                                                           : "<special file>";
      tree[rel] = std::vector<uint8_t>(kind.begin(), kind.end());
    }
  }
  return tree;
}

// A folder's entry holds nullopt, so a folder and an absent path give the same result.
std::optional<std::vector<uint8_t>> FileIn(const Tree& tree, const std::string& path) {
  auto it = tree.find(path);
  if (it == tree.end()) return std::nullopt;
  return it->second;
}

std::string TreeDifference(const Tree& got, const Tree& want) {
  // Missing and differing paths of want come first, then left-over paths of got, each in path
  // order. With six differences the text shows four and ends "; and 2 more".
  constexpr size_t kShown = 4;
  std::vector<std::string> lines;
  auto describe = [](const std::optional<Bytes>& entry) {
    return entry ? std::to_string(entry->size()) + " bytes" : std::string("a folder");
  };
  for (const auto& [path, bytes] : want) {
    auto it = got.find(path);
    if (it == got.end()) {
      lines.push_back(path + " missing");
    } else if (it->second != bytes) {
      std::string at;
      // Given only when both sides are files; this mismatch stops at the shorter end, so "abc"
      // against "abcd" reports byte 3.
      if (it->second && bytes) {
        auto [mine, theirs] = std::mismatch(it->second->begin(), it->second->end(),
                                            bytes->begin(), bytes->end());
        at = ", first at byte " + std::to_string(mine - it->second->begin());
      }
      lines.push_back(path + " differs (" + describe(it->second) + ", expected " +
                      describe(bytes) + at + ")");
    }
  }
  for (const auto& [path, bytes] : got) {
    if (!want.count(path)) lines.push_back(path + " left over");
  }
  std::string text;
  for (size_t i = 0; i < lines.size() && i < kShown; ++i) {
    text += (i == 0 ? "" : "; ") + lines[i];
  }
  if (lines.size() > kShown) text += "; and " + std::to_string(lines.size() - kShown) + " more";
  return text;
}

std::string OldOrNew(const std::string& path, const SweepStates& s) {
  auto now = FileIn(s.after, path);
  // Absence counts as a state: a file missing after the faulty run passes when it was missing
  // before the run or after the clean run.
  if (now == FileIn(s.before, path) || now == FileIn(s.clean, path)) return "";
  return path + " is neither wholly old nor wholly new (" +
         (now ? std::to_string(now->size()) + " bytes" : std::string("missing")) + ")";
}

namespace {

// The error number FaultFileSystem throws for an operation of the log.
int FittingError(const std::string& operation) {
  static const std::map<std::string, int> numbers = {
      {"open", 2},      {"create", 5},  {"rename", 5},     {"replace", 5},
      {"erase", 5},     {"find", 3},    {"list", 3},       {"exists", 3},
      {"read", 100},    {"size", 100},  {"write", 101},    {"truncate", 101},
      {"sync", 101},    {"close", 101}, {"syncall", 101},  {"syncdir", 101},
      {"seek", 25},     {"position", 25}, {"lock", 31},    {"createfresh", 5},
      {"resolve", 3},   {"check", 5},
  };
  // Looked up by a log line's operation word; an unlisted word gives -1, which no number from
  // ReportedError can equal.
  auto it = numbers.find(operation);
  return it == numbers.end() ? -1 : it->second;
}

std::string LastLine(const std::string& out) {
  std::string s = out;
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  size_t nl = s.find_last_of('\n');
  return nl == std::string::npos ? s : s.substr(nl + 1);
}

// The NNN of a "Runtime error NNN" line, or -1.
int ReportedError(const std::string& line) {
  const std::string prefix = "Runtime error ";
  // The prefix must open the line with at least three characters after it, and only those three
  // are read. "Runtime error 5" gives -1 and "Runtime error 1014" gives 101.
  if (line.rfind(prefix, 0) != 0 || line.size() < prefix.size() + 3) return -1;
  std::string digits = line.substr(prefix.size(), 3);
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
  }
  return std::stoi(digits);
}

struct Sandbox {
  TempDir top;
  std::string board = top / "board";

  // outside/ is written once here; Rebuild replaces only board/, so outside/keep.txt must come
  // through every run unchanged.
  explicit Sandbox(const SweepPlan& plan) : plan_(plan) {
    fs::create_directory(top / "outside");
    WriteText(top / "outside/keep.txt", "not the board's\r\n");
  }
  void Rebuild() {
    fs::remove_all(board);
    fs::create_directory(board);
    plan_.build(board);
  }

 private:
  const SweepPlan& plan_;
};

}  // namespace

SweepSummary RunFaultSweep(const SweepPlan& plan) {
  SweepSummary summary;
  Sandbox box(plan);
  box.Rebuild();
  const Tree before = SnapshotTree(box.board);
  // Covers the whole sandbox; later comparisons skip every path beginning with "board".
  const Tree outside = SnapshotTree(box.top.path());

  // The board is drive C: and the current directory.
  std::array<std::string, 26> drives;
  drives['C' - 'A'] = box.board;
  std::vector<std::string> log;
  {
    HostFileSystem host(box.board, drives);
    host.SetToday(kSweepToday);
    FaultFileSystem counter(host);
    counter.set_logging(true);
    std::string out;
    // A wrong clean exit code is recorded, and the sweep still tries every point.
    EXPECT_EQ(plan.run(counter, out), plan.clean_code) << plan.name << ":\n" << out;
    summary.points = counter.operations();
    log = counter.log();
  }
  const Tree clean = SnapshotTree(box.board);
  for (const auto& [path, bytes] : clean) {
    // Folders never land here, since FileIn gives nullopt for a folder and an absent path alike.
    if (FileIn(before, path) != bytes) summary.changed_by_clean_run.insert(path);
  }
  // The second run's target: the uninterrupted run followed by it.
  auto run_second = [&](std::string& out) {
    // Each second run gets a fresh file system without faults on the same fixed date, so results
    // compare byte for byte.
    HostFileSystem host(box.board, drives);
    host.SetToday(kSweepToday);
    return plan.second_run(host, out);
  };
  Tree finished;
  if (plan.second_run) {
    std::string out;
    run_second(out);
    finished = SnapshotTree(box.board);
  }

  for (long k = 1; k <= summary.points; ++k) {
    box.Rebuild();
    HostFileSystem host(box.board, drives);
    host.SetToday(kSweepToday);
    FaultFileSystem faulty(host);
    // The fresh board makes every faulty run start alike; log[k - 1] names operation k by the
    // clean run's log line.
    faulty.FailAt(k);
    SweepPoint p{k, log[k - 1], 0, "", false};
    p.code = plan.run(faulty, p.out);
    // The second word of the log line: "7 write MAIN\pelkusr.dat" gives "write".
    std::string op = p.operation.substr(p.operation.find(' ') + 1);
    op = op.substr(0, op.find(' '));
    summary.kinds.insert(op);
    int reported = ReportedError(LastLine(p.out));
    if (reported >= 0) {
      ++summary.reported;
      EXPECT_EQ(p.code, reported) << plan.name << " k=" << p.operation;
      // An open whose report carries another number counts as absorbed instead of being checked
      // against the open's own number.
      if (op == "open" && reported != FittingError(op)) {
        // The open was taken for a missing file and a later operation on
        // that road failed for real: the report is that one's.
        p.absorbed = true;
        ++summary.absorbed;
        summary.absorbed_operations.push_back(p.operation + " (then " +
                                              LastLine(p.out).substr(0, 17) + ")");
      } else {
        EXPECT_EQ(reported, FittingError(op)) << plan.name << " k=" << p.operation;
      }
    } else {
      // Only an open may fail without a report: the command asked whether
      // the file is there and took the failure for "missing".
      bool known_end = p.code == plan.clean_code;
      for (int c : plan.absorbed_codes) known_end |= p.code == c;
      p.absorbed = op == "open" && known_end;
      EXPECT_TRUE(p.absorbed) << plan.name << " k=" << p.operation << " ended with "
                              << p.code << " without a report:\n" << p.out;
      if (p.absorbed) {
        ++summary.absorbed;
        summary.absorbed_operations.push_back(p.operation);
      }
    }
    // Nothing outside the board: compare the whole sandbox except board/.
    Tree all = SnapshotTree(box.top.path());
    for (const auto& [path, bytes] : outside) {
      // Skips board/ and everything under it; this loop catches changed or removed files, the next
      // one new files.
      if (path.rfind("board", 0) == 0) continue;
      EXPECT_EQ(FileIn(all, path), bytes) << plan.name << " k=" << p.operation
                                          << " changed " << path;
    }
    for (const auto& [path, bytes] : all) {
      if (path.rfind("board", 0) == 0) continue;
      EXPECT_TRUE(outside.count(path)) << plan.name << " k=" << p.operation
                                       << " wrote " << path << " outside the board";
    }
    // Taken before the second run, so the plan's check sees what the faulty run alone left.
    const Tree after = SnapshotTree(box.board);
    if (plan.check) plan.check(p, SweepStates{before, clean, after});
    if (plan.second_run) {
      std::string out;
      int code = run_second(out);
      // The whole board must equal the uninterrupted run followed by this same second run.
      std::string difference = TreeDifference(SnapshotTree(box.board), finished);
      EXPECT_EQ(difference, "") << plan.name << " k=" << p.operation
                                << ": the second run (exit " << code << ") did not finish:\n"
                                << out;
      if (difference.empty()) ++summary.second_runs_finished;
    }
  }
  std::cout << "[ sweep    ] " << plan.name << ": " << summary.points
            << " failure points, " << summary.reported
            << " ended with the run-time error report, " << summary.absorbed
            << " open failures taken for a missing file";
  if (plan.second_run) {
    std::cout << ", " << summary.second_runs_finished
              << " second runs reached the finished board";
  }
  std::cout << "\n";
  for (const std::string& op : summary.absorbed_operations) {
    std::cout << "[ sweep    ]   taken for missing: " << op << "\n";
  }
  ::testing::Test::RecordProperty(plan.name + "_failure_points",
                                  static_cast<int>(summary.points));
  return summary;
}

}  // namespace pelk::testing
