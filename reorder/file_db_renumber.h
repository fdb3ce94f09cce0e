// Renumbering fields of pelkfil.dat in place: the Conference of kind-4
// records (conference reorder) and the AreaNumber of every record whose kind
// code is not 2 (file-area reorder). The file is read in large blocks and
// only the stretch of a block that holds changed records is written back;
// records never move. Numbers beyond the order table keep their value. A
// last record cut short fails with error 100 after the whole records before
// it have been done.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace pelk {

// Changes one record in place; returns true when it changed it. `index`
// counts records from 0.
using RecordPatch = std::function<bool(uint64_t index, std::span<uint8_t> record)>;

// Runs `patch` over every record of an open pelkfil.dat, in file order.
void PatchFileRecords(File& file, const RecordPatch& patch, size_t block_records = 1024);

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

// Conference c of a kind-4 record becomes new_position[c].
void RenumberRecordConferences(FileSystem& fs, const std::string& path,
                               const std::vector<uint16_t>& new_position);

// AreaNumber a of a record whose kind code is not 2 becomes
// new_position[a]. Writes the record number followed by a carriage return to
// `out` for every 16th record, as a counter that rewrites its own line.
void RenumberRecordAreas(FileSystem& fs, const std::string& path,
                         const std::vector<uint16_t>& new_position, std::ostream& out);

}  // namespace pelk
