#include "convert/split_path.h"

namespace pelk {

SplitPath SplitDosPath(const std::string& path, size_t dir_limit, size_t name_limit) {
  SplitPath result;
  std::string rest = path;
  if (size_t colon = rest.find(':'); colon != std::string::npos) {
    result.dir = rest.substr(0, colon + 1);
    rest.erase(0, colon + 1);
  }
  result.dir.resize(std::min(result.dir.size(), dir_limit));
  for (size_t slash; (slash = rest.find('\\')) != std::string::npos;) {
    result.dir += rest.substr(0, slash + 1);
    rest.erase(0, slash + 1);
    result.dir.resize(std::min(result.dir.size(), dir_limit));
  }
  result.name = rest.substr(0, name_limit);
  return result;
}

}  // namespace pelk
