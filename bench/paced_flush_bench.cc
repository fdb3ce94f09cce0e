// What making a conversion's output durable costs the disk alone: writes
// 45 MB (the largest conversion's output) into 76 files, at the pace a
// conversion produces it or at full speed, with or without asking the
// kernel to start the write-back every megabyte, then flushes the file
// system once and times that flush. It shows how much of a run's flush
// cost the disk sets and how much the run's own pattern of writing does.
// Usage: paced_flush_bench [folder] [repetitions]   (folder: a fresh one
// under the system's temporary folder unless given; it is emptied first)
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr size_t kTotal = size_t{45} << 20;
constexpr int kFiles = 76;
constexpr size_t kChunk = size_t{1} << 20;

double MsSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

struct Result {
  double write_ms, flush_ms;
};

// `pace_mb_s` 0 writes at full speed.
Result WriteAndFlush(const fs::path& dir, double pace_mb_s, bool start_writeback) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  ::sync();
  std::vector<char> buf(kChunk, 7);
  const size_t per_file = kTotal / kFiles;
  size_t done = 0;
  const auto start = Clock::now();
  for (int f = 0; f < kFiles; ++f) {
    const std::string path = (dir / ("f" + std::to_string(f))).string();
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) throw std::runtime_error("cannot create " + path);
    for (size_t w = 0; w < per_file;) {
      const size_t n = std::min(per_file - w, kChunk);
      if (::write(fd, buf.data(), n) != static_cast<ssize_t>(n)) {
        throw std::runtime_error("cannot write " + path);
      }
      w += n;
      done += n;
      if (start_writeback) (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
      if (pace_mb_s > 0) {
        // The conversion's own work between its writes, as a busy wait.
        const double due = static_cast<double>(done) / (1 << 20) / pace_mb_s * 1000;
        while (MsSince(start) < due) {
        }
      }
    }
    ::close(fd);
  }
  Result r{MsSince(start), 0};
  const auto flush = Clock::now();
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0 || ::syncfs(fd) != 0) throw std::runtime_error("cannot flush " + dir.string());
  ::close(fd);
  r.flush_ms = MsSince(flush);
  return r;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path dir = argc > 1 ? fs::path(argv[1])
                                : fs::temp_directory_path() / "pelk-paced-flush";
  const int reps = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  struct Way {
    const char* name;
    double pace;
    bool writeback;
  };
  const Way ways[] = {
      {"at a conversion's pace (500 MB/s), write-back started", 500, true},
      {"at full speed, write-back started", 0, true},
      {"at full speed, all left to the flush", 0, false},
  };
  std::printf("45 MB in %d files, then one syncfs; median of %d runs\n\n", kFiles, reps);
  std::printf("| writing | write | final flush |\n|---|---|---|\n");
  try {
    for (const Way& way : ways) {
      std::vector<double> writes, flushes;
      for (int i = 0; i < reps; ++i) {
        Result r = WriteAndFlush(dir, way.pace, way.writeback);
        writes.push_back(r.write_ms);
        flushes.push_back(r.flush_ms);
      }
      std::printf("| %s | %.1f ms | %.1f ms |\n", way.name, Median(writes), Median(flushes));
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "paced_flush_bench: %s\n", e.what());
    return 2;
  }
  fs::remove_all(dir);
  return 0;
}
