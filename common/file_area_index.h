// RebuildFileAreaIndex: brings pelkfil.idx (in MainDir) up to date with
// pelkfil.dat and the number of lines of pelkfil.cfg. With `force` off it
// rebuilds only an index whose size is wrong. A missing pelkfil.cfg ends
// the program with "Can't find PELKFIL.CFG!" and exit code 68.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "common/context.h"

namespace pelk {

void RebuildFileAreaIndex(Context& ctx, bool force);
// The same with the directory prefix of pelkfil.dat and pelkfil.idx given,
// for an update that carries everything it needs with it.
void RebuildFileAreaIndex(FileSystem& fs, const std::string& main_dir, std::ostream& out,
                          bool force);

// What RebuildFileAreaIndex(ctx, false) would refuse, found without writing
// anything: a missing pelkfil.cfg (68), an index that could not be
// created, and, where the index would be rebuilt, a pelkfil.dat that cannot
// be opened or that holds more records than the index can address (69).
void CheckFileAreaIndex(Context& ctx);

// Writes the line and ends the program with exit code 69 when pelkfil.dat's
// `records` are more than the index can address.
void CheckIndexableRecords(std::ostream& out, uint64_t records);

}  // namespace pelk
