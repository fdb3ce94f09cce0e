// Renumbering fields of pelkfil.dat: the Conference of kind-4 records
// (conference reorder) and the AreaNumber of every record whose kind code is
// not 2 (file-area reorder). The file is written anew as a step of the
// reorder's journaled update and put in place of the old one; records never
// move. Numbers beyond the order table keep their value. A last record cut
// short fails with error 100 before anything changes.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "common/journaled_update.h"
#include "platform/file_system.h"

namespace pelk {

// The field a reorder renumbers: the Conference of kind-4 records, or the
// AreaNumber of every record whose kind code is not 2.
enum class RenumberedField : uint8_t { kConference = 1, kAreaNumber = 2 };

// Gives one record its new number; true when that changed it.
bool RenumberRecord(std::span<uint8_t> record, RenumberedField field,
                    const std::vector<uint16_t>& new_position);

// How many whole records of the file RenumberRecord would change, touching
// nothing.
uint64_t CountRecordsToRenumber(FileSystem& fs, const std::string& path,
                                RenumberedField field,
                                const std::vector<uint16_t>& new_position);

// Writes pelkfil.dat (`path`) anew with every record renumbered, through
// the temporary name kFileDatabaseTemp (common/journaled_update.h:
// RewriteRecordFileStep, with `mark`). The area reorder writes the record
// number followed by a carriage return to `out` for every 16th record, as a
// counter that rewrites its own line.
void RenumberFileDatabaseStep(FileSystem& fs, JournaledUpdate& update, uint16_t mark,
                              const std::string& path, RenumberedField field,
                              const std::vector<uint16_t>& new_position, std::ostream& out);

}  // namespace pelk
