#include "reorder/renumber_files.h"

#include <set>

#include "common/text.h"
#include "platform/dos_error.h"

namespace pelk {

std::string NumberedFiles::Name(int n) const { return dir + base + ThreeDigit(n); }
std::string NumberedFiles::TempName(int n) const {
  return dir + temp_base + ThreeDigit(n);
}

namespace {

[[noreturn]] void ThrowNameTaken(const std::string& from, const std::string& to) {
  throw DosError(kAccessDenied, "rename", from, "to " + to + ": the name is taken");
}

}  // namespace

RenumberPlan CheckRenumbering(FileSystem& fs, FolderNames& names,
                              const std::vector<NumberedFiles>& families,
                              const std::vector<uint16_t>& new_position, int last) {
  RenumberPlan plan;
  plan.moves.assign(families.size(), std::vector<bool>(last + 1, false));
  plan.arrives.assign(families.size(), std::vector<bool>(last + 1, false));
  for (int k = 0; k <= last; ++k) {
    const int n = new_position[k];
    for (size_t i = 0; i < families.size(); ++i) {
      const NumberedFiles& f = families[i];
      const std::string from = f.Name(k);
      const bool present = names.Present(f.dir, f.base + ThreeDigit(k), "rename");
      if (f.required && !present) {
        throw DosError(names.FolderExists(f.dir) ? kFileNotFound : kPathNotFound, "rename",
                       from);
      }
      // A leftover temporary name is refused even where no file would move
      // onto it: the second pass would take it for one of ours. It is also
      // looked up the way the rename will look it up; on the host, lookups
      // of missing names leave the folder's listing kept, which the renames
      // that follow then keep up to date instead of reading the folder anew
      // for each.
      const std::string to = f.TempName(n);
      if (names.Present(f.dir, f.temp_base + ThreeDigit(n), "rename") ||
          (names.FolderExists(f.dir) && fs.Exists(to))) {
        ThrowNameTaken(from, to);
      }
      if (!present) continue;
      fs.Open(from, OpenMode::kReadWrite)->Close();
      plan.moves[i][k] = true;
      plan.arrives[i][n] = true;
    }
  }
  return plan;
}

RenumberPlan CheckRenumbering(FileSystem& fs, const std::vector<NumberedFiles>& families,
                              const std::vector<uint16_t>& new_position, int last) {
  FolderNames names(fs);
  return CheckRenumbering(fs, names, families, new_position, last);
}

void RenumberFilesStep(FileSystem& fs, JournaledUpdate& update, uint16_t mark,
                       const std::vector<NumberedFiles>& families, const RenumberPlan& plan,
                       const std::vector<uint16_t>& new_position, int last,
                       const RenumberProgress& before_each,
                       const RenumberProgress& after_each) {
  if (!update.HasMark(mark)) {
    std::set<std::string> folders;
    for (int k = 0; k <= last; ++k) {
      const int n = new_position[k];
      if (before_each) before_each(k, n);
      for (size_t i = 0; i < families.size(); ++i) {
        if (!plan.moves[i][k]) continue;
        RenameStep(fs, update, families[i].Name(k), families[i].TempName(n));
        folders.insert(families[i].dir);
      }
    }
    // The mark says the first pass is on the disk: its names must be.
    // Several folders take one flush of their file system.
    if (folders.size() == 1) {
      fs.SyncDir(*folders.begin());
    } else if (!folders.empty()) {
      fs.SyncAll(std::vector<std::string>(folders.begin(), folders.end()));
    }
    update.Mark(mark);
  }
  for (int k = 0; k <= last; ++k) {
    for (size_t i = 0; i < families.size(); ++i) {
      if (plan.arrives[i][k]) {
        RenameStep(fs, update, families[i].TempName(k), families[i].Name(k));
      }
    }
    if (after_each) after_each(k, k);
  }
}

}  // namespace pelk
