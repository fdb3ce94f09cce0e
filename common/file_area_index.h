// RebuildFileAreaIndex: brings pelkfil.idx (in MainDir) up to date with
// pelkfil.dat and the number of lines of pelkfil.cfg. With `force` off it
// rebuilds only an index whose size is wrong. A missing pelkfil.cfg ends
// the program with "Can't find PELKFIL.CFG!" and exit code 68.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>

#include "common/context.h"
#include "formats/area_index.h"

namespace pelk {

void RebuildFileAreaIndex(Context& ctx, bool force);
// The same with the directory prefix of pelkfil.dat and pelkfil.idx given,
// for an update that carries everything it needs with it.
void RebuildFileAreaIndex(FileSystem& fs, const std::string& main_dir, std::ostream& out,
                          bool force);

// What RebuildFileAreaIndex(ctx, false) would refuse, found without writing
// anything: a missing pelkfil.cfg (68), an index that could not be
// created, and, where the index would be rebuilt, a pelkfil.dat that cannot
// be opened or that holds more records than the index can address (69).
void CheckFileAreaIndex(Context& ctx);

// Writes the line and ends the program with exit code 69 when pelkfil.dat's
// `records` are more than the index can address.
void CheckIndexableRecords(std::ostream& out, uint64_t records);

// The number of file areas: the lines of pelkfil.cfg (already open), an
// empty one and a last one without a break included.
size_t CountAreaLines(File& area_list);

// Follows the runs of equal area numbers through the database, the area
// numbers given in record order in one pass: `end_run(area, first, last)`
// is called as each run ends, with the run's first and last record.
template <typename EndRun>
class AreaRuns {
 public:
  explicit AreaRuns(EndRun end_run) : end_run_(std::move(end_run)) {}

  void Add(uint64_t record, uint16_t area) {
    if (record > 0 && area == area_) return;
    if (record > 0) end_run_(area_, start_, record - 1);
    area_ = area;
    start_ = record;
  }
  // Ends the last run, once all `records` records have been added.
  void Finish(uint64_t records) {
    if (records > 0) end_run_(area_, start_, records - 1);
  }

 private:
  EndRun end_run_;
  uint16_t area_ = 0;
  uint64_t start_ = 0;
};

// Builds the index of `area_count` areas from the area numbers of the
// database's records, given in record order in one pass. Each run of equal
// area numbers is looked at when it ends; only an area's first run is
// indexed, and records of areas at or above `area_count` are never indexed.
// Record numbers must fit the index's words (FileAreaIndex::kMaxRecords).
class FileAreaIndexBuilder {
 public:
  explicit FileAreaIndexBuilder(size_t area_count) : runs_(IndexRun{&index_}) {
    index_.Areas.resize(area_count);
  }
  FileAreaIndexBuilder(const FileAreaIndexBuilder&) = delete;
  FileAreaIndexBuilder& operator=(const FileAreaIndexBuilder&) = delete;

  void Add(uint32_t record, uint16_t area) { runs_.Add(record, area); }

  // The index once all `records` records have been added.
  FileAreaIndex Finish(uint32_t records) {
    runs_.Finish(records);
    return std::move(index_);
  }

 private:
  struct IndexRun {
    FileAreaIndex* index;
    void operator()(uint16_t area, uint64_t first, uint64_t last) const;
  };

  FileAreaIndex index_;
  AreaRuns<IndexRun> runs_;
};

}  // namespace pelk
