#include "app/recovery.h"

#include "common/journaled_update.h"
#include "formats/journal_body.h"
#include "convert/pt2p.h"
#include "platform/dos_error.h"
#include "reorder/reorder_plan.h"
#include "upgrade/pupdate.h"

namespace pelk {
namespace {

void Finish(Context& ctx, JournaledUpdate& update) {
  switch (update.command()) {
    case JournalCommand::kPt2p: FinishPt2p(ctx.fs, update); return;
    case JournalCommand::kPupdate: FinishPupdate(ctx.fs, update); return;
    case JournalCommand::kPcorder:
    case JournalCommand::kPforder: FinishReorder(ctx.fs, update); return;
    default: break;
  }
  UnreadablePlan();
}

}  // namespace

std::optional<JournalCommand> FinishInterruptedUpdate(Context& ctx) {
  std::unique_ptr<File> file;
  try {
    file = ctx.fs.Open(kJournalName, OpenMode::kRead);
  } catch (const DosError& e) {
    // Only a journal that is not there is no journal; one that cannot be
    // read stops the run, since the board may be half changed.
    if (e.code() == kFileNotFound || e.code() == kPathNotFound) return std::nullopt;
    throw;
  }
  JournalFileContents contents = ReadJournalFile(*file);
  std::optional<Journal>& journal = contents.journal;
  if (!journal) {
    const std::optional<std::string> name = JournalCommandName(contents.command);
    ctx.fs.Remove(kJournalName);
    ctx.fs.SyncDir("");
    ctx.err << "pelkutls: removed the unfinished journal of "
            << (name ? "a " + *name + " run" : std::string("an earlier run"))
            << " that was cut off before its first change; nothing had changed.\n";
    ctx.err.flush();
    return std::nullopt;
  }
  // A command this version does not know: the journal stays for one that does.
  const std::optional<std::string> known = JournalCommandName(journal->command);
  if (!known) UnreadablePlan();
  const std::string& name = *known;
  ctx.err << "pelkutls: finishing the " << name << " run that was interrupted (" << kJournalName
          << ")...\n";
  ctx.err.flush();
  JournaledUpdate update = JournaledUpdate::Resume(ctx.fs, std::move(*journal));
  Finish(ctx, update);
  ctx.err << "pelkutls: the interrupted " << name << " run is finished.\n";
  ctx.err.flush();
  return update.command();
}

}  // namespace pelk
