// The file areas: the list pelkfil.cfg, the database pelkfil.dat and its
// index pelkfil.idx, which must hold what the index rebuild would write.
#include <vector>

#include "check/checks.h"
#include "common/file_area_index.h"
#include "formats/coding.h"
#include "formats/file_record.h"
#include "platform/record_io.h"

namespace pelk {
namespace {

// Example: (5, 5) gives "record 5", and (5, 9) gives "records 5 to 9".
std::string Range(uint64_t first, uint64_t last) {
  return first == last ? "record " + std::to_string(first)
                       : "records " + std::to_string(first) + " to " + std::to_string(last);
}

// Follows the runs of equal area numbers through the database: the BBS
// finds an area's records as its first run only, so a later run of the
// same area is lost to it, and an area beyond the list is no area at all.
class RunTracker {
 public:
  // first_run_ has 65536 entries so any uint16_t area indexes it. runs_ gets an EndOfRun holding
  // this, which is why copying is deleted: a copy's runs_ would still call back into the original.
  RunTracker(Board& b, const std::string& name)
      : b_(b), name_(name), first_run_(65536), runs_(EndOfRun{this}) {}
  RunTracker(const RunTracker&) = delete;
  RunTracker& operator=(const RunTracker&) = delete;

  void Add(uint64_t record, uint16_t area) { runs_.Add(record, area); }
  void Finish(uint64_t records) { runs_.Finish(records); }

 private:
  // An area's first run; first is kNone until it has ended.
  struct Run {
    // kNone marks an area whose first run has not ended yet.
    static constexpr uint32_t kNone = 0xFFFFFFFF;
    uint32_t first = kNone, last = 0;
  };
  struct EndOfRun {
    RunTracker* tracker;
    void operator()(uint16_t area, uint64_t first, uint64_t last) const {
      tracker->EndRun(area, first, last);
    }
  };

  // Example with 3 areas and records of areas 2, 2, 5, 2: records 0 to 1 become area 2's first
  // run, and record 2 is beyond the list. Record 3 lies after area 2's first run, which was
  // records 0 to 1.
  void EndRun(uint16_t area, uint64_t start, uint64_t last) {
    const std::string records = Range(start, last);
    // When pelkfil.cfg gave no area count, no area counts as beyond the list.
    if (b_.areas && area >= *b_.areas) {
      b_.report.Problem(name_, records + ": AreaNumber " + std::to_string(area) +
                                   " is beyond the " + std::to_string(*b_.areas) +
                                   " areas of pelkfil.cfg");
      return;
    }
    Run& first = first_run_[area];
    if (first.first != Run::kNone) {
      const bool one = start == last;
      b_.report.Problem(name_,
                        records + " of area " + std::to_string(area) + (one ? " lies" : " lie") +
                            " after the area's first run (" + Range(first.first, first.last) +
                            (one ? "): the BBS does not see it" : "): the BBS does not see them"));
      return;
    }
    first = {static_cast<uint32_t>(start), static_cast<uint32_t>(last)};
  }

  Board& b_;
  // A reference, so the name passed in must outlive the tracker.
  const std::string& name_;
  std::vector<Run> first_run_;  // by area number
  AreaRuns<EndOfRun> runs_;
};

std::string Pair(const AreaRun& run) {
  return "(" + std::to_string(run.FirstRecord) + ", " + std::to_string(run.LastRecord) + ")";
}

// The index on disk beside the one the rebuild would write from the
// database; nothing to compare it with when the database could not be
// read whole.
void CheckIndex(Board& b, const std::optional<FileAreaIndex>& expected) {
  const std::string name = InDir(b.config.MainDir, "pelkfil.idx");
  CheckFile(
      b, name, {FindingKind::kNote, "missing: the next node start-up writes it"}, [&](File& file) {
        const uint64_t size = file.Size();
        // CheckIndex is only called when b.areas is set, so dereferencing it here is safe.
        const uint64_t want = FileAreaIndex::SizeFor(*b.areas);
        if (size != want) {
          b.report.Note(name, std::to_string(size) + " bytes, where the " +
                                  std::to_string(*b.areas) + " areas of pelkfil.cfg need " +
                                  std::to_string(want) + ": the next node start-up rebuilds it");
          return;
        }
        // With no expected index, only the size is checked: the database was missing, too long to
        // index, or the area count is unknown.
        if (!expected) return;
        std::vector<uint8_t> bytes(size);
        file.ReadExact(bytes);
        const FileAreaIndex found = FileAreaIndex::Decode(bytes);
        const std::string remedy =
            " (the node start-up keeps an index of the right size; remove it and the "
            "next one writes it anew)";
        for (size_t a = 0; a < found.Areas.size(); ++a) {
          if (found.Areas[a] != expected->Areas[a]) {
            b.report.Problem(name, "area " + std::to_string(a) + " is indexed as " +
                                       Pair(found.Areas[a]) + ", pelkfil.dat gives " +
                                       Pair(expected->Areas[a]) + remedy);
          }
        }
        if (found.EndRecord != expected->EndRecord || found.ClosingWord != expected->ClosingWord) {
          b.report.Problem(name, "the closing pair is (" + std::to_string(found.EndRecord) + ", " +
                                     std::to_string(found.ClosingWord) + "), pelkfil.dat gives (" +
                                     std::to_string(expected->EndRecord) + ", 65535)" + remedy);
        }
      });
}

}  // namespace

void CheckFileAreas(Board& b) {
  CheckFile(b, "pelkfil.cfg",
            {FindingKind::kProblem,
             "missing: the node start-up, PCORDER and PFORDER stop with "
             "\"Can't find PELKFIL.CFG!\""},
            [&](File& file) { b.areas = CountAreaLines(file); });
  // The database and its index lie in MainDir, so an unusable MainDir skips them both.
  if (!b.main_dir_ok) return;

  const std::string name = InDir(b.config.MainDir, "pelkfil.dat");
  std::optional<FileAreaIndex> index;
  CheckFile(b, name, {FindingKind::kProblem, "missing"}, [&](File& file) {
    const uint64_t size = file.Size();
    // Only whole records are read. Example: 300 bytes hold 2 records of 149 bytes, and the 2 bytes
    // left over are reported.
    const uint64_t records = size / FileRecord::kSize;
    if (size % FileRecord::kSize != 0) {
      b.report.Problem(name, std::to_string(size) +
                                 " bytes, not a whole number of 149-byte file records (" +
                                 std::to_string(records) + " whole ones)");
    }
    const bool indexable = records <= FileAreaIndex::kMaxRecords;
    if (!indexable) {
      b.report.Problem(name, std::to_string(records) +
                                 " file records, more than the index can address (65535): the "
                                 "node start-up stops");
    }
    FileAreaIndexBuilder builder(b.areas.value_or(0));
    RunTracker runs(b, name);
    RecordReader reader(file, FileRecord::kSize, 1 << 17);
    for (uint64_t r = 0; r < records; ++r) {
      std::span<const uint8_t> record = reader.Next();
      const uint16_t area = GetU16(record, FileRecord::kAreaNumberOffset);
      runs.Add(r, area);
      // The builder is fed only when every record number fits the index.
      if (indexable) builder.Add(static_cast<uint32_t>(r), area);
      const uint16_t user = GetU16(record, FileRecord::kUserNumberOffset);
      if (!b.IsUserOrNone(user)) {
        // The text is built only if it will be written, because a bad field may repeat in every
        // record.
        b.report.Problem(name, [&] {
          return "record " + std::to_string(r) + ": UserNumber " + std::to_string(user) +
                 " is not a user of pelkusr.dat (" + std::to_string(*b.users) + " users)";
        });
      }
      const uint16_t conference = GetU16(record, FileRecord::kConferenceOffset);
      // Only kind-4 entries carry a conference. They are checked against HighConference itself,
      // not the clamped last_conference.
      if (KindCodeOf(record) == FileRecord::kKindConference && conference > b.config.HighConference) {
        b.report.Problem(name, [&] {
          return "record " + std::to_string(r) + ": a kind-4 entry of conference " +
                 std::to_string(conference) + ", which does not exist (HighConference " +
                 std::to_string(b.config.HighConference) + ")";
        });
      }
    }
    // Ends the last run, so its range is checked like the others.
    runs.Finish(records);
    if (indexable && b.areas) index = builder.Finish(static_cast<uint32_t>(records));
  });
  // CheckIndex runs whenever the area count is known, even with no expected index, so the size is
  // still checked.
  if (b.areas) CheckIndex(b, index);
}

}  // namespace pelk
