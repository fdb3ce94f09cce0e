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
size_t CountFileAreas(Context& ctx) {
  auto cfg = ctx.fs.TryOpen("pelkfil.cfg", OpenMode::kRead);
  if (!cfg) {
    ctx.out << "Can't find PELKFIL.CFG!\n";
    ctx.out.flush();
    throw ProgramExit(kExitNoAreaList);
  }
  size_t lines = CountAreaLines(*cfg);
  cfg->Close();
  return lines;
}

FileAreaIndex ScanFileDatabase(Context& ctx, size_t area_count) {
  auto dat = ctx.fs.Open(InDir(ctx.config.MainDir, "pelkfil.dat"), OpenMode::kReadWrite);
  // Only whole records count; bytes of a cut-short last record are not one.
  uint64_t records = dat->Size() / FileRecord::kSize;
  if (records > FileAreaIndex::kMaxRecords) {
    ctx.out << "PELKFIL.DAT has " << records
            << " file entries, more than the file-area index can hold (65535)!\n";
    ctx.out.flush();
    throw ProgramExit(kExitTooManyRecords);
  }
  FileAreaIndexBuilder builder(area_count);
  RecordReader reader(*dat, FileRecord::kSize, 1 << 17);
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

void FileAreaIndexBuilder::CloseRun(uint32_t last) {
  if (run_area_ >= index_.Areas.size()) return;
  AreaRun& run = index_.Areas[run_area_];
  if (run.FirstRecord != AreaRun::kNoRecord) return;
  run.FirstRecord = static_cast<uint16_t>(run_start_);
  run.LastRecord = static_cast<uint16_t>(last);
  index_.EndRecord = std::max(index_.EndRecord, static_cast<uint16_t>(last + 1));
}

void RebuildFileAreaIndex(Context& ctx, bool force) {
  size_t area_count = CountFileAreas(ctx);
  std::string index_path = InDir(ctx.config.MainDir, "pelkfil.idx");
  auto index_file = ctx.fs.OpenOrCreate(index_path);
  if (!force && index_file->Size() == FileAreaIndex::SizeFor(area_count)) {
    index_file->Close();
    return;
  }
  FileAreaIndex index = ScanFileDatabase(ctx, area_count);
  index_file->Seek(0);
  index_file->Write(index.Encode());
  index_file->Truncate();
  index_file->Close();
}

}  // namespace pelk
