#include "common/journaled_update.h"

#include <algorithm>

#include "platform/dos_error.h"

namespace pelk {

JournaledUpdate::JournaledUpdate(FileSystem& fs, Journal journal, bool finishing)
    : fs_(&fs),
      journal_(std::move(journal)),
      finishing_(finishing),
      valid_length_(Journal::kHeaderSize + journal_.body.size() + 4 +
                    journal_.marks.size() * Journal::kMarkSize) {}

JournaledUpdate JournaledUpdate::Begin(FileSystem& fs, JournalCommand command,
                                       std::vector<uint8_t> body) {
  Journal journal;
  journal.command = static_cast<uint8_t>(command);
  journal.body = std::move(body);
  {
    auto file = fs.Create(kJournalName);
    file->Write(journal.Encode());
    file->Sync();
    file->Close();
  }
  fs.SyncDir("");
  JournaledUpdate update(fs, std::move(journal), false);
  update.lock_ = fs.TryLock(kJournalName);
  return update;
}

JournaledUpdate JournaledUpdate::Resume(FileSystem& fs, Journal journal) {
  JournaledUpdate update(fs, std::move(journal), true);
  update.lock_ = fs.TryLock(kJournalName);
  // Every run that finishes a journal holds the board's lock first, so
  // another holder of the journal's lock is a run that does not.
  if (!update.lock_) {
    throw DosError(kSharingViolation, "lock", kJournalName,
                   "another process is finishing this update");
  }
  return update;
}

bool JournaledUpdate::HasMark(uint16_t mark) const {
  return std::find(journal_.marks.begin(), journal_.marks.end(), mark) != journal_.marks.end();
}

void JournaledUpdate::Mark(uint16_t mark) {
  auto file = fs_->Open(kJournalName, OpenMode::kReadWrite);
  file->Seek(valid_length_);
  file->Write(Journal::EncodeMark(mark));
  file->Truncate();
  file->Sync();
  file->Close();
  journal_.marks.push_back(mark);
  valid_length_ += Journal::kMarkSize;
}

void JournaledUpdate::Commit(const std::vector<std::string>& dirs) {
  std::vector<std::string> flushed;
  for (const std::string& dir : dirs) {
    if (std::find(flushed.begin(), flushed.end(), dir) != flushed.end()) continue;
    fs_->SyncAll(dir);
    flushed.push_back(dir);
  }
  if (std::find(flushed.begin(), flushed.end(), "") == flushed.end()) fs_->SyncAll("");
  fs_->Remove(kJournalName);
  fs_->SyncDir("");
  lock_.reset();
}

void RenameStep(FileSystem& fs, const JournaledUpdate& update, const std::string& from,
                const std::string& to) {
  if (update.finishing() && !fs.Exists(from) && fs.Exists(to)) return;
  fs.Rename(from, to);
}

}  // namespace pelk
