// The steps of PFORDER around the list editor: reading the area lines of
// pelkfil.cfg (at most 78 characters each, 1 to 401 of them) and what the
// update works on: the AreaNumber of pelkfil.dat's records, pelkfil.cfg in
// the new order (written completely to pelkfil.tmp, then put in place), the
// index, and pelkfres.NNN and fileinfo.NNN, which move to the new numbers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/context.h"
#include "reorder/preflight.h"
#include "reorder/renumber_files.h"

namespace pelk {

inline constexpr size_t kAreaCapacity = 401;
inline constexpr size_t kAreaLineLength = 78;
inline constexpr int kAreaColumn = 1;
inline constexpr int kAreaWidth = 79;

// The lines of pelkfil.cfg. Ends the program with exit code 78 when there
// are none and with exit code 98 when there are more than 401.
std::vector<std::string> ReadAreaLines(Context& ctx);

// The per-area files that move with their area.
std::vector<NumberedFiles> AreaFiles(const ConfigRecord& config);

// What the file-area reorder of the areas `lines` works on.
ReorderSubject AreaSubject(const Context& ctx, const std::vector<std::string>& lines);

// Checks the board, then carries out the whole update of the areas `lines`
// for the order `new_position` (401 entries).
void ApplyAreaOrder(Context& ctx, const std::vector<std::string>& lines,
                    const std::vector<uint16_t>& new_position);

}  // namespace pelk
