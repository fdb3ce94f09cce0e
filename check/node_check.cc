// The node's housekeeping files. The node start-up makes the missing ones
// and sets pelknode. to NodeCount records, so those are notes; it leaves a
// calendar of any size alone and stops on statistics too short to move.
#include "check/checks.h"
#include "common/text.h"
#include "formats/daily_stats.h"
#include "formats/event_calendar.h"
#include "formats/node_status.h"

namespace pelk {
namespace {

// Missing node files are notes, since the next start-up creates them.
const IfMissing kMadeByStartUp{FindingKind::kNote, "missing: the next node start-up creates it"};

std::string SizeText(uint64_t size) { return std::to_string(size) + " bytes"; }

}  // namespace

void CheckNodeFiles(Board& b) {
  const ConfigRecord& c = b.config;
  // pelknode. lies in NodeDir and is skipped when that folder was found unusable.
  if (b.node_dir_ok) {
    const std::string name = InDir(c.NodeDir, "pelknode.");
    CheckFile(b, name, kMadeByStartUp, [&](File& file) {
      // uint64_t{} makes the product 64-bit. Example: NodeCount 4 needs four records; any other
      // size is a note, because start-up adds or drops records.
      const uint64_t size = file.Size(), want = uint64_t{NodeStatusRecord::kSize} * c.NodeCount;
      if (size != want) {
        b.report.Note(name, SizeText(size) + ", where NodeCount " + std::to_string(c.NodeCount) +
                                " needs " + std::to_string(want) +
                                ": the next node start-up adds or drops records");
      }
    });
  }

  const std::string calendar = "pelkevt.";
  CheckFile(b, calendar, kMadeByStartUp, [&](File& file) {
    // Each calendar word takes 2 bytes. Start-up leaves a calendar of any size alone, so a wrong
    // size is a problem.
    const uint64_t size = file.Size(), want = 2 * kEventCalendarWords;
    if (size != want) {
      b.report.Problem(calendar, SizeText(size) + ", where the event calendar holds " +
                                     std::to_string(kEventCalendarWords) + " words (" +
                                     std::to_string(want) + " bytes)");
    }
  });

  const std::string stats = "pelkstat." + IntToStr(c.NodeNumber);
  CheckFile(b, stats, kMadeByStartUp, [&](File& file) {
    constexpr uint64_t kRecord = DailyStatsRecord::kSize;
    constexpr uint64_t kWeek = kRecord * DailyStatsRecord::kDays;
    const uint64_t size = file.Size();
    // Three tiers: under one record, every start-up stops. Under a week less one record, a new
    // day's start-up stops. Any other size that is not a whole week is only a note.
    if (size < kRecord) {
      b.report.Problem(stats, SizeText(size) + ": every node start-up stops reading it");
    } else if (size < kWeek - kRecord) {
      b.report.Problem(stats, SizeText(size) +
                                  ": the node start-up on a new day of the week "
                                  "stops reading its first 6 records");
    } else if (size != kWeek) {
      b.report.Note(stats, SizeText(size) + ", where a week of statistics is " +
                               std::to_string(kWeek) + " bytes");
    }
  });

  // Only whether sysnote exists is checked; the empty lambda reads nothing.
  if (b.main_dir_ok) CheckFile(b, InDir(c.MainDir, "sysnote"), kMadeByStartUp, [](File&) {});
}

}  // namespace pelk
