/*
 * Pins the record's byte layout and the wrap of the previous weekday.
 */
#include "formats/daily_stats.h"

#include <gtest/gtest.h>

namespace pelk {
namespace {

TEST(DailyStatsRecordTest, LayoutAndRoundTrip) {
  DailyStatsRecord r;
  r.DayOfWeek = 4;
  r.DayValues = {0x0102, 0x0304, 0x0506, 0x0708, 0x090A, 0xFFFE};
  auto bytes = r.Encode();
  // Each counter is stored low byte first, so 0x0102 appears as 02h, 01h.
  const std::array<uint8_t, 13> expected = {4,    0x02, 0x01, 0x04, 0x03, 0x06, 0x05,
                                            0x08, 0x07, 0x0A, 0x09, 0xFE, 0xFF};
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(DailyStatsRecord::Decode(bytes), r);
}

TEST(DailyStatsRecordTest, DayBeforeSundayIsSaturday) {
  // Sunday wraps back to Saturday instead of underflowing.
  EXPECT_EQ(PreviousDayOfWeek(0), 6);
  EXPECT_EQ(PreviousDayOfWeek(1), 0);
  EXPECT_EQ(PreviousDayOfWeek(6), 5);
}

}  // namespace
}  // namespace pelk
