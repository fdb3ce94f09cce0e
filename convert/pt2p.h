// PT2P: converts a TAVI installation into PELK's files in one unattended
// pass (configuration, users, message bases, file directory, conference
// user pointers). The command line's other word names TAVI's configuration
// file. The option --dry-run (anywhere after the command, in any letter
// case) runs every check and shows what the conversion would do, changing
// nothing; any other word beginning with "--" is refused. After the checks
// the conversion is a journaled update whose plan is where TAVI's
// configuration is: TAVI's data never changes but for the texts it renames,
// so a second run carries the phases out again from the start, leaving the
// renamed texts as they are.
#pragma once

#include "common/context.h"
#include "common/journaled_update.h"
#include "convert/preflight.h"

namespace pelk {

void RunPt2p(Context& ctx);

// Whether the command line (`args`, the command word first) asks PT2P for
// a dry run: the option --dry-run, in any letter case, anywhere after it.
bool IsPt2pDryRun(const std::vector<std::string>& args);

// The conversion's phases in their order, from what the installation check
// learned: pelkcfg.1, users, message bases (the texts renamed), file
// directory and pelkfil.cfg, conference user pointers. The caller commits.
void ConvertInstallation(Context& ctx, const Pt2pPlan& plan, const JournaledUpdate& update);

// Finishes the conversion of an interrupted PT2P from its journal, writing
// nothing.
void FinishPt2p(FileSystem& fs, JournaledUpdate& update);

}  // namespace pelk
