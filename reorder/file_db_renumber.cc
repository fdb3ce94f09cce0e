/*
 * Applies a reorder's old-to-new number table to records of the file database. RenumberRecord
 * picks the field from RenumberedField and the record's kind code, then Renumber rewrites that
 * 16-bit word in place. CountRecordsToRenumber runs RenumberRecord on a scratch copy of each
 * record, so it counts changes and writes nothing. RenumberFileDatabaseStep runs RenumberRecord on
 * every record inside RewriteRecordFileStep, which produces the rewritten file as a step of the
 * journaled update.
 */
#include "reorder/file_db_renumber.h"

#include <algorithm>
#include <array>

#include "common/temp_names.h"
#include "formats/coding.h"
#include "formats/file_record.h"
#include "platform/dos_error.h"
#include "platform/record_io.h"

namespace pelk {
namespace {

// Replaces the word at `offset` by its entry in `new_position`; a number
// beyond the table keeps its value.
bool Renumber(std::span<uint8_t> record, size_t offset,
              const std::vector<uint16_t>& new_position) {
  uint16_t old_number = GetU16(record, offset);
  // For example, with a 401-entry table, number 401 or higher is left unchanged.
  if (old_number >= new_position.size()) return false;
  uint16_t new_number = new_position[old_number];
  // An entry equal to the old number reports no change, so counts include only records whose bytes
  // really change.
  if (new_number == old_number) return false;
  PutU16(record, offset, new_number);
  return true;
}

}  // namespace

bool RenumberRecord(std::span<uint8_t> record, RenumberedField field,
                    const std::vector<uint16_t>& new_position) {
  if (field == RenumberedField::kConference) {
    // The && short-circuits, so a record of any other kind is left untouched and reports false.
    return KindCodeOf(record) == FileRecord::kKindConference &&
           Renumber(record, FileRecord::kConferenceOffset, new_position);
  }
  return KindCodeOf(record) != FileRecord::kKindFixedArea &&
         Renumber(record, FileRecord::kAreaNumberOffset, new_position);
}

uint64_t CountRecordsToRenumber(FileSystem& fs, const std::string& path,
                                RenumberedField field,
                                const std::vector<uint16_t>& new_position) {
  auto file = fs.Open(path, OpenMode::kRead);
  RecordReader reader(*file, FileRecord::kSize, 1 << 17);
  uint64_t count = 0;
  // Each record is renumbered in this scratch buffer, so no write reaches the reader's data or the
  // file.
  std::array<uint8_t, FileRecord::kSize> copy;
  for (auto record = reader.Next(); !record.empty(); record = reader.Next()) {
    std::copy(record.begin(), record.end(), copy.begin());
    if (RenumberRecord(copy, field, new_position)) ++count;
  }
  file->Close();
  return count;
}

void RenumberFileDatabaseStep(FileSystem& fs, JournaledUpdate& update, uint16_t mark,
                              const std::string& path, RenumberedField field,
                              const std::vector<uint16_t>& new_position, std::ostream& out) {
  RewriteRecordFileStep(fs, update, mark, path, kFileDatabaseTemp, FileRecord::kSize,
                        [&](uint64_t index, std::span<uint8_t> record) {
                          // The counter runs for the area reorder only, at records 0, 16, 32 and
                          // so on. The carriage return lets each number overwrite the last one,
                          // and the flush shows it at once.
                          if (field == RenumberedField::kAreaNumber && index % 16 == 0) {
                            out << index << '\r' << std::flush;
                          }
                          RenumberRecord(record, field, new_position);
                        });
}

}  // namespace pelk
