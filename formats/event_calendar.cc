/*
 * Computes event day numbers and fills a new calendar with one of them.
 */
#include "formats/event_calendar.h"

#include "formats/coding.h"

namespace pelk {

uint16_t EventDayNumber(int year, int month, int day) {
  // For 1 January 1992: 92 * 372 + 0 + 1 - 2 = 34223.
  int32_t n = (year - 1900) * 372 + (month - 1) * 31 + day - 2;
  return static_cast<uint16_t>(static_cast<uint32_t>(n) & 0xFFFF);
}

std::vector<uint8_t> EncodeNewEventCalendar(uint16_t day_number) {
  std::vector<uint8_t> bytes(2 * kEventCalendarWords);
  for (size_t i = 0; i < kEventCalendarWords; ++i) PutU16(bytes, 2 * i, day_number);
  return bytes;
}

}  // namespace pelk
