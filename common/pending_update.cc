/*
 * Ends a run that changes nothing when an interrupted update's journal lies in the current folder.
 * The notice names the journal's command when it can be read, else the word "update".
 */
#include "common/pending_update.h"

#include "common/journaled_update.h"
#include "formats/journal.h"
#include "platform/dos_error.h"

namespace pelk {

void StopIfUpdatePending(Context& ctx) {
  if (!ctx.fs.Exists(kJournalName)) return;
  std::string what = "update";
  if (auto file = ctx.fs.TryOpen(kJournalName, OpenMode::kRead)) {
    what = JournalCommandName(ReadJournalFile(*file).command).value_or(what);
  }
  // Flushes pending standard output so the notice on standard error follows it.
  ctx.out.flush();
  ctx.err << kJournalName << ": an interrupted " << what
          << " is pending in this folder; --list and --dry-run change nothing and finish"
             " nothing.\n"
          << "The next run that changes the board finishes it first and says so; "
             "then try again.\n";
  throw ProgramExit(kExitUpdatePending);
}

}  // namespace pelk
