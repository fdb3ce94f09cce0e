// Splitting a DOS path into its drive-and-folders part and its file name,
// as the conversion stores paths: the drive with its colon, then every
// folder with its backslash, and what follows the last backslash is the
// name. Each part keeps only its first characters up to its limit.
#pragma once

#include <string>
#include <string_view>

namespace pelk {

struct SplitPath {
  std::string dir;   // "C:\BBS\", "C:", or empty
  std::string name;  // "DOOR.EXE", or empty when the path ends in "\"
};

SplitPath SplitDosPath(std::string_view path, size_t dir_limit, size_t name_limit);
// The same into `dir` and `name`, which keep their room.
void SplitDosPath(std::string_view path, size_t dir_limit, size_t name_limit,
                  std::string& dir, std::string& name);

}  // namespace pelk
