#include "convert/split_path.h"

namespace pelk {

SplitPath SplitDosPath(const std::string& path, size_t dir_limit, size_t name_limit) {
  // Each piece of the folder part is cut to the room left, which is what
  // appending it whole and cutting the folder part back comes to.
  SplitPath result;
  size_t start = 0;
  if (size_t colon = path.find(':'); colon != std::string::npos) {
    result.dir.assign(path, 0, std::min(colon + 1, dir_limit));
    start = colon + 1;
  }
  for (size_t slash; (slash = path.find('\\', start)) != std::string::npos; start = slash + 1) {
    result.dir.append(path, start, std::min(slash + 1 - start, dir_limit - result.dir.size()));
  }
  result.name.assign(path, start, name_limit);
  return result;
}

}  // namespace pelk
