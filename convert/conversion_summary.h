// What `pelkutls PT2P --dry-run` shows after the installation check has
// passed: the figures of what the conversion would write (users converted
// and skipped, conferences, messages and placeholder headers, file entries
// and areas), the message texts it would rename, the files it would write
// and those of them that exist already, naming a PELK installation that is
// there. A real run on the same installation writes exactly that.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "convert/preflight.h"

namespace pelk {

// `plan` comes from a scan that counted everything. `existing_board`: the
// board name in a pelkcfg.1 that is in the current folder already, when it
// could be read.
void WriteConversionSummary(std::ostream& out, const Pt2pPlan& plan,
                            const std::optional<std::string>& existing_board);

}  // namespace pelk
