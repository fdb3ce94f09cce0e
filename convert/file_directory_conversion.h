// The file-directory phase of PT2P: every entry in use of TAVI's fildir
// becomes a record of pelkfil.dat, in TAVI's order, with its path upper-
// cased and split into FileDir and FileName; pelkfil.cfg in the current
// directory gets one line per file area 0 to the highest, from the area
// names of TAVI's configuration.
#pragma once

#include <optional>

#include "common/context.h"
#include "convert/user_conversion.h"
#include "formats/file_record.h"
#include "formats/tavi_config.h"
#include "formats/tavi_file_entry.h"

namespace pelk {

// An entry in use: its first byte set and its area number not negative.
inline bool IsConvertedEntry(uint8_t used, int16_t area_number) {
  return used != 0 && area_number >= 0;
}
// The record for a TAVI entry, or nothing for an entry not in use.
std::optional<FileRecord> ConvertFileEntry(const TaviFileEntry& entry,
                                           const TaviUsers& users);
// The same into `record` (every field set, its strings keep their room);
// false for an entry not in use, with `record` left as it was.
bool ConvertFileEntry(const TaviFileEntry& entry, const TaviUsers& users,
                      FileRecord& record);

void ConvertFileDirectory(Context& ctx, const TaviConfig& tavi, const TaviUsers& users);

}  // namespace pelk
