// HostFileSystem from the process's environment: the current directory,
// the drive mappings and a fixed date for tests.
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdlib>

#include "platform/dos_error.h"
#include "platform/host_file_system.h"

namespace pelk {

// Weekday with 0 for Sunday, as Today() reports it; for 2000-01-01 the year becomes 1999, giving
// (1999+499-19+4+0+1) % 7 = 6, a Saturday.
int DayOfWeek(int year, int month, int day) {
  static const int kOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count as part of the previous year, so a leap day is added only from
  // March on.
  if (month < 3) year -= 1;
  return (year + year / 4 - year / 100 + year / 400 + kOffsets[month - 1] + day) % 7;
}

std::optional<Date> ParseDateSetting(const std::string& text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  // Every digit position is checked first, so the std::stoi calls below cannot throw.
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
  }
  int year = std::stoi(text.substr(0, 4));
  int month = std::stoi(text.substr(5, 2));
  int day = std::stoi(text.substr(8, 2));
  // DOS keeps dates from 1980 to 2107.
  if (year < 1980 || year > 2107 || month < 1 || month > 12) return std::nullopt;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // 2000 is a leap year but 2100 is not, so "2100-02-29" is rejected.
  bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  int days = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
  if (day < 1 || day > days) return std::nullopt;
  return Date{year, month, day, DayOfWeek(year, month, day)};
}

std::unique_ptr<HostFileSystem> HostFileSystem::FromEnvironment(std::ostream& err) {
  char buf[PATH_MAX];
  std::string cwd = ::getcwd(buf, sizeof buf) ? buf : ".";
  std::array<std::string, 26> drives;
  for (int i = 0; i < 26; ++i) {
    std::string var = std::string("PELK_DRIVE_") + static_cast<char>('A' + i);
    // An unset variable leaves the drive's entry empty, which makes it an unmapped drive.
    if (const char* v = std::getenv(var.c_str()); v != nullptr) drives[i] = v;
  }
  auto fs = std::make_unique<HostFileSystem>(cwd, drives);
  fs->SetWarnings(&err);
  // An empty PELK_TODAY counts as unset. A malformed one ends the run with status 1 instead of
  // falling back to the clock.
  if (const char* t = std::getenv("PELK_TODAY"); t != nullptr && *t != '\0') {
    std::optional<Date> date = ParseDateSetting(t);
    if (!date) {
      err << "pelkutls: PELK_TODAY=" << t
          << " is not a date from 1980-01-01 to 2107-12-31 (YYYY-MM-DD)\n";
      throw ProgramExit(1);
    }
    fs->SetToday(*date);
  }
  return fs;
}

}  // namespace pelk
