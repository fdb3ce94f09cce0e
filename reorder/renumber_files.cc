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

// Tests whether an optional file may be moved: it must open for reading
// and writing (a missing or write-protected file is skipped).
bool CanOpen(FileSystem& fs, const std::string& path) {
  auto file = fs.TryOpen(path, OpenMode::kReadWrite);
  if (!file) return false;
  file->Close();
  return true;
}

[[noreturn]] void ThrowNameTaken(const std::string& from, const std::string& to) {
  throw DosError(kAccessDenied, "rename", from, "to " + to + ": the name is taken");
}

// The names present in the directories involved, as far as the two passes
// look at them; names are compared without regard to letter case.
class NameModel {
 public:
  explicit NameModel(FileSystem& fs) : fs_(fs) {}

  // Notes whether the file is there and, with `test_open`, whether it may
  // be moved; a file that opens is there, so only one that does not is
  // looked up once more.
  void Load(const std::string& path, bool test_open) {
    if (test_open && CanOpen(fs_, path)) {
      present_.insert(Key(path));
      movable_.insert(Key(path));
    } else if (fs_.Exists(path)) {
      present_.insert(Key(path));
    }
  }
  bool Present(const std::string& path) const { return present_.count(Key(path)) > 0; }
  bool Movable(const std::string& path) const { return movable_.count(Key(path)) > 0; }

  // Plays one rename, throwing what the real one would throw.
  void Rename(const std::string& from, const std::string& to) {
    if (!Present(from)) throw DosError(kFileNotFound, "rename", from);
    if (Present(to)) ThrowNameTaken(from, to);
    present_.erase(Key(from));
    present_.insert(Key(to));
    if (movable_.erase(Key(from)) > 0) movable_.insert(Key(to));
  }

 private:
  static std::string Key(const std::string& path) { return UpperCase(path); }

  FileSystem& fs_;
  std::set<std::string> present_;
  std::set<std::string> movable_;
};

}  // namespace

RenumberPlan CheckRenumbering(FileSystem& fs, const std::vector<NumberedFiles>& families,
                              const std::vector<uint16_t>& new_position, int last) {
  NameModel names(fs);
  for (const auto& f : families) {
    for (int k = 0; k <= last; ++k) {
      names.Load(f.Name(k), !f.required);
      // Only whether a temporary name is taken matters: nothing moves from
      // one before the second pass.
      names.Load(f.TempName(k), false);
    }
  }
  RenumberPlan plan;
  for (size_t f = 0; f < families.size(); ++f) {
    plan.moves.emplace_back(last + 1, families[f].required);
    plan.arrives.emplace_back(last + 1, families[f].required);
  }
  for (int k = 0; k <= last; ++k) {
    for (size_t i = 0; i < families.size(); ++i) {
      const NumberedFiles& f = families[i];
      std::string from = f.Name(k), to = f.TempName(new_position[k]);
      if (f.required) {
        names.Rename(from, to);
        continue;
      }
      // A leftover temporary name is refused even where no file would move
      // onto it: the second pass would take it for one of ours.
      if (names.Present(to)) ThrowNameTaken(from, to);
      if (names.Movable(from)) {
        names.Rename(from, to);
        plan.moves[i][k] = true;
        plan.arrives[i][new_position[k]] = true;
      }
    }
  }
  for (int k = 0; k <= last; ++k) {
    for (size_t i = 0; i < families.size(); ++i) {
      if (plan.arrives[i][k]) names.Rename(families[i].TempName(k), families[i].Name(k));
    }
  }
  return plan;
}

void MoveToTemporaryNames(FileSystem& fs, const std::vector<NumberedFiles>& families,
                          const RenumberPlan& plan,
                          const std::vector<uint16_t>& new_position, int last,
                          const RenumberProgress& before_each) {
  for (int k = 0; k <= last; ++k) {
    int n = new_position[k];
    if (before_each) before_each(k, n);
    for (size_t i = 0; i < families.size(); ++i) {
      if (plan.moves[i][k]) fs.Rename(families[i].Name(k), families[i].TempName(n));
    }
  }
}

void MoveFromTemporaryNames(FileSystem& fs, const std::vector<NumberedFiles>& families,
                            const RenumberPlan& plan, int last,
                            const RenumberProgress& after_each) {
  for (int k = 0; k <= last; ++k) {
    for (size_t i = 0; i < families.size(); ++i) {
      if (plan.arrives[i][k]) fs.Rename(families[i].TempName(k), families[i].Name(k));
    }
    if (after_each) after_each(k, k);
  }
}

}  // namespace pelk
