// Moving numbered files (msgusr.NNN, pelkfres.NNN, ...) to new numbers in
// two passes: first every file of an old number k goes to a temporary name
// of its new number, then every temporary name goes back to the real name,
// so that no new name clashes with an old one not yet moved. A required
// family must have a file for every number; an optional one moves where its
// file is present.
//
// CheckRenumbering finds, touching nothing, everything that could stop the
// passes, and what it refuses does not depend on the order: a required file
// missing, a temporary name taken, a file that is there but cannot be
// opened for writing (a write-protected file would stay behind under its
// old number while the rest moves, and block the file moving in), and two
// host files that are one DOS name. So every present file moves away in the
// first pass and the second pass always finds its names free. The passes
// then move exactly the files the check saw, with no look at the disk of
// their own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/journaled_update.h"
#include "platform/file_system.h"
#include "reorder/folder_names.h"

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
// Throws the DosError of the first refusal, in the order the first pass
// meets the files.
RenumberPlan CheckRenumbering(FileSystem& fs, FolderNames& names,
                              const std::vector<NumberedFiles>& families,
                              const std::vector<uint16_t>& new_position, int last);
RenumberPlan CheckRenumbering(FileSystem& fs, const std::vector<NumberedFiles>& families,
                              const std::vector<uint16_t>& new_position, int last);

// Called once per number, before its files move (first pass) or after
// (second pass).
using RenumberProgress = std::function<void(int old_number, int new_number)>;

// Both passes as a step of a journaled update. After the first pass the
// folders of the files that moved are flushed and the journal is marked
// with `mark`: a second run must know which pass it finishes, since a file
// of the first pass that has moved looks like one of the second that has
// not. Finishing an interrupted update, a rename already done is skipped.
void RenumberFilesStep(FileSystem& fs, JournaledUpdate& update, uint16_t mark,
                       const std::vector<NumberedFiles>& families, const RenumberPlan& plan,
                       const std::vector<uint16_t>& new_position, int last,
                       const RenumberProgress& before_each = {},
                       const RenumberProgress& after_each = {});

}  // namespace pelk
