// Moving numbered files (msgusr.NNN, pelkfres.NNN, ...) to new numbers in
// two passes: first every file of an old number k goes to a temporary name
// of its new number, then every temporary name goes back to the real name,
// so that no new name clashes with an old one not yet moved. A required
// family must have a file for every number; an optional one is moved only
// where its file can be opened for reading and writing. CheckRenumbering
// plays both passes on the names present, touching nothing, and throws the
// DosError the first failing rename would give; the passes then move
// exactly the files the check saw, so a file that turns unopenable in
// between cannot make the two disagree.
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

// Which files the passes move: moves[f][k] is true when family f's file of
// old number k moves (always for a required family); arrives[f][n] when a
// file of that family arrives at the temporary name of new number n.
struct RenumberPlan {
  std::vector<std::vector<bool>> moves;
  std::vector<std::vector<bool>> arrives;
};

// `new_position[k]` is the new number of old number k, for k = 0 to `last`.
RenumberPlan CheckRenumbering(FileSystem& fs, const std::vector<NumberedFiles>& families,
                              const std::vector<uint16_t>& new_position, int last);

// Called once per number, before its files move (first pass) or after
// (second pass).
using RenumberProgress = std::function<void(int old_number, int new_number)>;

void MoveToTemporaryNames(FileSystem& fs, const std::vector<NumberedFiles>& families,
                          const RenumberPlan& plan,
                          const std::vector<uint16_t>& new_position, int last,
                          const RenumberProgress& before_each = {});
void MoveFromTemporaryNames(FileSystem& fs, const std::vector<NumberedFiles>& families,
                            const RenumberPlan& plan, int last,
                            const RenumberProgress& after_each = {});

}  // namespace pelk
