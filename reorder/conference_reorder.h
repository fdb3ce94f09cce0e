// The steps of PCORDER around the list editor: the checks of the number of
// conferences, reading the names from the heads of msgusr.NNN, and what the
// update works on: every conference's files (msgusr, msgtext, msgheade and,
// where present, areainfo) that move to the new number, pelkbmsg.cfg and
// the Conference of kind-4 records of pelkfil.dat.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/context.h"
#include "reorder/preflight.h"
#include "reorder/renumber_files.h"

namespace pelk {

inline constexpr size_t kConferenceCapacity = 1000;
inline constexpr int kConferenceColumn = 5;
inline constexpr int kConferenceWidth = 20;

// Ends the program with exit code 99 below 24 conferences and with exit code
// 98 above the 1000 that the tables and the three-digit names hold.
void CheckConferenceCount(Context& ctx);

// The name of every conference 0 to HighConference, with a counter line
// written to `counter` (standard output unless told otherwise).
std::vector<std::string> ReadConferenceNames(Context& ctx);
std::vector<std::string> ReadConferenceNames(Context& ctx, std::ostream& counter);

// The per-conference files that move with their conference.
std::vector<NumberedFiles> ConferenceFiles(const ConfigRecord& config);

// What the conference reorder works on.
ReorderSubject ConferenceSubject(const Context& ctx);

// Checks the board, then carries out the whole update for the order
// `new_position` (1000 entries).
void ApplyConferenceOrder(Context& ctx, const std::vector<uint16_t>& new_position);

}  // namespace pelk
