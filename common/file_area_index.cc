/*
 * Counts pelkfil.cfg's lines as the area count, scans pelkfil.dat's area numbers in one pass into
 * runs, and writes pelkfil.idx from the first run of each area. A rebuild is skipped unless it is
 * forced or the index's size differs from what the area count needs. CheckFileAreaIndex runs the
 * same tests without writing, so a failure is found before anything changes.
 */
#include "common/file_area_index.h"

#include <algorithm>

#include "formats/area_index.h"
#include "formats/coding.h"
#include "formats/file_record.h"
#include "platform/dos_error.h"
#include "platform/record_io.h"
#include "platform/text_file.h"

namespace pelk {
namespace {

constexpr int kExitNoAreaList = 68;
constexpr int kExitTooManyRecords = 69;

// The number of file areas; without pelkfil.cfg the program ends here.
size_t CountFileAreas(FileSystem& fs, std::ostream& out) {
  // Opened by its bare name, not under MainDir as pelkfil.dat and pelkfil.idx are.
  auto cfg = fs.TryOpen("pelkfil.cfg", OpenMode::kRead);
  if (!cfg) {
    out << "Can't find PELKFIL.CFG!\n";
    out.flush();
    throw ProgramExit(kExitNoAreaList);
  }
  size_t lines = CountAreaLines(*cfg);
  cfg->Close();
  return lines;
}

FileAreaIndex ScanFileDatabase(FileSystem& fs, const std::string& main_dir,
                               std::ostream& out, size_t area_count) {
  auto dat = fs.Open(InDir(main_dir, "pelkfil.dat"), OpenMode::kReadWrite);
  // Only whole records count; bytes of a cut-short last record are not one.
  uint64_t records = dat->Size() / FileRecord::kSize;
  CheckIndexableRecords(out, records);
  FileAreaIndexBuilder builder(area_count);
  RecordReader reader(*dat, FileRecord::kSize, 1 << 17);
  // records is at most kMaxRecords here, so r fits in 32 bits.
  for (uint32_t r = 0; r < records; ++r) {
    builder.Add(r, GetU16(reader.Next(), FileRecord::kAreaNumberOffset));
  }
  dat->Close();
  return builder.Finish(static_cast<uint32_t>(records));
}

}  // namespace

size_t CountAreaLines(File& area_list) {
  TextReader reader(area_list);
  std::string line;
  size_t lines = 0;
  while (reader.ReadLine(line, 0)) ++lines;
  return lines;
}

// For example, areas 0,0,1,0 give runs (0,0,1), (1,2,2) and (0,3,3): area 0 gets records 0 to 1
// and area 1 gets record 2, the second run of area 0 is skipped, and EndRecord ends at 3.
void FileAreaIndexBuilder::IndexRun::operator()(uint16_t area, uint64_t first,
                                                uint64_t last) const {
  if (area >= index->Areas.size()) return;
  AreaRun& run = index->Areas[area];
  if (run.FirstRecord != AreaRun::kNoRecord) return;
  run.FirstRecord = static_cast<uint16_t>(first);
  run.LastRecord = static_cast<uint16_t>(last);
  index->EndRecord = std::max(index->EndRecord, static_cast<uint16_t>(last + 1));
}

void CheckIndexableRecords(std::ostream& out, uint64_t records) {
  if (records <= FileAreaIndex::kMaxRecords) return;
  out << "PELKFIL.DAT has " << records
      << " file entries, more than the file-area index can hold (65535)!\n";
  out.flush();
  throw ProgramExit(kExitTooManyRecords);
}

void RebuildFileAreaIndex(Context& ctx, bool force) {
  RebuildFileAreaIndex(ctx.fs, ctx.config.MainDir, ctx.out, force);
}

void RebuildFileAreaIndex(FileSystem& fs, const std::string& main_dir, std::ostream& out,
                          bool force) {
  size_t area_count = CountFileAreas(fs, out);
  std::string index_path = InDir(main_dir, "pelkfil.idx");
  auto index_file = fs.OpenOrCreate(index_path);
  // Only the size is compared, so an index whose contents are stale but whose size matches is
  // kept.
  if (!force && index_file->Size() == FileAreaIndex::SizeFor(area_count)) {
    index_file->Close();
    return;
  }
  FileAreaIndex index = ScanFileDatabase(fs, main_dir, out, area_count);
  index_file->Seek(0);
  index_file->Write(index.Encode());
  // Drops the tail of an older, longer index once the new one is written.
  index_file->Truncate();
  index_file->Close();
}

void CheckFileAreaIndex(Context& ctx) {
  size_t area_count = CountFileAreas(ctx.fs, ctx.out);
  std::string index_path = InDir(ctx.config.MainDir, "pelkfil.idx");
  bool rebuild = true;
  // When the index is absent, rebuild stays true, as it would be for the rebuild's create; a file
  // that exists but won't open read-write is refused, as creating it would be.
  if (auto index_file = ctx.fs.TryOpen(index_path, OpenMode::kReadWrite)) {
    rebuild = index_file->Size() != FileAreaIndex::SizeFor(area_count);
    index_file->Close();
  } else if (ctx.fs.Exists(index_path)) {
    // Neither opened nor created: the rebuild's create would be refused.
    throw DosError(kAccessDenied, "create", index_path);
  }
  if (!rebuild) return;
  // Opened read-write as the scan opens it, so a file the rebuild could not open fails here too.
  auto dat = ctx.fs.Open(InDir(ctx.config.MainDir, "pelkfil.dat"), OpenMode::kReadWrite);
  uint64_t records = dat->Size() / FileRecord::kSize;
  dat->Close();
  CheckIndexableRecords(ctx.out, records);
}

}  // namespace pelk
