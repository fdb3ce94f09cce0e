/*
 * Carries out the journaled update that the header describes. Begin writes and flushes a fresh
 * journal, while Resume takes over one that ReadJournalFile read back; both keep the journal's
 * lock in lock_ until Commit. Steps call Mark, which appends a mark at valid_length_ and flushes
 * it, and HasMark tells a later run which steps got that far. RenameStep and RewriteRecordFileStep
 * check finishing() or the marks, so a repeated step ends where the first one stopped. Commit
 * flushes every listed folder's file system before it removes the journal.
 */
#include "common/journaled_update.h"

#include <algorithm>

#include "common/replace_file.h"
#include "platform/dos_error.h"

namespace pelk {

namespace {

// More marks than any update writes: a journal holds a few.
constexpr uint64_t kMaxMarkBytes = uint64_t{4096} * Journal::kMarkSize;

}  // namespace

JournalFileContents ReadJournalFile(File& file) {
  const uint64_t size = file.Size();
  // The header is read first, or the whole file when it is shorter, because the body length needed
  // for the second read lives in the header.
  std::vector<uint8_t> bytes(static_cast<size_t>(std::min<uint64_t>(size, Journal::kHeaderSize)));
  file.ReadExact(bytes);
  JournalFileContents contents;
  contents.command = Journal::PeekCommand(bytes);
  const std::optional<uint32_t> length = Journal::PeekBodyLength(bytes);
  // A length above kMaxJournalBody means a damaged header, so only the command is kept. Otherwise
  // the read is capped at header, body, 4-byte checksum and 4096 marks, so trailing bytes never
  // grow the buffer past that bound.
  if (length && *length <= kMaxJournalBody) {
    const uint64_t want =
        std::min<uint64_t>(size, Journal::kHeaderSize + uint64_t{*length} + 4 + kMaxMarkBytes);
    bytes.resize(static_cast<size_t>(want));
    file.ReadExact(std::span<uint8_t>(bytes).subspan(Journal::kHeaderSize));
    contents.journal = Journal::Decode(bytes);
  }
  file.Close();
  return contents;
}

JournaledUpdate::JournaledUpdate(FileSystem& fs, Journal journal, bool finishing)
    : fs_(&fs),
      journal_(std::move(journal)),
      finishing_(finishing),
      valid_length_(Journal::kHeaderSize + journal_.body.size() + 4 +
                    journal_.marks.size() * Journal::kMarkSize) {}

JournaledUpdate JournaledUpdate::Begin(FileSystem& fs, JournalCommand command,
                                       std::vector<uint8_t> body) {
  if (body.size() > kMaxJournalBody) {
    throw DosError(kInvalidData, "write", kJournalName, "the plan is larger than a journal holds");
  }
  Journal journal;
  journal.command = static_cast<uint8_t>(command);
  journal.body = std::move(body);
  // Tells the handler whether a partly written journal exists to remove; a failed Create leaves
  // nothing behind.
  bool created = false;
  try {
    auto file = fs.Create(kJournalName);
    created = true;
    file->Write(journal.Encode());
    file->Sync();
    file->Close();
    // Flushing the folder puts the journal's name on the disk; the file's own Sync does not.
    fs.SyncDir("");
  } catch (const DosError&) {
    // Nothing has changed yet: the journal goes again (or, should that
    // fail too, the next run finds it incomplete and removes it).
    if (created) RemoveQuietly(fs, kJournalName);
    throw;
  }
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
  // Writing at valid_length_ rather than at the file's end overwrites any torn mark, and Truncate
  // drops whatever lay behind it. The in-memory list grows only after Sync succeeds.
  file->Seek(valid_length_);
  file->Write(Journal::EncodeMark(mark));
  file->Truncate();
  file->Sync();
  file->Close();
  journal_.marks.push_back(mark);
  valid_length_ += Journal::kMarkSize;
}

void JournaledUpdate::Commit(const std::vector<std::string>& dirs) {
  // Duplicates are dropped and the current folder "" is added once, so {"MAIN\\", "MAIN\\"}
  // becomes {"MAIN\\", ""}.
  std::vector<std::string> all;
  for (const std::string& dir : dirs) {
    if (std::find(all.begin(), all.end(), dir) == all.end()) all.push_back(dir);
  }
  if (std::find(all.begin(), all.end(), "") == all.end()) all.push_back("");
  fs_->SyncAll(all);
  // The journal is removed only after SyncAll, and the lock is released only after the removal is
  // flushed.
  fs_->Remove(kJournalName);
  fs_->SyncDir("");
  lock_.reset();
}

void RenameStep(FileSystem& fs, const JournaledUpdate& update, const std::string& from,
                const std::string& to) {
  // A first run never skips, so a missing `from` throws there.
  if (update.finishing() && !fs.Exists(from) && fs.Exists(to)) return;
  fs.Rename(from, to);
}

namespace {

void WriteChanged(File& source, File& target, size_t record_size, const RecordChange& change) {
  // Reads 4096 records per chunk; `index` carries the record count across chunks, so `change` sees
  // each record's position in the whole file.
  std::vector<uint8_t> buf(record_size * 4096);
  uint64_t index = 0;
  for (;;) {
    size_t got = source.ReadUpTo(buf);
    size_t whole = got / record_size;
    for (size_t i = 0; i < whole; ++i) {
      change(index + i, std::span<uint8_t>(buf.data() + i * record_size, record_size));
    }
    target.Write(std::span<const uint8_t>(buf.data(), whole * record_size));
    // The whole records of the chunk are already in `target` when a short tail throws; the caller
    // then removes the temporary file. A short read that ends on a record boundary is the end of
    // the file.
    if (got % record_size != 0) throw DosError(kReadPastEnd, "read", source.path());
    if (got < buf.size()) return;
    index += whole;
  }
}

}  // namespace

void RewriteRecordFileStep(FileSystem& fs, JournaledUpdate& update, uint16_t mark,
                           const std::string& path, const std::string& temp_name,
                           size_t record_size, const RecordChange& change) {
  const FileSystem::Target target = fs.ReplacementTarget(path);
  const std::string temp = DirectoryOf(target.path) + temp_name;
  // With the mark set, the temporary file is whole. If it still exists, only putting it in place
  // is left; if it is gone, the step was finished.
  if (update.HasMark(mark)) {
    if (fs.Exists(temp)) PutInPlace(fs, target, temp, false);
    return;
  }
  bool created = false;
  try {
    auto source = fs.Open(target.path, OpenMode::kReadWrite);
    auto out = fs.CreateFresh(temp);
    created = true;
    WriteChanged(*source, *out, record_size, change);
    source->Close();
    out->Sync();
    out->Close();
    // The mark says the new file is whole under its temporary name: the
    // name must be on the disk too.
    fs.SyncDir(DirectoryOf(temp));
  } catch (const DosError&) {
    // Not yet whole on the disk: the next run writes it anew.
    if (created) RemoveQuietly(fs, temp);
    throw;
  }
  // Marking after the file and its name are on disk, and before PutInPlace, lets a crash between
  // the two leave a whole temporary file for the next run to put in place.
  update.Mark(mark);
  PutInPlace(fs, target, temp, false);
}

}  // namespace pelk
