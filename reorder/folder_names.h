// The names in the board's folders as the reorders' checks see them. Each
// folder is listed once; a name is looked up without regard to letter case,
// as every lookup of the program is, so two host files whose names differ
// only in case are one DOS name that neither a rename nor an open can tell
// apart, and such a pair is refused. A folder that does not exist holds no
// names.
#pragma once

#include <map>
#include <string>
#include <unordered_map>

#include "platform/file_system.h"

namespace pelk {

class FolderNames {
 public:
  explicit FolderNames(FileSystem& fs) : fs_(fs) {}

  // Whether `name` is in the DOS folder `dir` (a file, a folder or anything
  // else). Two spellings of it throw DosError 5 for `operation` on
  // dir + name, naming both.
  bool Present(const std::string& dir, const std::string& name, const char* operation);
  bool FolderExists(const std::string& dir);

 private:
  struct Folder {
    bool exists = false;
    // Lower-case name to its host spellings.
    std::unordered_multimap<std::string, std::string> names;
  };
  Folder& Load(const std::string& dir);

  FileSystem& fs_;
  std::map<std::string, Folder> folders_;
};

}  // namespace pelk
