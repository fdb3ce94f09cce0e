// pelkstat.N, the daily statistics of node N: 13-byte records, record 0 for
// the current day, record 1 for the day before it, and so on; a file of 7
// records covers a week. DayOfWeek is 0 for Sunday to 6 for Saturday;
// DayValues are six counters of the BBS (element i - 1 holds value i, at
// offset 2i - 1).
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace pelk {

struct DailyStatsRecord {
  static constexpr size_t kSize = 13;
  // Records in a new file: one week.
  static constexpr size_t kDays = 7;

  uint8_t DayOfWeek = 0;
  std::array<uint16_t, 6> DayValues{};

  std::array<uint8_t, kSize> Encode() const;
  static DailyStatsRecord Decode(std::span<const uint8_t> bytes);
  friend bool operator==(const DailyStatsRecord&, const DailyStatsRecord&) = default;
};

// The day of the week before `day_of_week` (the day before Sunday, 0, is
// Saturday, 6).
constexpr uint8_t PreviousDayOfWeek(uint8_t day_of_week) {
  return day_of_week == 0 ? 6 : static_cast<uint8_t>(day_of_week - 1);
}

}  // namespace pelk
