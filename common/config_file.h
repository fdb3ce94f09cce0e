// Reading and writing the system configuration record's file. A file
// shorter than one record fails with error 100 (with a hint when its size is
// that of an older layout, which PUPDATE brings up to date); a longer one is
// read from its start.
#pragma once

#include <optional>
#include <string>

#include "common/replace_file.h"
#include "formats/config_record.h"
#include "platform/file_system.h"

namespace pelk {

// For the person at the keyboard: what a configuration file of `size`
// bytes is and what to run for it, e.g. "pelkcfg.1 has the layout of PELK
// 0.22-0.24 (1825 bytes): run pelkutls PUPDATE H".
std::string ConfigLayoutHint(const std::string& name, uint64_t size);

ConfigRecord LoadConfig(FileSystem& fs, const std::string& path);
// Like LoadConfig, but returns nothing, having read nothing, when the file
// cannot be opened (missing or read-only).
std::optional<ConfigRecord> TryLoadConfig(FileSystem& fs, const std::string& path);
// Creates or replaces the file with the record's 1898 bytes, through a
// temporary file, so that it is never found half-written (`flush` as in
// common/replace_file.h).
void SaveConfig(FileSystem& fs, const std::string& path, const ConfigRecord& record,
                FileReplacement::Flush flush = FileReplacement::Flush::kEachFile);

}  // namespace pelk
