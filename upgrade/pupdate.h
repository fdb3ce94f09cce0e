// PUPDATE: brings every pelkcfg.* file of the current directory one layout
// step forward, chosen by a letter A to H on the command line. A step reads
// the older layout, sets the fields the step adds to their initial values
// and writes the newer layout. A file whose size is not the step's source
// layout is left untouched and reported (exit code 16 after "Done."). Every
// file is read before the first one changes; the new contents then go into
// a journaled update, so a crash part-way is finished by the next run.
#pragma once

#include "common/context.h"
#include "common/journaled_update.h"

namespace pelk {

void RunPupdate(Context& ctx);

// Finishes the upgrade of an interrupted run from its journal.
void FinishPupdate(FileSystem& fs, JournaledUpdate& update);

}  // namespace pelk
