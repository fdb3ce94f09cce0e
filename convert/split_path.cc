#include "convert/split_path.h"

#include <algorithm>

namespace pelk {

SplitPath SplitDosPath(std::string_view path, size_t dir_limit, size_t name_limit) {
  SplitPath result;
  SplitDosPath(path, dir_limit, name_limit, result.dir, result.name);
  return result;
}

void SplitDosPath(std::string_view path, size_t dir_limit, size_t name_limit,
                  std::string& dir, std::string& name) {
  // Each piece of the folder part is cut to the room left, which is what
  // appending it whole and cutting the folder part back comes to.
  dir.clear();
  size_t start = 0;
  if (size_t colon = path.find(':'); colon != std::string_view::npos) {
    dir.assign(path.substr(0, std::min(colon + 1, dir_limit)));
    start = colon + 1;
  }
  for (size_t slash; (slash = path.find('\\', start)) != std::string_view::npos;
       start = slash + 1) {
    dir.append(path.substr(start, std::min(slash + 1 - start, dir_limit - dir.size())));
  }
  name.assign(path.substr(start, name_limit));
}

}  // namespace pelk
