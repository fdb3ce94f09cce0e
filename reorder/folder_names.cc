#include "reorder/folder_names.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "platform/dos_error.h"

namespace pelk {
namespace {

// The host's lookups fold the ASCII letters only.
std::string Fold(const std::string& name) {
  std::string folded = name;
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  return folded;
}

}  // namespace

FolderNames::Folder& FolderNames::Load(const std::string& dir) {
  auto it = folders_.find(dir);
  if (it != folders_.end()) return it->second;
  Folder& folder = folders_[dir];
  try {
    std::vector<std::string> names = fs_.ListNames(dir);
    folder.names.reserve(names.size());
    for (std::string& name : names) folder.names.emplace(Fold(name), std::move(name));
    folder.exists = true;
  } catch (const DosError& e) {
    if (e.code() != kPathNotFound) throw;
    // The folder is missing only if a lookup in it says so too; a listing
    // that failed for another reason must not pass for an empty folder.
    try {
      fs_.Exists(dir + "x");
    } catch (const DosError& again) {
      if (again.code() != kPathNotFound) throw;
      return folder;
    }
    throw;
  }
  return folder;
}

bool FolderNames::FolderExists(const std::string& dir) { return Load(dir).exists; }

bool FolderNames::Present(const std::string& dir, const std::string& name, const char* operation) {
  Folder& folder = Load(dir);
  auto [from, to] = folder.names.equal_range(Fold(name));
  if (from == to) return false;
  if (std::next(from) != to) {
    std::vector<std::string> spellings;
    for (auto it = from; it != to; ++it) spellings.push_back(it->second);
    std::sort(spellings.begin(), spellings.end());
    throw DosError(kAccessDenied, operation, dir + name,
                   dir + spellings[0] + " and " + dir + spellings[1] + " are one DOS name");
  }
  return true;
}

}  // namespace pelk
