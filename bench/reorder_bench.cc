// Benchmark of the reorder commands' work on a full file database: a
// pelkfil.dat of 65,535 records in 401 areas (every fourth record refers to
// a conference), beside the time it takes to read the file twice in 64 KiB
// reads. Timed: PFORDER's pelkfil.dat step and its whole update (including
// the index rebuild and the per-area renames) for the identity order and a
// reversing order, and PCORDER's pelkfil.dat step.
//
// Usage: reorder_bench [records] [repetitions]
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/context.h"
#include "common/file_area_index.h"
#include "formats/file_record.h"
#include "platform/host_file_system.h"
#include "reorder/area_reorder.h"
#include "reorder/conference_list.h"
#include "reorder/conference_reorder.h"
#include "reorder/drag_list.h"
#include "reorder/file_db_renumber.h"

namespace {

using Clock = std::chrono::steady_clock;
// The board's number of areas: pelkfil.cfg gets one line per area, the records are spread over
// areas 0 to 400, and the reversing order below maps area k to 400 - k.
constexpr int kAreas = 401;

// Builds the board in a fresh folder under /tmp and returns its path. Record i goes to area i *
// 401 / records, so the areas come in ascending runs of nearly equal length. With 65535 records,
// area 0 takes records 0 to 163, because 163 * 401 = 65363 is below 65535 and 164 * 401 is not,
// and the last record lands in area 400.
std::string MakeBoard(size_t records) {
  std::string tmpl = "/tmp/pelk-bench-XXXXXX";
  // Without a folder there is nothing to measure, so the run stops at once.
  if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
  std::filesystem::create_directory(tmpl + "/MAIN");
  std::vector<uint8_t> bytes;
  bytes.reserve(records * pelk::FileRecord::kSize);
  for (size_t i = 0; i < records; ++i) {
    pelk::FileRecord r;
    // The names repeat every 10000 records, so many records share a file name.
    r.FileName = "FILE" + std::to_string(i % 10000) + ".ZIP";
    r.FileDir = "C:\\FILES\\";
    r.Description = "benchmark entry";
    r.AreaNumber = static_cast<uint16_t>(i * kAreas / records);
    // A multiple of 4 is tested first and gets kind 4, so every fourth record refers to a
    // conference. Of the rest, multiples of 7 get kind 2. For example, 28 gets 4, 14 gets 2 and 5
    // gets 0.
    r.Kind = i % 4 == 0 ? 4 : i % 7 == 0 ? 2 : 0;
    // Conferences 0 to 23, matching the HighConference of 23 that main sets.
    r.Conference = static_cast<uint16_t>(i % 24);
    auto e = r.Encode();
    bytes.insert(bytes.end(), e.begin(), e.end());
  }
  // The whole database is written in one call; the temporary stream closes at the end of the
  // statement, before pelkfil.cfg is written.
  std::ofstream(tmpl + "/MAIN/pelkfil.dat", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  std::ofstream cfg(tmpl + "/pelkfil.cfg", std::ios::binary);
  for (int a = 0; a < kAreas; ++a) cfg << "Area " << a << "\r\n";
  // Every third area, 0, 3, ... 399, gets a pelkfres file: 134 in all, the count the per-area
  // rename label gives.
  for (int a = 0; a < kAreas; a += 3) {
    // Adding 1000 and dropping the first digit gives three digits: area 7 gives "1007", which
    // becomes "007".
    std::ofstream(tmpl + "/MAIN/pelkfres." + std::to_string(1000 + a).substr(1)) << a;
  }
  return tmpl;
}

// Median of `reps` runs of `f`, in milliseconds.
double Time(int reps, const std::function<void()>& f) {
  // Each repetition's time goes in here; after the sort, the middle element is the median, which
  // with the default 9 runs is the fifth fastest.
  std::vector<double> ms;
  for (int i = 0; i < reps; ++i) {
    auto start = Clock::now();
    f();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

// A step as the reorders run it: inside a journaled update, with the
// journal written and flushed first and everything flushed at the commit.
void InUpdate(pelk::FileSystem& fs, const std::function<void(pelk::JournaledUpdate&)>& step) {
  // Every step timed this way journals as PFORDER with an empty body, the PCORDER step included,
  // so all steps pay for the same journal write and commit.
  auto update = pelk::JournaledUpdate::Begin(fs, pelk::JournalCommand::kPforder, {});
  step(update);
  update.Commit({"MAIN\\"});
}

// The baseline the steps are set beside: the file is opened anew for each of the two passes and
// read in 64 KiB pieces, and the bytes are thrown away.
void ReadTwice(pelk::FileSystem& fs, const std::string& path) {
  std::vector<uint8_t> buf(1 << 16);
  for (int pass = 0; pass < 2; ++pass) {
    auto file = fs.Open(path, pelk::OpenMode::kRead);
    while (file->ReadSome(buf) > 0) {
    }
    file->Close();
  }
}

}  // namespace

int main(int argc, char** argv) {
  // std::stoul and std::stoi throw when the argument is not a number.
  size_t records = argc > 1 ? std::stoul(argv[1]) : 65535;
  int reps = argc > 2 ? std::stoi(argv[2]) : 9;
  std::string root = MakeBoard(records);
  pelk::HostFileSystem fs(root);
  // Progress goes where a terminal's output would, flushed as the program does.
  std::ofstream devnull("/dev/null");
  // The context's output goes to the same /dev/null stream, and its command line is empty.
  pelk::Context ctx(fs, devnull, {});
  ctx.config.MainDir = "MAIN\\";
  ctx.config.InfoDir = "MAIN\\";
  // Conferences 0 to 23 exist, matching what MakeBoard wrote into the records.
  ctx.config.HighConference = 23;
  const std::string dat = "MAIN\\pelkfil.dat";

  // The orders cover the whole capacity. Only the first 401 entries are reversed, so reversing[0]
  // is 400, reversing[400] is 0, and every entry past 400 keeps its own number.
  std::vector<uint16_t> identity = pelk::IdentityOrder(pelk::kAreaCapacity);
  std::vector<uint16_t> reversing = identity;
  // Reversing applied twice gives back the numbering it started from, since 400 - (400 - k) = k.
  // The repeated runs therefore alternate between two numberings of the same board.
  for (int k = 0; k < kAreas; ++k) reversing[k] = static_cast<uint16_t>(kAreas - 1 - k);
  std::vector<uint16_t> conferences = pelk::IdentityOrder(pelk::kConferenceCapacity);
  // Read as the label says: conference 0 goes to 23, and each of 1 to 23 moves down by one.
  conferences[0] = 23;
  for (int k = 1; k <= 23; ++k) conferences[k] = static_cast<uint16_t>(k - 1);
  std::vector<std::string> lines;
  // The same lines MakeBoard wrote into pelkfil.cfg, so the rewrite and the whole update keep the
  // area names.
  for (int a = 0; a < kAreas; ++a) lines.push_back("Area " + std::to_string(a));

  std::printf("pelkfil.dat: %zu records, %zu bytes, %d areas; median of %d runs\n", records,
              records * pelk::FileRecord::kSize, kAreas, reps);
  std::printf("%-52s %9.2f ms\n", "read the file twice (64 KiB reads)",
              Time(reps, [&] { ReadTwice(fs, dat); }));
  // Runs the pelkfil.dat renumbering as step 1 of a journaled update, with its progress going to
  // /dev/null.
  auto renumber = [&](pelk::RenumberedField field, const std::vector<uint16_t>& order) {
    InUpdate(fs, [&](pelk::JournaledUpdate& u) {
      pelk::RenumberFileDatabaseStep(fs, u, 1, dat, field, order, devnull);
    });
  };
  std::printf("%-52s %9.2f ms\n", "PFORDER pelkfil.dat step, identity order",
              Time(reps, [&] { renumber(pelk::RenumberedField::kAreaNumber, identity); }));
  std::printf("%-52s %9.2f ms\n", "PFORDER pelkfil.dat step, reversing order",
              Time(reps, [&] { renumber(pelk::RenumberedField::kAreaNumber, reversing); }));
  std::printf("%-52s %9.2f ms\n", "PCORDER pelkfil.dat step, conference 0 to the end",
              Time(reps, [&] { renumber(pelk::RenumberedField::kConference, conferences); }));
  std::printf("%-52s %9.2f ms\n", "index rebuild alone (force on)",
              Time(reps, [&] { pelk::RebuildFileAreaIndex(ctx, true); }));
  std::printf("%-52s %9.2f ms\n", "pelkfil.cfg rewrite (written, synced, replaced)",
              Time(reps, [&] {
                pelk::ReplaceTextFile(fs, "pelkfil.tmp", "pelkfil.cfg", lines);
              }));
  std::printf("%-52s %9.2f ms\n", "per-area renames (134 pelkfres), both passes",
              Time(reps, [&] {
                // The plan is made inside the timed run, so its checks are part of the time.
                auto files = pelk::AreaFiles(ctx.config);
                auto plan = pelk::CheckRenumbering(fs, files, reversing, kAreas - 1);
                InUpdate(fs, [&](pelk::JournaledUpdate& u) {
                  pelk::RenumberFilesStep(fs, u, 1, files, plan, reversing, kAreas - 1);
                });
              }));
  // The whole update includes the pelkfil.dat step, the index rebuild, the pelkfil.cfg rewrite and
  // the per-area renames, all timed above one by one.
  std::printf("%-52s %9.2f ms\n", "PFORDER whole update, identity order",
              Time(reps, [&] { pelk::ApplyAreaOrder(ctx, lines, identity); }));
  std::printf("%-52s %9.2f ms\n", "PFORDER whole update, reversing order",
              Time(reps, [&] { pelk::ApplyAreaOrder(ctx, lines, reversing); }));
  // Removes the board, including whatever numbering the last runs left.
  std::filesystem::remove_all(root);
  return 0;
}
