// The heavy operations on the largest boards, each beside its physical
// floor. Generates a TAVI installation as big as TAVI allows (16384 users,
// 76 conferences of 1250 to 3750 messages, 40000 file directory entries,
// 158 file areas) and a PELK board as big as PELK allows (401 file areas,
// 65,535 file records, 1000 conferences, 500 node configuration files), then
// runs each operation several times as a child process (CHECK among them,
// beside reading every file it reads) and prints its median
// wall time and peak resident memory (the child's ru_maxrss) beside the
// median time of its floor in the same run: the same bytes read and written
// with 64 KB reads and writes, as cat does, and the same renames done
// directly, as mv does. PUPDATE rewrites configuration files so that a crash
// leaves each one whole, old or new; its floor flushes the new files to the
// disk once before the renames as well, and its figure beside the reads and
// writes alone follows the table. The operations that flush to the disk
// run once more each time with every flush switched off (a library
// preloaded into them), and a second table shows what the flushes add.
//
// Usage: heavy_ops_bench PELKUTLS [repetitions] [work folder]
// PELKUTLS is the built program; the reorder updates run in a child of this
// program itself (heavy_ops_bench --reorder-child ...), since the commands
// need a terminal for their list editor.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "common/config_file.h"
#include "common/context.h"
#include "formats/file_record.h"
#include "platform/dos_error.h"
#include "platform/host_file_system.h"
#include "platform/paced_output.h"
#include "reorder/area_reorder.h"
#include "reorder/conference_reorder.h"
#include "reorder/drag_list.h"
#include "tools/pelk_board.h"
#include "tools/sample_tavi.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
using pelk::sample::kAreas;

double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// ---- The floor: what cat and mv do. ----

std::vector<char>& CopyBuffer() {
  static std::vector<char> buf(1 << 16);
  return buf;
}

uintmax_t ReadFile(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) throw std::runtime_error("cannot read " + path.string());
  uintmax_t total = 0;
  for (ssize_t n; (n = ::read(fd, CopyBuffer().data(), CopyBuffer().size())) > 0;) total += n;
  ::close(fd);
  return total;
}

void WriteFile(const fs::path& path, uintmax_t bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) throw std::runtime_error("cannot write " + path.string());
  while (bytes > 0) {
    size_t n = std::min<uintmax_t>(bytes, CopyBuffer().size());
    if (::write(fd, CopyBuffer().data(), n) != static_cast<ssize_t>(n)) {
      throw std::runtime_error("cannot write " + path.string());
    }
    bytes -= n;
  }
  ::close(fd);
}

// The physical floor of an operation: files read whole, bytes written into
// new files of the same sizes, and renames there and back.
struct Floor {
  std::vector<fs::path> reads;
  std::vector<uintmax_t> writes;  // sizes of the files written
  std::vector<fs::path> renamed = {};  // each moved away and back, as two passes do

  double Run(const fs::path& scratch) const {
    fs::create_directories(scratch);
    auto start = Clock::now();
    for (const auto& p : reads) ReadFile(p);
    for (size_t i = 0; i < writes.size(); ++i) WriteFile(scratch / std::to_string(i), writes[i]);
    for (const auto& p : renamed) fs::rename(p, p.string() + "~");
    for (const auto& p : renamed) fs::rename(p.string() + "~", p);
    double seconds = Since(start);
    fs::remove_all(scratch);
    return seconds;
  }
};

// The floor of a rewrite that a crash cannot cut short: each file read,
// its new bytes (`new_size`) written to a new file beside it, one flush of
// the file system, then each new file renamed over the old one.
double CrashSafeRewriteFloor(const fs::path& dir, const std::vector<fs::path>& files,
                             uintmax_t new_size) {
  auto start = Clock::now();
  for (const auto& p : files) {
    ReadFile(p);
    WriteFile(p.string() + "~", new_size);
  }
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0 || ::syncfs(fd) != 0) throw std::runtime_error("cannot flush " + dir.string());
  ::close(fd);
  for (const auto& p : files) fs::rename(p.string() + "~", p);
  return Since(start);
}

// ---- Child processes ----

struct Sample {
  double seconds = 0;
  long max_rss_kb = 0;
};

// Runs args in cwd with standard output and error to log, and waits for it;
// with `preload`, that library is loaded into it (and into its children).
Sample Spawn(const std::vector<std::string>& args, const fs::path& cwd, const fs::path& log,
             const char* preload = nullptr) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  auto start = Clock::now();
  pid_t pid = ::fork();
  if (pid == 0) {
    int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::chdir(cwd.c_str()) != 0) ::_exit(127);
    if (preload != nullptr && ::setenv("LD_PRELOAD", preload, 1) != 0) ::_exit(127);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid) throw std::runtime_error("wait4");
  Sample s{Since(start), usage.ru_maxrss};
  // CHECK ends with 10 when it finds problems, as it does on the PELK
  // board, whose files are filled with stand-in bytes.
  const bool check_found_problems =
      args.size() > 1 && args[1] == "CHECK" && WIFEXITED(status) && WEXITSTATUS(status) == 10;
  if ((!WIFEXITED(status) || WEXITSTATUS(status) != 0) && !check_found_problems) {
    throw std::runtime_error(args[0] + " " + args[1] + " failed (exit " +
                             std::to_string(WEXITSTATUS(status)) + "), see " + log.string());
  }
  return s;
}

// A child's peak memory counts what its parent had resident when it
// forked, and this program holds the boards it generated. So each
// operation is started by a fresh, small copy of this program (--spawn),
// which times it and hands back the time and the peak memory.
std::string self_path;

// With `flushes_off`, the operation runs with every flush to the disk
// switched off (PELK_NO_FLUSH_LIBRARY preloaded).
Sample RunChild(const std::vector<std::string>& args, const fs::path& cwd, const fs::path& log,
                bool flushes_off = false) {
  fs::path result = log.string() + ".result";
  std::vector<std::string> spawn = {self_path, "--spawn", result.string(), cwd.string(),
                                    log.string()};
  spawn.insert(spawn.end(), args.begin(), args.end());
  Spawn(spawn, cwd, log.string() + ".spawn", flushes_off ? PELK_NO_FLUSH_LIBRARY : nullptr);
  Sample s;
  std::ifstream in(result);
  if (!(in >> s.seconds >> s.max_rss_kb)) {
    throw std::runtime_error(args[0] + " " + args[1] + " failed, see " + log.string());
  }
  return s;
}

int SpawnMain(int argc, char** argv) {
  std::vector<std::string> args(argv + 5, argv + argc);
  std::remove(argv[2]);
  try {
    Sample s = Spawn(args, argv[3], argv[4]);
    std::ofstream(argv[2]) << s.seconds << " " << s.max_rss_kb << "\n";
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}

// ---- The boards (written by tools/pelk_board.h) ----

std::vector<fs::path> Matching(const fs::path& dir, const std::string& prefix) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
  }
  return out;
}

// The files CHECK reads, each once: the configuration, the lists, the
// users, every conference's three files, the file database and its index
// and the node's files (not the per-area files or information texts, whose
// contents no command reads, nor what is left of a TAVI installation).
std::vector<fs::path> CheckedFiles(const fs::path& dir) {
  static const std::vector<std::string> singles = {
      "pelkcfg.1", "pelkbmsg.cfg", "pelkfil.cfg", "pelkusr.dat", "pelkusr.idx", "pelkfil.dat",
      "pelkfil.idx", "pelknode", "pelkevt", "pelkstat.1", "sysnote"};
  std::vector<fs::path> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    std::string name = e.path().filename().string();
    bool numbered = name.rfind("msgusr.", 0) == 0 || name.rfind("msgtext.", 0) == 0 ||
                    name.rfind("msgheade.", 0) == 0;
    if (numbered || std::find(singles.begin(), singles.end(), name) != singles.end()) {
      out.push_back(e.path());
    }
  }
  return out;
}

// Reading every file of a board once with cat, its output thrown away:
// the yardstick of CHECK's goal (at most 1.5 times as long). cat runs as
// the operation does, one process for all the files, named from the
// board's folder. What is left of a TAVI installation beside a converted
// board (the files also in `leftover_of`, when given) is not the board's.
std::vector<double> CatEveryFile(const fs::path& dir, int reps, const fs::path& log,
                                 const fs::path& leftover_of = {}) {
  std::vector<std::string> args = {"/bin/sh", "-c", "exec cat -- \"$@\" > /dev/null", "sh"};
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const fs::path name = fs::relative(e.path(), dir);
    if (!e.is_regular_file() || (!leftover_of.empty() && fs::exists(leftover_of / name))) continue;
    args.push_back(name.string());
  }
  std::vector<double> seconds;
  for (int i = 0; i < reps; ++i) {
    ::sync();
    seconds.push_back(RunChild(args, dir, log).seconds);
  }
  return seconds;
}

// ---- The reorder updates, run in a child of this program ----

int ReorderChild(const std::string& which, const std::string& dir) {
  pelk::HostFileSystem host(dir);
  // Standard output as the program sets it up (the log file of the run).
  pelk::PacedStandardOutput paced(std::chrono::milliseconds(100));
  pelk::Context ctx(host, std::cout, {});
  ctx.config = pelk::LoadConfig(host, "pelkcfg.1");
  try {
    if (which == "pforder") {
      pelk::ApplyAreaOrder(ctx, pelk::ReadAreaLines(ctx), pelk::IdentityOrder(pelk::kAreaCapacity));
    } else {
      pelk::ApplyConferenceOrder(ctx, pelk::IdentityOrder(pelk::kConferenceCapacity));
    }
  } catch (const pelk::DosError& e) {
    std::fprintf(stderr, "%s\n", e.Report().c_str());
    return 1;
  }
  return 0;
}

// ---- The table ----

struct Row {
  std::string name;
  std::vector<double> op = {}, floor = {};
  long max_rss_kb = 0;
  // The same operation by the baseline build, when one is given.
  std::vector<double> baseline = {};
  // The same operation by this build with its flushes switched off, for
  // the operations that flush.
  std::vector<double> flushes_off = {};
};

// A build to compare with (PELK_BENCH_BASELINE: a build folder holding
// pelkutls and bench/heavy_ops_bench, such as a build of the commit before
// a change): each of its runs alternates with one of this build, on the
// same freshly prepared board, so that both meet the machine alike.
struct Baseline {
  std::string pelkutls;
  std::string bench;
  explicit operator bool() const { return !pelkutls.empty(); }
};
Baseline baseline;

// Starting and ending a process, which cat and cp pay as well: /bin/true
// run the same way as the operation.
std::function<double()> process_start;

// Each run and each floor starts with everything written so far on the
// disk, so that neither pays for the kernel writing back what came before.
// `run(true)` runs the operation with its flushes switched off, which a
// row that flushes (`flushes_too`) also measures.
void Measure(Row& row, int reps, const std::function<void()>& prepare,
             const std::function<Sample(bool flushes_off)>& run,
             const std::function<double()>& floor,
             const std::function<Sample()>& run_baseline = {}, bool flushes_too = false) {
  for (int i = 0; i < reps; ++i) {
    prepare();
    ::sync();
    Sample s = run(false);
    row.op.push_back(s.seconds);
    row.max_rss_kb = std::max(row.max_rss_kb, s.max_rss_kb);
    ::sync();
    row.floor.push_back(floor() + process_start());
    if (flushes_too) {
      prepare();
      ::sync();
      row.flushes_off.push_back(run(true).seconds);
    }
    if (run_baseline) {
      prepare();
      ::sync();
      row.baseline.push_back(run_baseline().seconds);
    }
  }
}

// What this build's runs add to the other runs that alternated with them:
// the median of the pairs' ratios, which a slower or faster moment of the
// machine changes less than it changes either median.
double PairedAdded(const std::vector<double>& op, const std::vector<double>& other) {
  std::vector<double> ratios;
  for (size_t i = 0; i < op.size() && i < other.size(); ++i) ratios.push_back(op[i] / other[i]);
  return Median(ratios) - 1;
}

// This build's medians beside the same operations' other runs
// (`other` of each row that has them).
void PrintComparison(const std::vector<Row>& rows, std::vector<double> Row::*other,
                     const char* other_name) {
  std::printf("| %-34s | %10s | %11s | %7s |\n", "operation", "this build", other_name, "added");
  std::printf("|%s|%s|%s|%s|\n", std::string(36, '-').c_str(), std::string(12, '-').c_str(),
              std::string(13, '-').c_str(), std::string(9, '-').c_str());
  for (const Row& r : rows) {
    if ((r.*other).empty()) continue;
    std::printf("| %-34s | %7.1f ms | %8.1f ms | %+6.0f%% |\n", r.name.c_str(),
                Median(r.op) * 1e3, Median(r.*other) * 1e3, PairedAdded(r.op, r.*other) * 100);
  }
}

void PrintTable(const std::vector<Row>& rows, int reps) {
  std::printf("\nmedian of %d runs; floor = starting a process (/bin/true) plus the same\n"
              "bytes read and written with 64 KB reads and writes, and the same renames\n"
              "(PUPDATE's also with the one flush to the disk of its crash-safe rewrite);\n"
              "goal: ratio <= 3, peak RSS < 32 MB\n\n",
              reps);
  std::printf("| %-34s | %9s | %9s | %6s | %9s |\n", "operation", "median", "floor", "ratio",
              "peak RSS");
  std::printf("|%s|%s|%s|%s|%s|\n", std::string(36, '-').c_str(), std::string(11, '-').c_str(),
              std::string(11, '-').c_str(), std::string(8, '-').c_str(),
              std::string(11, '-').c_str());
  for (const Row& r : rows) {
    double op = Median(r.op), floor = Median(r.floor);
    std::printf("| %-34s | %7.1f ms | %7.1f ms | %5.1fx | %6.1f MB |\n", r.name.c_str(),
                op * 1e3, floor * 1e3, op / floor, r.max_rss_kb / 1024.0);
  }
}

// One more comparison below the table, with what it shows.
void PrintAside(const Row& r, const char* what) {
  double op = Median(r.op), floor = Median(r.floor);
  std::printf("\n%s: %.1f ms beside %.1f ms (%.1fx):\n%s.\n", r.name.c_str(), op * 1e3,
              floor * 1e3, op / floor, what);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--reorder-child") == 0) {
    return ReorderChild(argv[2], argv[3]);
  }
  if (argc > 5 && std::strcmp(argv[1], "--spawn") == 0) return SpawnMain(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "Usage: heavy_ops_bench PELKUTLS [repetitions] [work folder]\n");
    return 2;
  }
  std::string pelkutls = fs::absolute(argv[1]).string();
  self_path = fs::read_symlink("/proc/self/exe").string();
  if (const char* dir = std::getenv("PELK_BENCH_BASELINE"); dir != nullptr && *dir != '\0') {
    baseline.pelkutls = (fs::absolute(dir) / "pelkutls").string();
    baseline.bench = (fs::absolute(dir) / "bench/heavy_ops_bench").string();
  }
  const std::string& self = self_path;
  int reps = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  fs::path root;
  if (argc > 3) {
    root = fs::absolute(argv[3]);
    fs::create_directories(root);
  } else {
    std::string tmpl = (fs::temp_directory_path() / "pelk-heavy-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) return 2;
    root = tmpl;
  }
  const fs::path tavi_base = root / "tavi-base", tavi = root / "tavi", pelk = root / "pelk",
                 configs = root / "configs", scratch = root / "scratch", log = root / "log.txt";
  try {
    auto start = Clock::now();
    fs::remove_all(tavi_base);
    pelk::sample::WriteInstallation(tavi_base.string(), pelk::sample::kLarge);
    fs::remove_all(pelk);
    pelk::sample::WriteLargeBoard(pelk);
    std::printf("boards generated in %.1f s under %s\n", Since(start), root.c_str());

    process_start = [&] { return RunChild({"/bin/true", "-"}, root, log).seconds; };
    std::vector<Row> rows;

    // PT2P: reads tavi.cfg, users.dat, message.NN and fildir (mtext.NN are
    // renamed), writes pelkcfg.1, pelkfil.cfg and the PELK files in MAIN.
    Row pt2p{"PT2P, largest TAVI installation"};
    Floor pt2p_floor;
    Measure(
        pt2p, reps,
        [&] {
          fs::remove_all(tavi);
          fs::copy(tavi_base, tavi, fs::copy_options::recursive);
        },
        [&](bool off) { return RunChild({pelkutls, "PT2P", "tavi.cfg"}, tavi, log, off); },
        [&] {
          if (pt2p_floor.reads.empty()) {
            pt2p_floor.reads.push_back(tavi_base / "tavi.cfg");
            for (const auto& e : fs::directory_iterator(tavi_base / "MAIN")) {
              std::string name = e.path().filename().string();
              if (e.is_regular_file() && name.rfind("mtext.", 0) != 0) {
                pt2p_floor.reads.push_back(e.path());
              }
            }
            for (const auto& e : fs::recursive_directory_iterator(tavi)) {
              std::string name = e.path().filename().string();
              if (e.is_regular_file() && (name.rfind("pelk", 0) == 0 || name.rfind("msgheade", 0) == 0 ||
                                          name.rfind("msgusr", 0) == 0)) {
                pt2p_floor.writes.push_back(e.file_size());
              }
            }
            for (const auto& p : Matching(tavi / "MAIN", "msgtext.")) pt2p_floor.renamed.push_back(p);
          }
          return pt2p_floor.Run(scratch);
        },
        baseline ? std::function<Sample()>([&] { return RunChild({baseline.pelkutls, "PT2P", "tavi.cfg"}, tavi, log); }) : nullptr,
        true);
    rows.push_back(pt2p);

    // CHECK of the converted board, started once: every file of the board
    // read once; its floor reads the same files.
    RunChild({pelkutls, "1"}, tavi, log);
    Row check_tavi{"CHECK, converted TAVI board"};
    Floor check_tavi_floor{CheckedFiles(tavi), {}};
    Measure(
        check_tavi, reps, [] {}, [&](bool) { return RunChild({pelkutls, "CHECK"}, tavi, log); },
        [&] { return check_tavi_floor.Run(scratch); });
    rows.push_back(check_tavi);
    Row check_tavi_cat{"CHECK, converted TAVI board", check_tavi.op, CatEveryFile(tavi, reps, log, tavi_base)};

    // Node start-up without an index: reads pelkfil.cfg and pelkfil.dat,
    // writes pelkfil.idx (and the node's small housekeeping files).
    Row startup{"start-up index rebuild (node 1)"};
    Floor startup_floor{{pelk / "pelkcfg.1", pelk / "pelkfil.cfg", pelk / "MAIN/pelkfil.dat"},
                        {4u * (kAreas + 1)}};
    Measure(
        startup, reps, [&] { fs::remove(pelk / "MAIN/pelkfil.idx"); },
        [&](bool) { return RunChild({pelkutls, "1"}, pelk, log); },
        [&] { return startup_floor.Run(scratch); },
        baseline ? std::function<Sample()>([&] { return RunChild({baseline.pelkutls, "1"}, pelk, log); }) : nullptr);
    rows.push_back(startup);

    // PFORDER's update for the identity order: pelkfil.cfg rewritten, the
    // index rebuilt (pelkfil.dat read), every pelkfres and fileinfo moved
    // away and back. An order that keeps every number leaves pelkfil.dat as
    // it is.
    Row pforder{"PFORDER update, 401 areas"};
    Floor pforder_floor{{pelk / "MAIN/pelkfil.dat", pelk / "pelkfil.cfg"},
                        {fs::file_size(pelk / "pelkfil.cfg"), 4u * (kAreas + 1)}};
    for (const auto& p : Matching(pelk / "MAIN", "pelkfres.")) pforder_floor.renamed.push_back(p);
    for (const auto& p : Matching(pelk / "INFO", "fileinfo.")) pforder_floor.renamed.push_back(p);
    Measure(
        pforder, reps, [] {},
        [&](bool off) {
          return RunChild({self, "--reorder-child", "pforder", pelk.string()}, pelk, log, off);
        },
        [&] { return pforder_floor.Run(scratch); },
        baseline ? std::function<Sample()>([&] { return RunChild({baseline.bench, "--reorder-child", "pforder", pelk.string()}, pelk, log); }) : nullptr,
        true);
    rows.push_back(pforder);

    // PCORDER's update for the identity order: 1000 conferences' files moved
    // away and back, pelkbmsg.cfg rewritten (pelkfil.dat, whose numbers all
    // stay, is left as it is).
    Row pcorder{"PCORDER update, 1000 conferences"};
    Floor pcorder_floor{{pelk / "pelkbmsg.cfg"}, {fs::file_size(pelk / "pelkbmsg.cfg")}};
    for (const char* prefix : {"msgusr.", "msgtext.", "msgheade."}) {
      for (const auto& p : Matching(pelk / "MAIN", prefix)) pcorder_floor.renamed.push_back(p);
    }
    for (const auto& p : Matching(pelk / "INFO", "areainfo.")) pcorder_floor.renamed.push_back(p);
    Measure(
        pcorder, reps, [] {},
        [&](bool off) {
          return RunChild({self, "--reorder-child", "pcorder", pelk.string()}, pelk, log, off);
        },
        [&] { return pcorder_floor.Run(scratch); },
        baseline ? std::function<Sample()>([&] { return RunChild({baseline.bench, "--reorder-child", "pcorder", pelk.string()}, pelk, log); }) : nullptr,
        true);
    rows.push_back(pcorder);

    // CHECK of the PELK board: 1000 conferences, 65,535 file records, with
    // the split areas and stand-in headers it reports (at most ten lines a
    // file).
    Row check_pelk{"CHECK, largest PELK board"};
    Floor check_pelk_floor{CheckedFiles(pelk), {}};
    Measure(
        check_pelk, reps, [] {}, [&](bool) { return RunChild({pelkutls, "CHECK"}, pelk, log); },
        [&] { return check_pelk_floor.Run(scratch); });
    rows.push_back(check_pelk);
    Row check_pelk_cat{"CHECK, largest PELK board", check_pelk.op, CatEveryFile(pelk, reps, log)};

    // PUPDATE step H over 500 configuration files: each read (1825 bytes)
    // and written anew (1898 bytes). A rewrite that no crash can cut short
    // writes the new contents to new files, flushes them to the disk and
    // renames them over the old ones; its floor does the same with plain
    // reads, writes, one flush and renames, starting from the same freshly
    // written files.
    Row pupdate{"PUPDATE H, 500 configuration files"};
    Row pupdate_plain{"PUPDATE H, beside cat alone"};
    const auto fresh_configs = [&] {
      fs::remove_all(configs);
      pelk::sample::WriteConfigFiles(configs);
      ::sync();
    };
    Measure(
        pupdate, reps, fresh_configs,
        [&](bool off) { return RunChild({pelkutls, "PUPDATE", "H"}, configs, log, off); },
        [&] {
          fresh_configs();
          return CrashSafeRewriteFloor(configs, Matching(configs, "pelkcfg."),
                                       pelk::ConfigRecord::kSize);
        },
        baseline ? std::function<Sample()>([&] { return RunChild({baseline.pelkutls, "PUPDATE", "H"}, configs, log); }) : nullptr,
        true);
    pupdate_plain.op = pupdate.op;
    pupdate_plain.max_rss_kb = pupdate.max_rss_kb;
    for (int i = 0; i < reps; ++i) {
      fresh_configs();
      Floor plain{Matching(configs, "pelkcfg."), {}};
      plain.writes.assign(plain.reads.size(), pelk::ConfigRecord::kSize);
      pupdate_plain.floor.push_back(plain.Run(scratch) + process_start());
    }

    rows.push_back(pupdate);
    PrintTable(rows, reps);
    std::printf("\nwhat the flushes add: the same build with every flush to the disk switched\n"
                "off (fsync, fdatasync, syncfs and sync_file_range preloaded to return at\n"
                "once), median of %d alternating runs each; added = median of the pairs'\n"
                "ratios\n\n",
                reps);
    PrintComparison(rows, &Row::flushes_off, "flushes off");
    if (baseline) {
      std::printf("\nbeside the baseline build (%s),\nmedian of %d alternating runs each; "
                  "added = median of the pairs' ratios:\n\n",
                  baseline.pelkutls.c_str(), reps);
      PrintComparison(rows, &Row::baseline, "baseline");
    }
    PrintAside(pupdate_plain,
               "the same run beside a floor of the reads and writes alone, without the flush\n"
               "and the renames that keep every configuration file whole through a crash");
    for (const Row* r : {&check_tavi_cat, &check_pelk_cat}) {
      PrintAside(*r, "beside cat of every file of the board into /dev/null (goal: at most 1.5x)");
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "heavy_ops_bench: %s\n", e.what());
    return 1;
  }
  if (argc <= 3) fs::remove_all(root);
  return 0;
}
