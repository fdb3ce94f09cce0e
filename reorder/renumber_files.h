// Moving numbered files (msgusr.NNN, pelkfres.NNN, ...) to new numbers in
// two passes: first every file of an old number k goes to a temporary name
// of its new number, then every temporary name goes back to the real name,
// so that no new name clashes with an old one not yet moved. A required
// family must have a file for every number; an optional one is moved only
// where its file can be opened for reading and writing. CheckRenumbering
// plays both passes on the names present, touching nothing, and throws the
// DosError the first failing rename would give.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace pelk {

struct NumberedFiles {
  std::string dir;         // directory field, e.g. ctx.config.MainDir
  std::string base;        // "msgusr."
  std::string temp_base;   // "___usr."
  bool required = true;

  std::string Name(int n) const;
  std::string TempName(int n) const;
};

// `new_position[k]` is the new number of old number k, for k = 0 to `last`.
void CheckRenumbering(FileSystem& fs, const std::vector<NumberedFiles>& families,
                      const std::vector<uint16_t>& new_position, int last);

// Called once per number, before its files move (first pass) or after
// (second pass).
using RenumberProgress = std::function<void(int old_number, int new_number)>;

void MoveToTemporaryNames(FileSystem& fs, const std::vector<NumberedFiles>& families,
                          const std::vector<uint16_t>& new_position, int last,
                          const RenumberProgress& before_each = {});
void MoveFromTemporaryNames(FileSystem& fs, const std::vector<NumberedFiles>& families,
                            int last, const RenumberProgress& after_each = {});

}  // namespace pelk
