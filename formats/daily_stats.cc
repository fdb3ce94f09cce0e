/*
 * Encodes and decodes one 13-byte daily statistics record: the day of the week in byte 0, then six
 * 16-bit counters.
 */
#include "formats/daily_stats.h"

#include "formats/coding.h"

namespace pelk {
namespace {
constexpr size_t kDayOfWeek = 0;
// Value 1 sits at offset 1 and value 6 at 11 and 12, so the six counters fill the record exactly.
constexpr size_t DayValueOffset(size_t i) { return 2 * i - 1; }  // i from 1
}  // namespace

std::array<uint8_t, DailyStatsRecord::kSize> DailyStatsRecord::Encode() const {
  std::array<uint8_t, kSize> bytes{};
  PutU8(bytes, kDayOfWeek, DayOfWeek);
  for (size_t i = 1; i <= DayValues.size(); ++i) {
    PutU16(bytes, DayValueOffset(i), DayValues[i - 1]);
  }
  return bytes;
}

DailyStatsRecord DailyStatsRecord::Decode(std::span<const uint8_t> b) {
  DailyStatsRecord r;
  r.DayOfWeek = GetU8(b, kDayOfWeek);
  for (size_t i = 1; i <= r.DayValues.size(); ++i) {
    r.DayValues[i - 1] = GetU16(b, DayValueOffset(i));
  }
  return r;
}

}  // namespace pelk
