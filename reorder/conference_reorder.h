// The steps of PCORDER around the list editor: the checks of the number of
// conferences, reading the names from the heads of msgusr.NNN, and applying
// the editor's NewPosition: moving every conference's files (msgusr,
// msgtext, msgheade and, where present, areainfo) to the new number,
// renumbering pelkbmsg.cfg and the Conference of kind-4 records of
// pelkfil.dat. Before the first file is moved every rename is checked, so a
// missing file or a name left from an interrupted run stops the command
// with nothing changed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/context.h"
#include "reorder/renumber_files.h"

namespace pelk {

inline constexpr size_t kConferenceCapacity = 1000;
inline constexpr int kConferenceColumn = 5;
inline constexpr int kConferenceWidth = 20;

// Ends the program with exit code 99 below 24 conferences and with exit code
// 98 above the 1000 that the tables and the three-digit names hold.
void CheckConferenceCount(Context& ctx);

// The name of every conference 0 to HighConference, with a counter line.
std::vector<std::string> ReadConferenceNames(Context& ctx);

// The per-conference files that move with their conference.
std::vector<NumberedFiles> ConferenceFiles(const Context& ctx);

// Checks the renames, then carries out the whole update for the order
// `new_position` (1000 entries).
void ApplyConferenceOrder(Context& ctx, const std::vector<uint16_t>& new_position);

}  // namespace pelk
