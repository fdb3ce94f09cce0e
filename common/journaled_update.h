// An update of the board that a crash cannot leave half done. Before the
// first change the whole plan goes into the journal "pelkutls.jnl" in the
// current folder, which is flushed to the disk together with the folder's
// names; every step is written so that running it a second time finishes
// it (a rename already done is skipped, new contents are written whole and
// renamed over the old file); where the files alone cannot tell whether a
// step is done, the update marks the journal first. Removing the journal,
// once everything written is on the disk, is the commit. The next run that
// finds a journal carries out its plan again from the start (see
// app/recovery.h) and commits it the same way.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats/journal.h"
#include "platform/file_system.h"

namespace pelk {

// The largest plan a journal holds: Begin refuses a larger one, and a
// journal whose header gives more is damaged (the next run reads no more).
inline constexpr uint32_t kMaxJournalBody = uint32_t{64} << 20;

// A journal file as a run reads it, within bounds whatever the file's size:
// the journal when it is whole; otherwise, from the header of one cut off
// while it was written, its command (nothing when the file does not start
// like a journal).
struct JournalFileContents {
  std::optional<Journal> journal;
  std::optional<uint8_t> command;
};
JournalFileContents ReadJournalFile(File& file);

class JournaledUpdate {
 public:
  // Writes the journal for `command` with the plan `body`, flushes it and
  // the current folder. From here on a crash leaves a journal that the
  // next run finishes.
  static JournaledUpdate Begin(FileSystem& fs, JournalCommand command,
                               std::vector<uint8_t> body);
  // Takes over the journal of an interrupted update, for finishing it.
  static JournaledUpdate Resume(FileSystem& fs, Journal journal);

  JournaledUpdate(JournaledUpdate&&) = default;
  JournaledUpdate& operator=(JournaledUpdate&&) = delete;

  // True when this update finishes an interrupted one: steps may be done
  // already and are recognised as such.
  bool finishing() const { return finishing_; }
  JournalCommand command() const { return static_cast<JournalCommand>(journal_.command); }
  const std::vector<uint8_t>& body() const { return journal_.body; }

  bool HasMark(uint16_t mark) const;
  // Records in the journal, on the disk before it returns, that the update
  // has passed `mark`.
  void Mark(uint16_t mark);

  // Ends the update: everything written on the file systems that hold the
  // folders `dirs` (and the current folder) goes to the disk, then the
  // journal is removed and the folder flushed.
  void Commit(const std::vector<std::string>& dirs);

 private:
  JournaledUpdate(FileSystem& fs, Journal journal, bool finishing);

  FileSystem* fs_;
  Journal journal_;
  bool finishing_;
  // Length of the journal's valid part: header, body, checksum and marks
  // (a torn mark behind them is overwritten by the next one).
  uint64_t valid_length_;
  // The journal stays locked while the update runs.
  std::unique_ptr<Lock> lock_;
};

// Renames `from` to `to`; when finishing an interrupted update, a rename
// whose effect is there already (`from` gone, `to` present) is skipped.
void RenameStep(FileSystem& fs, const JournaledUpdate& update, const std::string& from,
                const std::string& to);

// Changes one record (numbered from 0) of a record file in a buffer.
using RecordChange = std::function<void(uint64_t index, std::span<uint8_t> record)>;

// Writes a new version of the record file `path`, every record passed
// through `change`, under the name `temp_name` in the folder of the file
// `path` stands for (past a symbolic link), flushes it, marks the journal
// with `mark`, and only then puts it in place: renamed over the old file,
// which keeps its owner and permissions, or, for a file of several names,
// copied into it so that every name sees the new records. The mark tells a
// second run which file it finds: without it, `path` is still the old file
// and the step runs anew; with it, the new file is whole under the
// temporary name until it is in place, so only that may be missing. A last
// record cut short fails with error 100 before anything is put in place.
void RewriteRecordFileStep(FileSystem& fs, JournaledUpdate& update, uint16_t mark,
                           const std::string& path, const std::string& temp_name,
                           size_t record_size, const RecordChange& change);

}  // namespace pelk
