#include "common/pending_update.h"

#include <array>

#include "formats/journal.h"
#include "platform/dos_error.h"

namespace pelk {

void StopIfUpdatePending(Context& ctx) {
  if (!ctx.fs.Exists(kJournalName)) return;
  std::string what = "update";
  if (auto file = ctx.fs.TryOpen(kJournalName, OpenMode::kRead)) {
    std::array<uint8_t, Journal::kHeaderSize> head{};
    size_t n = file->ReadSome(head);
    file->Close();
    auto command = Journal::PeekCommand(std::span(head).first(n));
    if (command && IsJournalCommand(*command)) what = JournalCommandName(*command);
  }
  ctx.out.flush();
  ctx.err << kJournalName << ": an interrupted " << what
          << " is pending in this folder; --list and --dry-run change nothing and finish"
             " nothing.\n"
          << "The next run that changes the board finishes it first and says so; "
             "then try again.\n";
  throw ProgramExit(kExitUpdatePending);
}

}  // namespace pelk
