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

struct Pt2pOptions {
  bool dry_run = false;
  std::string config_path;  // TAVI's configuration file, as given
};

// Reads PT2P's command line (ctx.args, the command word first) before
// anything is locked or finished: --help writes the command's screen and
// ends with exit code 0; an unknown option, or a number of other words but
// one, ends with exit code 1.
Pt2pOptions ReadPt2pOptions(Context& ctx);

void RunPt2p(Context& ctx, const Pt2pOptions& options);

// The conversion's phases in their order, from what the installation check
// learned: pelkcfg.1, users, message bases (the texts renamed), file
// directory and pelkfil.cfg, conference user pointers. The caller commits.
void ConvertInstallation(Context& ctx, const Pt2pPlan& plan, const JournaledUpdate& update);

// Finishes the conversion of an interrupted PT2P from its journal, writing
// nothing.
void FinishPt2p(FileSystem& fs, JournaledUpdate& update);

}  // namespace pelk
