/*
 * Traces event day numbers around their wrap points and checks a new calendar's size and byte
 * order.
 */
#include "formats/event_calendar.h"

#include <gtest/gtest.h>

namespace pelk {
namespace {

TEST(EventDayNumberTest, CountsThirtyOneDayMonthsFromNineteenHundred) {
  struct Case {
    int year, month, day;
    uint16_t expected;
  };
  // For 4 March 2076: 176 * 372 + 2 * 31 + 4 - 2 = 65536, which the 16-bit mask turns into 0. For
  // 1 January 2080: 66959 - 65536 = 1423.
  const Case cases[] = {
      {1992, 1, 1, 34223},
      {1992, 3, 15, 34299},
      {2000, 1, 1, 37199},
      {1999, 12, 31, 37198},  // 372-day years: no gap at the year's turn
      {1900, 1, 2, 0},
      {1900, 1, 1, 65535},   // the day before day 0
      {2076, 3, 3, 65535},
      {2076, 3, 4, 0},       // the count wraps
      {2080, 1, 1, 1423},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EventDayNumber(c.year, c.month, c.day), c.expected)
        << c.year << "-" << c.month << "-" << c.day;
  }
}

TEST(EventCalendarTest, NewCalendarRepeatsTheDayNumberLowByteFirst) {
  std::vector<uint8_t> bytes = EncodeNewEventCalendar(34223);  // 85AFh
  // 873 words of 2 bytes each.
  ASSERT_EQ(bytes.size(), 1746u);
  for (size_t i = 0; i < bytes.size(); i += 2) {
    ASSERT_EQ(bytes[i], 0xAF) << i;
    ASSERT_EQ(bytes[i + 1], 0x85) << i;
  }
}

}  // namespace
}  // namespace pelk
