// Start-up on a large board without a file-area index: 401 areas and 65,535
// entries in pelkfil.dat. Times the node start-up (which rebuilds the
// missing index) and the forced index rebuild alone, beside the time to
// read pelkfil.dat once, by `cat` and by one buffered read in the program.
// Usage: startup_index_bench [repetitions]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "common/config_file.h"
#include "common/file_area_index.h"
#include "common/node_startup.h"
#include "formats/file_record.h"
#include "platform/host_file_system.h"
#include "platform/record_io.h"
#include "platform/text_file.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kAreas = 401;
constexpr int kRecords = 65535;

double MedianMs(int repetitions, const std::function<void()>& run) {
  std::vector<double> times;
  for (int i = 0; i < repetitions; ++i) {
    auto start = Clock::now();
    run();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void WriteBoard(pelk::FileSystem& fs) {
  pelk::ConfigRecord config = pelk::ConfigRecord::Initial();
  config.NodeCount = 1;
  config.NodeNumber = 1;
  pelk::SaveConfig(fs, "pelkcfg.1", config);

  auto cfg = fs.Create("pelkfil.cfg");
  pelk::TextWriter lines(*cfg);
  for (int a = 0; a < kAreas; ++a) lines.WriteLine("File area " + std::to_string(a));
  lines.Flush();
  cfg->Close();

  // Areas in runs of 163 records, every fifth area's run placed again later
  // and a few unlisted areas mixed in, as an old board looks.
  auto dat = fs.Create("pelkfil.dat");
  pelk::BufferedWriter out(*dat);
  pelk::FileRecord record;
  record.FileName = "FILE.ZIP";
  record.Description = "A file of the benchmark board";
  for (int r = 0; r < kRecords; ++r) {
    int area = (r / 163) % (kAreas + 10);
    if (r % 997 == 0) area = (area * 5) % kAreas;
    record.AreaNumber = static_cast<uint16_t>(area);
    out.Append(record.Encode());
  }
  out.Flush();
  dat->Close();
}

}  // namespace

int main(int argc, char** argv) {
  int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  std::string base = (std::filesystem::temp_directory_path() / "pelk-bench-XXXXXX").string();
  std::vector<char> tmpl(base.begin(), base.end());
  tmpl.push_back('\0');
  if (::mkdtemp(tmpl.data()) == nullptr) {
    std::cerr << "cannot make a temporary folder\n";
    return 1;
  }
  std::string dir = tmpl.data();
  pelk::HostFileSystem fs(dir);
  fs.SetToday(pelk::Date{1992, 1, 1, 3});
  WriteBoard(fs);

  std::ostringstream sink;
  pelk::Context ctx(fs, sink, {"3"});
  ctx.CommandState = pelk::kStateNodeStartUp;
  std::string cat = "cat '" + dir + "/pelkfil.dat' > /dev/null";
  if (std::system(cat.c_str()) != 0) return 1;  // also warms the cache

  double startup_ms = MedianMs(repetitions, [&] {
    if (fs.Exists("pelkfil.idx")) fs.Remove("pelkfil.idx");
    if (!pelk::NodeStartUp(ctx)) std::abort();
  });
  auto index = fs.Open("pelkfil.idx", pelk::OpenMode::kReadWrite);
  bool built = index->Size() == 4u * (kAreas + 1);
  index->Close();
  double rebuild_ms = MedianMs(repetitions, [&] { pelk::RebuildFileAreaIndex(ctx, true); });
  double cat_ms = MedianMs(repetitions, [&] {
    if (std::system(cat.c_str()) != 0) std::abort();
  });
  double read_ms = MedianMs(repetitions, [&] {
    auto file = fs.Open("pelkfil.dat", pelk::OpenMode::kReadWrite);
    std::vector<uint8_t> buf(1 << 17);
    while (file->ReadSome(buf) > 0) {
    }
  });

  std::cout << "board: " << kAreas << " areas, " << kRecords << " records ("
            << kRecords * pelk::FileRecord::kSize << " bytes), median of " << repetitions
            << " runs" << (built ? "" : ", INDEX NOT BUILT") << "\n"
            << "node start-up, index missing:  " << startup_ms << " ms\n"
            << "forced index rebuild:          " << rebuild_ms << " ms\n"
            << "cat pelkfil.dat > /dev/null:   " << cat_ms << " ms\n"
            << "one buffered read in-process:  " << read_ms << " ms\n"
            << "start-up / cat:                " << startup_ms / cat_ms << "\n";
  std::filesystem::remove_all(dir);
  return built ? 0 : 1;
}
