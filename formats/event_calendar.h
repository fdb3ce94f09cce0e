// pelkevt., a node's event calendar: 16-bit words, low byte first, no
// header. A new calendar holds 873 words, all the event day number of the
// day it was made. The event day number counts every month as 31 days and
// every year as 372 days from 1 January 1900 (day 0) and names the day
// before the given date; it wraps modulo 65536 (on 4 March 2076).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pelk {

constexpr size_t kEventCalendarWords = 873;

// year with four digits, month 1 to 12, day 1 to 31.
uint16_t EventDayNumber(int year, int month, int day);

// The bytes of a new calendar: kEventCalendarWords copies of `day_number`.
std::vector<uint8_t> EncodeNewEventCalendar(uint16_t day_number);

}  // namespace pelk
