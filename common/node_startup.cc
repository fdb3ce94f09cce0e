#include "common/node_startup.h"

#include "common/config_file.h"
#include "common/file_area_index.h"
#include "common/replace_file.h"
#include "common/temp_names.h"
#include "common/text.h"
#include "formats/daily_stats.h"
#include "formats/event_calendar.h"
#include "formats/node_status.h"
#include "platform/dos_error.h"
#include "platform/record_io.h"

namespace pelk {
namespace {

// pelknode. ends with exactly NodeCount records: missing ones are added as
// initial records, surplus ones dropped, and in the node start-up form this
// node's record starts afresh.
void UpdateNodeStatusFile(Context& ctx) {
  auto file = ctx.fs.OpenOrCreate(InDir(ctx.config.NodeDir, "pelknode."));
  const uint64_t node_count = ctx.config.NodeCount;
  const auto initial = NodeStatusRecord::Initial().Encode();
  uint64_t records = file->Size() / NodeStatusRecord::kSize;
  if (records < node_count) {
    file->Seek(records * NodeStatusRecord::kSize);
    BufferedWriter out(*file);
    for (; records < node_count; ++records) out.Append(initial);
    out.Flush();
  }
  // A node number of 0 or above NodeCount has no record of its own.
  uint16_t node = ctx.config.NodeNumber;
  if (ctx.CommandState == kStateNodeStartUp && node >= 1 && node <= node_count) {
    file->Seek(uint64_t{node - 1u} * NodeStatusRecord::kSize);
    file->Write(initial);
  }
  file->Seek(node_count * NodeStatusRecord::kSize);
  file->Truncate();
  file->Close();
}

// A missing pelkevt. is made with every word set to today's event day
// number; an existing one is left alone.
// A file that is created with contents appears whole or not at all: were
// it created empty and filled afterwards, a crash in between would leave an
// empty calendar that every later start-up keeps, or an empty statistics
// file that no start-up can read.
void CreateWhole(FileSystem& fs, const std::string& path, std::span<const uint8_t> bytes) {
  ReplaceFileContent(fs, path, kNodeFileTemp, bytes);
}

void EnsureEventCalendar(Context& ctx) {
  Date today = ctx.fs.Today();
  if (auto file = ctx.fs.TryOpen("pelkevt.", OpenMode::kReadWrite)) {
    file->Close();
    return;
  }
  CreateWhole(ctx.fs, "pelkevt.",
              EncodeNewEventCalendar(EventDayNumber(today.year, today.month, today.day)));
}

void EnsureSystemNote(Context& ctx) {
  ctx.fs.OpenOrCreate(InDir(ctx.config.MainDir, "sysnote"))->Close();
}

std::array<uint8_t, DailyStatsRecord::kSize> NewDay(uint8_t day_of_week) {
  DailyStatsRecord record;
  record.DayOfWeek = day_of_week;
  return record.Encode();
}

void CreateStatistics(FileSystem& fs, const std::string& path, uint8_t today) {
  std::vector<uint8_t> bytes;
  uint8_t day = today;
  for (size_t i = 0; i < DailyStatsRecord::kDays; ++i) {
    auto record = NewDay(day);
    bytes.insert(bytes.end(), record.begin(), record.end());
    day = PreviousDayOfWeek(day);
  }
  CreateWhole(fs, path, bytes);
}

// pelkstat.N: created for a week ending today, or, when record 0 belongs to
// another day of the week, advanced by one day: records 0 to 5 move one
// place up (the oldest, record 6, is lost) and record 0 starts today.
void UpdateStatistics(Context& ctx) {
  uint8_t today = static_cast<uint8_t>(ctx.fs.Today().day_of_week);
  std::string path = "pelkstat." + IntToStr(ctx.config.NodeNumber);
  auto file = ctx.fs.TryOpen(path, OpenMode::kReadWrite);
  if (!file) {
    CreateStatistics(ctx.fs, path, today);
    return;
  }
  constexpr size_t kKept = DailyStatsRecord::kDays - 1;
  std::array<uint8_t, DailyStatsRecord::kSize> first;
  file->ReadExact(first);
  if (DailyStatsRecord::Decode(first).DayOfWeek == today) {
    file->Close();
    return;
  }
  std::vector<uint8_t> week(DailyStatsRecord::kSize * DailyStatsRecord::kDays);
  auto record = NewDay(today);
  std::copy(record.begin(), record.end(), week.begin());
  file->Seek(0);
  file->ReadExact(std::span<uint8_t>(week).subspan(DailyStatsRecord::kSize,
                                                   kKept * DailyStatsRecord::kSize));
  file->Seek(0);
  file->Write(week);
  file->Close();
}

}  // namespace

bool NodeStartUp(Context& ctx) {
  std::string path = "pelkcfg." + ctx.ConfigSuffix;
  std::optional<ConfigRecord> config = TryLoadConfig(ctx.fs, path);
  if (!config) return false;
  ctx.config = *config;
  UpdateNodeStatusFile(ctx);
  EnsureEventCalendar(ctx);
  EnsureSystemNote(ctx);
  UpdateStatistics(ctx);
  RebuildFileAreaIndex(ctx, false);
  return true;
}

bool CheckNodeStartUp(Context& ctx) {
  std::optional<ConfigRecord> config = TryLoadConfig(ctx.fs, "pelkcfg." + ctx.ConfigSuffix);
  if (!config) return false;
  ctx.config = *config;
  CheckFileAreaIndex(ctx);
  return true;
}

}  // namespace pelk
