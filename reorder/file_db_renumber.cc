#include "reorder/file_db_renumber.h"

#include <algorithm>
#include <array>

#include "formats/coding.h"
#include "formats/file_record.h"
#include "platform/dos_error.h"

namespace pelk {
namespace {

constexpr uint8_t kKindConference = 4;
constexpr uint8_t kKindFixedArea = 2;

// Replaces the word at `offset` by its entry in `new_position`; a number
// beyond the table keeps its value.
bool Renumber(std::span<uint8_t> record, size_t offset,
              const std::vector<uint16_t>& new_position) {
  uint16_t old_number = GetU16(record, offset);
  if (old_number >= new_position.size()) return false;
  uint16_t new_number = new_position[old_number];
  if (new_number == old_number) return false;
  PutU16(record, offset, new_number);
  return true;
}

}  // namespace

bool RenumberRecord(std::span<uint8_t> record, RenumberedField field,
                    const std::vector<uint16_t>& new_position) {
  if (field == RenumberedField::kConference) {
    return KindCodeOf(record) == kKindConference &&
           Renumber(record, FileRecord::kConferenceOffset, new_position);
  }
  return KindCodeOf(record) != kKindFixedArea &&
         Renumber(record, FileRecord::kAreaNumberOffset, new_position);
}

uint64_t CountRecordsToRenumber(FileSystem& fs, const std::string& path,
                                RenumberedField field,
                                const std::vector<uint16_t>& new_position) {
  auto file = fs.Open(path, OpenMode::kRead);
  uint64_t count = 0;
  std::array<uint8_t, FileRecord::kSize> copy;
  // The patch changes a copy and reports no change, so nothing is written.
  PatchFileRecords(*file, [&](uint64_t, std::span<uint8_t> record) {
    std::copy(record.begin(), record.end(), copy.begin());
    if (RenumberRecord(copy, field, new_position)) ++count;
    return false;
  });
  file->Close();
  return count;
}

void PatchFileRecords(File& file, const RecordPatch& patch, size_t block_records) {
  constexpr size_t kSize = FileRecord::kSize;
  std::vector<uint8_t> buf(block_records * kSize);
  uint64_t block_start = 0;  // byte position of the block
  uint64_t index = 0;        // number of the block's first record
  bool positioned = false;   // the file stands at block_start
  for (;;) {
    if (!positioned) file.Seek(block_start);
    size_t got = file.ReadUpTo(buf);
    size_t whole = got / kSize;
    size_t first_changed = whole, end_changed = 0;
    for (size_t i = 0; i < whole; ++i) {
      if (patch(index + i, std::span<uint8_t>(buf.data() + i * kSize, kSize))) {
        if (first_changed == whole) first_changed = i;
        end_changed = i + 1;
      }
    }
    positioned = true;
    if (first_changed < whole) {
      file.Seek(block_start + first_changed * kSize);
      file.Write(std::span<const uint8_t>(buf.data() + first_changed * kSize,
                                          (end_changed - first_changed) * kSize));
      positioned = false;
    }
    if (got % kSize != 0) throw DosError(kReadPastEnd, "read", file.path());
    if (got < buf.size()) return;
    block_start += got;
    index += whole;
  }
}

void RenumberRecordConferences(FileSystem& fs, const std::string& path,
                               const std::vector<uint16_t>& new_position) {
  auto file = fs.Open(path, OpenMode::kReadWrite);
  PatchFileRecords(*file, [&](uint64_t, std::span<uint8_t> record) {
    return RenumberRecord(record, RenumberedField::kConference, new_position);
  });
  file->Close();
}

void RenumberRecordAreas(FileSystem& fs, const std::string& path,
                         const std::vector<uint16_t>& new_position, std::ostream& out) {
  auto file = fs.Open(path, OpenMode::kReadWrite);
  PatchFileRecords(*file, [&](uint64_t index, std::span<uint8_t> record) {
    if (index % 16 == 0) out << index << '\r' << std::flush;
    return RenumberRecord(record, RenumberedField::kAreaNumber, new_position);
  });
  file->Close();
}

}  // namespace pelk
