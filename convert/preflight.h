// The checks PT2P makes before it writes its first file. The conversion
// renames TAVI's message texts as it goes, so a run that stopped half-way
// would leave an installation that neither system can use and that a second
// run cannot finish. Everything the run will read must be there, readable
// and made of whole records (users.dat, fildir, and mtext.NN and message.NN
// of every conference), and no msgtext.0NN may be in the way of a rename;
// a failure throws the DosError the failing operation of the run would
// throw. Installations beyond TAVI's limits (a conference above 75, a file
// area above 157, more than 16384 users) are refused with one line and
// exit code 9.
#pragma once

#include "formats/tavi_config.h"
#include "platform/file_system.h"

#include <ostream>

namespace pelk {

constexpr int kExitBeyondTaviLimits = 9;

// TAVI's configuration record from the file `path` (error 100 when the
// file holds less than one record).
TaviConfig ReadTaviConfig(FileSystem& fs, const std::string& path);

void CheckInstallation(FileSystem& fs, std::ostream& out, const TaviConfig& tavi);

}  // namespace pelk
